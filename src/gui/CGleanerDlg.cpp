/*
 * Builds and drives the main window: a fixed-size dialog with a menu bar above a client area of
 * template-placed controls. Each control that has an id is registered in controls_, so TextOf,
 * SetTextOf and EnableControlById can reach it. The state, the list and download runs, the
 * thumbnail conversion and the desktop services all belong to GleanerApp. Commands check ready_
 * and the app's shutdown flag, then start or stop those runs. Start-up runs OnInitDialog first
 * (texts, save path and history), then ShowStartupResult (site list, show, ready_). The find
 * dialog is created once and reused, the filter dialog exists only while it is open, and local
 * files dropped on the window or its two text boxes set the save path.
 */
#include "CGleanerDlg.h"

#include "AppIcon.h"
#include "CComboBox2.h"
#include "CDlgFind.h"
#include "CLinkLabel.h"
#include "CMyGridCtrl.h"
#include "CSplashScreenEx.h"
#include "Clipboard.h"
#include "DesktopServices.h"
#include "DialogUnits.h"
#include "GleanerApp.h"
#include "GuiWindowPort.h"
#include "MainMenu.h"

#include "download/DownloadRun.h"
#include "download/WholeFile.h"
#include "listing/ListRun.h"
#include "model/AlbumView.h"
#include "model/SavePathRule.h"
#include "model/SiteRecognition.h"
#include "model/ThumbConvertRun.h"
#include "window/AlbumGridSetup.h"
#include "window/ControlIds.h"
#include "window/GridFind.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace {

const QString kCaption = QStringLiteral("晴岚LOFTER插画收集器");
const QString kNotice =
    QStringLiteral("提示：粘贴或输入LOFTER博客地址，点“获取相册”，选好相册后点“下载”。");
const QString kMakersLink = QStringLiteral("gleaner · 关于与联系");

} // namespace

CGleanerDlg::CGleanerDlg(GleanerApp &app, QWidget *parent)
    : QDialog(parent), app_(app), icon_(MakeAppIcon())
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowIcon(icon_);
    setAcceptDrops(true);
    CLinkLabel::InstallAccessibility();
    BuildControls();
}

CGleanerDlg::~CGleanerDlg() = default;

QString CGleanerDlg::Caption()
{
    return kCaption;
}

GleanerState &CGleanerDlg::State()
{
    return app_.State();
}

ListRun &CGleanerDlg::List()
{
    return app_.List();
}

DownloadRun &CGleanerDlg::Download()
{
    return app_.Download();
}

