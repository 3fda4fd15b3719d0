/*
 * Builds the menus into the bar in the constructor, recording each entry in actions_ by command id
 * and each menu in menus_, in the order they are added. Each action's triggered signal calls
 * OnMenuCommand with its id, and each menu's aboutToShow calls OnInitMenuPopup. Every command
 * reads the current site kind from hooks_ when it runs, so option bits and dialog records are
 * those of the kind the window shows at that moment. Dialogs run through runDialog_, which tests
 * can replace, and every stored change ends in SaveSettings, which only calls hooks_.save.
 */
#include "MainMenu.h"

#include "CAboutDlg.h"
#include "CDlgDownSet.h"
#include "CDlgSaveSet.h"
#include "CDlgWebOpen.h"

#include "settings/LoginEntries.h"
#include "settings/OptionToggles.h"
#include "settings/SettingsBlock.h"
#include "settings/ShippedPages.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

#ifndef GLEANER_DATA_DIR
// Without a build setting the installed data folder is passed as an empty string.
#define GLEANER_DATA_DIR ""
#endif

MainMenu::MainMenu(QMenuBar *bar, SettingsBlock &settings, MainMenuHooks hooks,
                   QWidget *dialogParent)
    : QObject(dialogParent), bar_(bar), settings_(settings), hooks_(std::move(hooks)),
      dialogParent_(dialogParent), runDialog_([](QDialog &dialog) { return dialog.exec(); }),
      pageFolders_(ShippedPageFolders(QCoreApplication::applicationDirPath(),
                                      QString::fromUtf8(GLEANER_DATA_DIR)))
{
    QMenu *login = AddMenu(QStringLiteral("<登录>"));
    // The login entries come from the LoginEntries table in its order, with its ids and texts.
    for (const LoginEntry &entry : LoginEntries())
        AddEntry(login, entry.id, QString::fromUtf8(entry.text));

    QMenu *settingsMenu = AddMenu(QStringLiteral("<设置>"));
    AddEntry(settingsMenu, ID_DOWN_SETTINGS, QStringLiteral("下载参数设置"));
    AddEntry(settingsMenu, ID_NAME_SETTINGS, QStringLiteral("文件名设置"));
    settingsMenu->addSeparator();
    AddEntry(settingsMenu, ID_URL_LIST_ONLY, QStringLiteral("只生成迅雷下载列表"));
    AddEntry(settingsMenu, ID_NAME_LIST, QStringLiteral("生成图片原始名文件"));
    settingsMenu->addSeparator();
    AddEntry(settingsMenu, ID_FIX_ORDER, QStringLiteral("修正图片顺序"));
    AddEntry(settingsMenu, ID_FIX_FORMAT, QStringLiteral("修正图片格式"));
    AddEntry(settingsMenu, ID_SKIP_DOWNLOADED, QStringLiteral("不下载以前下载过的图片"));
    AddEntry(settingsMenu, ID_OPEN_FOLDER, QStringLiteral("下载完成后打开保存路径"));
    settingsMenu->addSeparator();
    AddEntry(settingsMenu, ID_SHOP_MAIN_ONLY, QStringLiteral("只下载淘宝宝贝主图"));
    AddEntry(settingsMenu, ID_SHOP_DESC_ONLY, QStringLiteral("只下载宝贝描述里的图片"));
    AddEntry(settingsMenu, ID_LARGE_PICS,
             QStringLiteral("又拍相册下载大图（不勾选为下载原图，下载原图速度更慢）"));

    QMenu *tools = AddMenu(QStringLiteral("<辅助功能>"));
    AddEntry(tools, ID_FILE_TOOLS, QStringLiteral("文件处理"));

    // Added directly to the bar, not through AddEntry, so it has no id, no place in actions_ and
    // no connection; disabled, it cannot be chosen.
    QAction *spacer = bar_->addAction(QString(13, QLatin1Char(' ')));
    spacer->setEnabled(false);

    QMenu *help = AddMenu(QStringLiteral("<帮助>"));
    AddEntry(help, ID_USAGE, QStringLiteral("使用说明"));
    AddEntry(help, ID_ENQUIRY, QStringLiteral("软件咨询"));
    AddEntry(help, ID_FEEDBACK, QStringLiteral("问题反馈"));
    help->addSeparator();
    AddEntry(help, ID_ABOUT, QStringLiteral("版本信息"));

    // Each toggle id must have an entry added above: value() gives null for an id absent from
    // actions_.
    for (const OptionToggle &toggle : OptionToggleEntries())
        actions_.value(toggle.id)->setCheckable(true);

    // The menu bar's key, besides Alt: F10 opens the first menu.
    auto *f10 = new QShortcut(QKeySequence(Qt::Key_F10), dialogParent_);
    connect(f10, &QShortcut::activated, this, [this] {
        bar_->setFocus(Qt::ShortcutFocusReason);
        // menus_.first() is the login menu, the first one added.
        bar_->setActiveAction(menus_.first()->menuAction());
    });
}

QMenu *MainMenu::AddMenu(const QString &title)
{
    QMenu *menu = bar_->addMenu(title);
    menu->setAccessibleName(title);
    menus_.append(menu);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { OnInitMenuPopup(menu); });
    return menu;
}

QAction *MainMenu::AddEntry(QMenu *menu, int id, const QString &text)
{
    QAction *action = menu->addAction(text);
    // OnInitMenuPopup and nothing else reads the id back from data; the object name holds the same
    // id in decimal, for example "32772".
    action->setData(id);
    action->setObjectName(QString::number(id));
    // A repeated id would replace the earlier action here, while that action stays in its menu and
    // stays connected.
    actions_.insert(id, action);
    connect(action, &QAction::triggered, this, [this, id] { OnMenuCommand(id); });
    return action;
}