void CGleanerDlg::BuildControls()
{
    const DialogUnits du = UseDialogFont(*this);

    menuBar_ = new QMenuBar(this);
    // The menu reaches the window only through these callbacks: the site kind, opening a page,
    // saving the settings, the address text read through controls_, the sub-kind index and the
    // browser profile. They capture `this`, and the menu is a child of the window, so the menu is
    // destroyed together with the window.
    menu_ = new MainMenu(
        menuBar_, app_.State().settings,
        {[this] { return app_.State().siteKind.load(); },
         [this](const QUrl &page) { OpenPage(page); },
         [this] { app_.State().SaveSettings(app_.Port()); }, [this] { return TextOf(IDC_ADDRESS); },
         [this] { return subKind_->currentIndex(); }, [this] { return app_.BrowserProfile(); }},
        this);
    // The menu's height is taken from its size hint. The client area goes below the menu, and the
    // window is fixed at the client height plus the menu height, so the user cannot resize it.
    const int menuHeight = menuBar_->sizeHint().height();
    client_ = new QWidget(this);
    const QSize clientSize = du.ToPixels(471, 323);
    client_->setGeometry(0, menuHeight, clientSize.width(), clientSize.height());
    menuBar_->setGeometry(0, 0, clientSize.width(), menuHeight);
    setFixedSize(clientSize.width(), clientSize.height() + menuHeight);

    auto place = [&](QWidget *widget, int id, int x, int y, int w, int h) {
        widget->setGeometry(du.ToPixels(x, y, w, h));
        if (id > 0) {
            widget->setObjectName(QString::number(id));
            // Only widgets with a positive id go into controls_, so unnamed labels such as the
            // save path label are invisible to TextOf and SetTextOf.
            controls_.insert(id, widget);
        }
    };
    auto label = [&](int id, const QString &text, int x, int y, int w, int h) {
        auto *widget = new QLabel(text, client_);
        widget->setTextFormat(Qt::PlainText);
        place(widget, id, x, y, w, h);
        return widget;
    };
    auto link = [&](int id, const QString &text, int x, int y, int w, int h) {
        auto *widget = new CLinkLabel(text, client_);
        place(widget, id, x, y, w, h);
        return widget;
    };
    auto button = [&](int id, const QString &text, int x, int y, int w, int h) {
        auto *widget = new QPushButton(text, client_);
        // With auto-default off, a focused button does not take Enter from getList_, so Enter
        // always runs OnGetList.
        widget->setAutoDefault(false);
        place(widget, id, x, y, w, h);
        return widget;
    };

    // Creation order is the tab and stacking order of the template.
    frame_ = new QGroupBox(QStringLiteral("相册列表"), client_);
    place(frame_, IDC_ALBUM_FRAME, 3, 52, 465, 246);
    albumStatus_ = label(IDC_ALBUM_STATUS, QStringLiteral("state1"), 12, 1, 99, 11);
    picStatus_ = label(IDC_PIC_STATUS, QStringLiteral("state2"), 119, 1, 269, 11);
    notice_ = label(IDC_NOTICE, QString(), 7, 1, 381, 16);
    notice_->setAutoFillBackground(true); // covers the status lines until the first list run

    site_ = new QComboBox(client_);
    site_->setAccessibleName(QStringLiteral("网站"));
    place(site_, IDC_SITE, 7, 20, 70, 12);
    subKind_ = new QComboBox(client_);
    subKind_->setAccessibleName(QStringLiteral("类别"));
    place(subKind_, IDC_SUB_KIND, 79, 20, 53, 12);
    address_ = new CComboBox2(client_);
    address_->setAccessibleName(QStringLiteral("博客地址"));
    place(address_, IDC_ADDRESS, 134, 20, 252, 12);
    getList_ = button(IDC_GET_LIST, QStringLiteral("获取相册"), 389, 19, 36, 13);
    getList_->setDefault(true);
    download_ = button(IDC_DOWNLOAD, QStringLiteral("下载"), 430, 19, 36, 13);
    download_->setEnabled(false);

    auto *pathLabel = label(0, QStringLiteral("保存路径:"), 7, 40, 31, 10);
    savePath_ = new CComboBox2(client_);
    savePath_->setAccessibleName(QStringLiteral("保存路径"));
    pathLabel->setBuddy(savePath_);
    place(savePath_, IDC_SAVE_PATH, 40, 38, 346, 12);
    setPath_ = button(IDC_SET_PATH, QStringLiteral("设置"), 389, 38, 36, 13);
    openPath_ = button(IDC_OPEN_PATH, QStringLiteral("打开"), 430, 38, 36, 13);

    auto *exportLink = link(IDC_EXPORT_LINK, QStringLiteral("导出"), 316, 53, 21, 8);
    auto *filterLink = link(IDC_FILTER_LINK, QStringLiteral("筛选"), 346, 53, 21, 8);
    auto *findLink = link(IDC_FIND_LINK, QStringLiteral("查找"), 376, 53, 21, 8);
    // A check box's indicator takes more room here than on Windows: a box whose text would be
    // cut grows to its natural width, up to `right` (dialog units).
    auto checkBox = [&](int id, const QString &text, int x, int y, int w, int h, int right) {
        auto *widget = new QCheckBox(text, client_);
        place(widget, id, x, y, w, h);
        const int natural = widget->sizeHint().width();
        if (natural > widget->width())
            widget->resize(std::min(natural, du.X(right) - widget->x()), widget->height());
        return widget;
    };
    thumbs_ = checkBox(IDC_THUMBNAILS, QStringLiteral("预览图"), 402, 53, 32, 10, 440);
    selectAll_ = checkBox(IDC_SELECT_ALL, QStringLiteral("全选"), 441, 53, 23, 10, 470);

    grid_ = new CMyGridCtrl(app_.Port().Router(), client_);
    grid_->setAccessibleName(QStringLiteral("相册列表"));
    place(grid_, IDC_GRID, 6, 64, 459, 231);

    label(IDC_SERVICE_STATUS, QString(), 4, 301, 265, 8);
    updateLink_ = link(IDC_UPDATE_LINK, QStringLiteral("程序有更新"), 273, 300, 35, 9);
    // The link stays hidden unless ShowStartupResult learns of a newer version.
    updateLink_->hide();
    auto *makers = link(IDC_MAKERS_LINK, kMakersLink, 315, 300, 152, 9);
    makers->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    notice_->raise();

    connect(getList_, &QPushButton::clicked, this, &CGleanerDlg::OnGetList);
    connect(download_, &QPushButton::clicked, this, &CGleanerDlg::OnDownload);
    connect(setPath_, &QPushButton::clicked, this, &CGleanerDlg::OnSetPath);
    connect(openPath_, &QPushButton::clicked, this, &CGleanerDlg::OnOpenPath);
    connect(selectAll_, &QCheckBox::clicked, this, &CGleanerDlg::OnSelectAll);
    connect(thumbs_, &QCheckBox::clicked, this, &CGleanerDlg::OnThumbnails);
    connect(exportLink, &CLinkLabel::Activated, this, &CGleanerDlg::OnExportLink);
    connect(filterLink, &CLinkLabel::Activated, this, &CGleanerDlg::OnFilterLink);
    connect(findLink, &CLinkLabel::Activated, this, &CGleanerDlg::OnFindLink);
    connect(makers, &CLinkLabel::Activated, menu_, &MainMenu::ShowAbout);
    connect(updateLink_, &CLinkLabel::Activated, this, [this] {
        if (!updatePage_.isEmpty())
            OpenPage(QUrl(updatePage_));
    });
    connect(site_, &QComboBox::currentIndexChanged, this, &CGleanerDlg::OnSiteChange);
    connect(address_, &QComboBox::editTextChanged, this, &CGleanerDlg::OnAddressChange);
    connect(address_, &QComboBox::activated, this, &CGleanerDlg::OnAddressSelect);
    // Both text boxes pass their events through eventFilter, so files dropped on them set the save
    // path and are not inserted as text.
    for (CComboBox2 *box : {address_, savePath_})
        box->lineEdit()->installEventFilter(this);
}

// ---------------------------------------------------------------------------------------------
// Start-up

void CGleanerDlg::OnInitDialog()
{
    setWindowTitle(kCaption);
    notice_->setText(kNotice);
    GleanerState &state = app_.State();
    // The grid is filled from the state's current view before any list run.
    RebuildAlbumGrid(app_.Port(), state.View());

    const QString clip = GetClipboardText().trimmed();
    // Only a short, non-empty clipboard text becomes the address. For example, a copied paragraph
    // of 500 characters is ignored.
    if (!clip.isEmpty() && clip.size() < 200)
        address_->setEditText(clip);

    const QString proposed =
        ProposeSavePath(state.ProgramFolder(), app_.Desktop().DocumentsFolder(), QString());
    if (IsTemporaryProgramFolder(state.ProgramFolder()))
        QDir().mkdir(proposed); // one level; a failure still shows the path
    savePath_->setEditText(proposed);

    // The settings are loaded after the proposed path is shown, so the first remembered save path
    // replaces the proposal. If the history is empty, the proposal stays.
    state.settings.LoadSettings();
    for (const QString &text : state.settings.History(HISTORY_ADDRESS))
        address_->AppendHistory(text);
    for (const QString &text : state.settings.History(HISTORY_SAVE_PATH))
        savePath_->AppendHistory(text);
    const QString remembered = state.settings.HistoryEntry(HISTORY_SAVE_PATH, 0);
    if (!remembered.isEmpty())
        savePath_->setEditText(remembered);
}

void CGleanerDlg::OnStartupDone()
{
    app_.State().siteKind.store(SITE_KIND_LOFTER);
    show();
    // ready_ is set last, so OnGetList and OnDownload ignore clicks until the site kind is stored
    // and the window is visible.
    ready_.store(true);
}