void MainMenu::OnInitMenuPopup(QMenu *menu)
{
    // The site kind is read each time a popup opens, so check marks follow a change of site kind
    // without rebuilding the menus.
    const int siteKind = hooks_.siteKind();
    const quint16 bits = settings_.OptionBits(siteKind);
    for (QAction *action : menu->actions()) {
        // Separators carry no id; data().toInt() would give 0 for them.
        if (action->isSeparator())
            continue;
        const int id = action->data().toInt();
        // Only option toggles get a check mark, taken from the stored bits of the current site
        // kind.
        if (OptionBitOf(id))
            action->setChecked(IsMenuItemChecked(id, bits));
        // These three entries are the only ones whose enabled state depends on the site kind;
        // every other entry stays as built.
        if (id == ID_LARGE_PICS || id == ID_SHOP_MAIN_ONLY || id == ID_SHOP_DESC_ONLY)
            action->setEnabled(!IsMenuItemGrayed(id, siteKind));
    }
}

void MainMenu::SaveSettings()
{
    hooks_.save();
}

void MainMenu::OnMenuCommand(int id)
{
    // Ids outside the command range do nothing, such as 0 from an action without data.
    if (id < ID_MENU_FIRST || id > ID_MENU_LAST)
        return;
    const int siteKind = hooks_.siteKind();
    if (const std::optional<quint16> bit = OptionBitOf(id)) {
        // The flipped bits are stored before saving, so soft.dat gets the new value.
        settings_.SetOptionBits(siteKind, ToggleOption(settings_.OptionBits(siteKind), *bit));
        SaveSettings();
        // The check mark follows the stored bits (Qt flipped it on its own already).
        if (QAction *action = actions_.value(id))
            action->setChecked(IsMenuItemChecked(id, settings_.OptionBits(siteKind)));
        return;
    }
    // Login entries are looked up before the switch because their ids come from the table rather
    // than from fixed cases.
    if (const LoginEntry *entry = FindLoginEntry(id)) {
        RunLogin(*entry);
        return;
    }
    switch (id) {
    case ID_DOWN_SETTINGS:
        RunDownSettings(siteKind);
        break;
    case ID_NAME_SETTINGS:
        RunNameSettings(siteKind);
        break;
    case ID_FILE_TOOLS:
        OpenShippedPage(kFileToolsPage);
        break;
    case ID_USAGE:
        OpenShippedPage(kUsagePage);
        break;
    case ID_ENQUIRY:
        OpenShippedPage(kEnquiryPage);
        break;
    case ID_FEEDBACK:
        OpenShippedPage(kFeedbackPage);
        break;
    case ID_ABOUT:
        ShowAbout();
        break;
    default:
        break;
    }
}

void MainMenu::RunDownSettings(int siteKind)
{
    // The dialog edits this copy through its pointer; Cancel returns before anything is stored, so
    // settings stay untouched.
    DownParams edited = settings_.GetDownParams(siteKind);
    CDlgDownSet dialog(&edited, dialogParent_);
    if (runDialog_(dialog) != QDialog::Accepted)
        return;
    settings_.SetDownParams(siteKind, edited);
    SaveSettings();
}

void MainMenu::RunNameSettings(int siteKind)
{
    const NamingRecord original = settings_.GetNaming(siteKind);
    NamingRecord edited = original;
    CDlgSaveSet dialog(&edited, dialogParent_);
    if (runDialog_(dialog) != QDialog::Accepted)
        return;
    // The dialog edits the naming fields only; the option bits stay as stored.
    edited.optionBits = settings_.OptionBits(siteKind);
    settings_.SetNaming(siteKind, edited);
    SaveSettings();
}

void MainMenu::ShowAbout()
{
    CAboutDlg dialog(dialogParent_);
    runDialog_(dialog);
}

void MainMenu::OpenShippedPage(const char *fileName)
{
    // An empty path means the page was found in no folder; nothing is opened and nothing is
    // reported.
    const QString path = FindShippedPage(QString::fromLatin1(fileName), pageFolders_);
    if (!path.isEmpty())
        hooks_.openPage(QUrl::fromLocalFile(path));
}

CDlgWebOpen *MainMenu::LoginDialog() const
{
    return loginDlg_.data();
}

void MainMenu::RunLogin(const LoginEntry &entry)
{
    // Any open modeless login browser is destroyed first, for modal entries too, so at most one
    // exists; a null QPointer makes this a no-op.
    delete loginDlg_.data();
    QString start;
    // The custom entry starts at the shipped page, turned into a file URL.
    if (entry.id == ID_LOGIN_CUSTOM) {
        // A missing page leaves the address empty: the browser then offers the clipboard.
        const QString page = FindShippedPage(QString::fromLatin1(kLoginStartPage), pageFolders_);
        if (!page.isEmpty())
            start = QUrl::fromLocalFile(page).toString();
    } else {
        // Other entries build their start from the entry, the address box text and the sub-kind
        // index.
        start = LoginStartAddress(entry, hooks_.addressText(), hooks_.subKindIndex());
    }
    QWebEngineProfile *profile = hooks_.browserProfile();
    if (entry.window == LoginWindow::Modal) {
        // The modal browser has no parent and is destroyed when this scope ends.
        CDlgWebOpen dialog(profile);
        dialog.startUrl = start;
        runDialog_(dialog);
        return;
    }
    // Parented to dialogParent_; when it is destroyed the QPointer turns null, so LoginDialog then
    // answers null.
    loginDlg_ = new CDlgWebOpen(profile, dialogParent_);
    loginDlg_->startUrl = start;
    loginDlg_->show();
}