void CGleanerDlg::ShowStartupResult(const StartupResult &result)
{
    {
        // The blocker keeps OnSiteChange from running on a half-filled list; it is called
        // explicitly below. The site kind is also used as the combo index, so siteNames must be in
        // site-kind order.
        const QSignalBlocker blocker(site_);
        site_->clear();
        site_->addItems(result.siteNames);
        site_->setCurrentIndex(SITE_KIND_LOFTER);
    }
    OnStartupDone();
    // OnAddressChange may switch the site to match a clipboard address. OnSiteChange then runs in
    // every case, because OnAddressChange calls it only when its decision applies.
    OnAddressChange();
    OnSiteChange();
    updatePage_ = result.verdict.updatePage;
    // The window shows either the update link or the service status text, never both.
    if (result.verdict.kind == UpdateVerdict::Newer)
        updateLink_->show();
    else
        SetTextOf(IDC_SERVICE_STATUS, result.statusText);
}

void CGleanerDlg::OpenPage(const QUrl &page)
{
    app_.Desktop().OpenPage(page);
}

void CGleanerDlg::OnSiteChange()
{
    const bool shown = SiteRecognition::SubKindShown(site_->currentIndex());
    // The sub-kind items are added once, the first time the box is shown, so a later switch back
    // keeps the user's choice.
    if (shown && subKind_->count() == 0) {
        subKind_->addItems(SiteRecognition::SubKindNames());
        subKind_->setCurrentIndex(0);
    }
    subKind_->setVisible(shown);
    // The address box is resized against the sub-kind box, so it can take the sub-kind box's room
    // when that box is hidden.
    address_->setGeometry(
        SiteRecognition::AddressBoxRect(address_->geometry(), subKind_->geometry(), shown));
}

void CGleanerDlg::OnAddressChange()
{
    const auto decision = SiteRecognition::DecideAddress(address_->currentText(),
                                                         site_->currentIndex(), site_->count());
    // When the decision does not apply, the site, the sub-kind and the layout all stay as they
    // are.
    if (!decision.applies)
        return;
    {
        // The signal is blocked so the change is not handled through the signal; OnSiteChange runs
        // directly below.
        const QSignalBlocker blocker(site_);
        site_->setCurrentIndex(decision.siteSelection);
    }
    OnSiteChange();
    if (decision.subKindShown)
        subKind_->setCurrentIndex(decision.subKindItem);
}

void CGleanerDlg::OnAddressSelect(int pickedIndex)
{
    // pickedIndex can be -1, and then an empty item text is passed.
    const QString text = SiteRecognition::TextAfterSelect(
        pickedIndex, pickedIndex >= 0 ? address_->itemText(pickedIndex) : QString(),
        address_->currentText());
    // Writing the text emits editTextChanged, which already runs OnAddressChange once. Skipping an
    // unchanged text avoids that extra run.
    if (text != address_->currentText())
        address_->setEditText(text);
    OnAddressChange();
}

// ---------------------------------------------------------------------------------------------
// Commands

void CGleanerDlg::OnGetList()
{
    if (!ready_.load() || app_.IsShutDown())
        return;
    // The same button starts a run or stops it. A running list only gets a stop request here, and
    // the method returns without waiting for it.
    if (app_.State().listState.load() != LIST_IDLE) {
        app_.List().RequestStop();
        return;
    }
    // A view conversion still walking the album list would fill the grid beside the list run,
    // from a list being cleared under it.
    app_.StopThumbConversion();
    app_.List().Start();
}

void CGleanerDlg::OnDownload()
{
    if (!ready_.load() || app_.IsShutDown())
        return;
    // The button toggles the download in the same way: a running download gets a stop request and
    // nothing waits for it to end.
    if (app_.State().downState.load() != DOWN_IDLE) {
        app_.Download().RequestStop();
        return;
    }
    app_.Download().Start();
}

void CGleanerDlg::OnSetPath()
{
    const QString chosen = QFileDialog::getExistingDirectory(
        this, QStringLiteral("请选择文件保存目录："), savePath_->currentText().trimmed(),
        QFileDialog::ShowDirsOnly);
    // A cancelled folder picker returns an empty string and leaves the save path unchanged.
    if (chosen.isEmpty())
        return;
    AcceptSavePath(chosen);
}

void CGleanerDlg::OnOpenPath()
{
    const DownloadRun &run = app_.Download();
    // While a download runs, this opens the album folder currently being written, not the typed
    // save path. An empty path opens nothing.
    const QString path = run.WorkersActive() ? run.CurrentAlbumFolder() : savePath_->currentText();
    if (!path.isEmpty())
        app_.Desktop().OpenFolder(path);
}

void CGleanerDlg::OnSelectAll(bool checked)
{
    if (checked)
        grid_->SelectAll();
    else
        grid_->ClearSelection();
}

void CGleanerDlg::OnThumbnails(bool checked)
{
    GleanerState &state = app_.State();
    // The click has already toggled the box, so it is set back whatever the answer is. For
    // example, checking the box during a conversion leaves it unchecked, and answering yes only
    // asks the conversion to stop.
    if (state.thumbState.load() != THUMB_IDLE) {
        if (app_.Desktop().AskYesNo(this, QStringLiteral("提示"),
                                    QStringLiteral("模式转换未完成,是否中断?")))
            app_.Thumbs().RequestStop();
        thumbs_->setChecked(!checked);
        return;
    }
    if (checked) {
        // Single-row selection belongs to the find dialog; it goes with it.
        if (findDlg_ && findDlg_->isVisible())
            findDlg_->OnFindClose();
        if (filterDlg_)
            filterDlg_->reject();
    }
    // Filter and find are unavailable in thumbnail mode and come back when the list view returns.
    EnableControlById(IDC_FILTER_LINK, !checked);
    EnableControlById(IDC_FIND_LINK, !checked);
    // The conversion that ended a moment ago may still be returning from its thread.
    app_.Thumbs().Wait();
    app_.Thumbs().SetTargetThumbMode(checked);
    app_.Thumbs().Start();
}

void CGleanerDlg::EnableControlById(int id, bool enabled)
{
    if (QWidget *widget = controls_.value(id))
        widget->setEnabled(enabled);
}

void CGleanerDlg::OnFindLink()
{
    // The dialog is created once, as a child of the window, and is reused by every later click.
    if (!findDlg_)
        findDlg_ = new CDlgFind(*grid_, app_.Desktop(), CDlgFind::kFindMode, this);
    grid_->SetSingleRowSelection(true);
    findDlg_->SetMode(CDlgFind::kFindMode);
    findDlg_->adjustSize();
    // adjustSize runs first so that the rectangle being centred has its final size.
    findDlg_->move(geometry().center() - findDlg_->rect().center());
    findDlg_->show();
    findDlg_->raise();
    findDlg_->activateWindow();
}

void CGleanerDlg::OnFilterLink()
{
    if (findDlg_)
        findDlg_->hide();
    // Only one filter dialog exists at a time; a second click only hides the find dialog.
    if (filterDlg_)
        return;
    filterDlg_ = new CDlgFind(*grid_, app_.Desktop(), CDlgFind::kFilterMode, this);
    filterDlg_->setAttribute(Qt::WA_DeleteOnClose);
    connect(filterDlg_, &QDialog::accepted, this, [this, dialog = filterDlg_] {
        // A filter that is confirmed after shutdown, or while the thumbnail view is showing,
        // changes nothing.
        if (app_.IsShutDown() || app_.State().View().thumbMode)
            return;
        // The conversion back to the list view may still be filling the grid.
        app_.StopThumbConversion();
        ApplyFilter(app_.State(), app_.Port(), dialog->Keyword());
    });
    filterDlg_->move(geometry().center() - filterDlg_->rect().center());
    // Modal without a nested event loop: the window waits, the caller does not.
    filterDlg_->open();
}

void CGleanerDlg::OnExportLink()
{
    // The dialog gives a bare name the suffix.
    const QString path = app_.Desktop().ChooseSaveFile(this, QString::fromUtf16(kExportFilter),
                                                       QString::fromUtf16(kExportSuffix));
    if (path.isEmpty())
        return;
    // Written whole; a file that cannot be written is left as it was, without a message.
    WriteFileWhole(path, ExportCsvBytes(*grid_));
}

QString CGleanerDlg::SavePathFromDrop(const QString &path)
{
    // For example, a dropped file such as /home/u/pics/a.jpg gives /home/u/pics/, and the folder
    // /home/u/pics gives the same result. A path that does not exist is not a folder, so its
    // parent folder is used.
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

void CGleanerDlg::AcceptSavePath(const QString &path)
{
    QString folder = path;
    if (folder.isEmpty())
        return;
    // The trailing slash makes folders from the picker and from a drop look the same in the box
    // and in the history.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    savePath_->setEditText(folder);
    // The combo's list gains the folder only when the settings took it as a new entry. In that
    // case AddHistory has also saved the settings.
    if (AddHistory(HISTORY_SAVE_PATH, folder))
        savePath_->AppendHistory(folder);
}

bool CGleanerDlg::AddHistory(int kind, const QString &text)
{
    // The settings are saved only when the history has actually changed.
    if (!app_.State().settings.AddHistory(kind, text))
        return false;
    app_.State().SaveSettings(app_.Port());
    return true;
}

bool CGleanerDlg::IsListFinished() const
{
    return app_.List().IsFinished();
}

bool CGleanerDlg::IsDownloadFinished() const
{
    return app_.Download().IsFinished();
}

namespace {

// Files or folders of this machine, as a file manager drags them.
bool IsFileDrop(const QMimeData *mime)
{
    // Only the first URL is checked, and OnDropFiles uses only the first path, so a drop of
    // several files uses the first one.
    return mime && mime->hasUrls() && !mime->urls().isEmpty() && mime->urls().first().isLocalFile();
}

} // namespace

void CGleanerDlg::OnDropFiles(const QString &path)
{
    const QString folder = SavePathFromDrop(path);
    if (!folder.isEmpty())
        AcceptSavePath(folder);
}

bool CGleanerDlg::TakeFileDrop(QDropEvent *event)
{
    if (!IsFileDrop(event->mimeData()))
        return false;
    // Drag-enter and drag-move events are accepted without acting on them, so the cursor shows
    // that a drop is allowed; only the drop itself sets the path.
    if (event->type() == QEvent::Drop)
        OnDropFiles(event->mimeData()->urls().first().toLocalFile());
    event->acceptProposedAction();
    return true;
}

void CGleanerDlg::dragEnterEvent(QDragEnterEvent *event)
{
    TakeFileDrop(event);
}

void CGleanerDlg::dropEvent(QDropEvent *event)
{
    TakeFileDrop(event);
}

bool CGleanerDlg::eventFilter(QObject *watched, QEvent *event)
{
    // The text boxes take dragged text as text, but files dropped on them are the window's
    // drop, not text to insert.
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        // The drag event types derive from QDropEvent, so the cast holds for all three cases.
        // Returning true keeps the line edit from inserting the file's URL as text, while dragged
        // text still falls through to the edit.
        if (TakeFileDrop(static_cast<QDropEvent *>(event)))
            return true;
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Closing

void CGleanerDlg::closeEvent(QCloseEvent *event)
{
    // Esc and other reject or accept paths reach done without passing here. QDialog's own close
    // handling can also call reject, so Shutdown can run twice when the window is closed.
    app_.Shutdown();
    QDialog::closeEvent(event);
}

void CGleanerDlg::done(int result)
{
    app_.Shutdown();
    QDialog::done(result);
}

// ---------------------------------------------------------------------------------------------
// Control texts

QString CGleanerDlg::TextOf(int id) const
{
    // An unknown id gives nullptr, every cast below fails, and the result is an empty string.
    QWidget *widget = controls_.value(id);
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->text();
    if (auto *group = qobject_cast<QGroupBox *>(widget))
        return group->title();
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->currentText();
    if (widget == grid_)
        return QStringLiteral("GridCtrl");
    return {};
}

void CGleanerDlg::SetTextOf(int id, const QString &text)
{
    QWidget *widget = controls_.value(id);
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        label->setText(text);
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        button->setText(text);
    } else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
        group->setTitle(text);
    } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        // A non-editable combo only selects an item whose text matches; with no match, its
        // selection stays as it was.
        if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentText(text);
    }
}
