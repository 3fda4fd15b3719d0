// The menu bar and its dialogs on a real main window: texts, ids and order; check marks and
// grayed entries; toggles saved at once and honoured by the next download; the download and
// file-name settings dialogs driven through their controls (never a blocking modal loop); the
// about box; the shipped pages.

#include "CAboutDlg.h"
#include "CDlgDownSet.h"
#include "CDlgSaveSet.h"
#include "CLinkLabel.h"
#include "CMyGridCtrl.h"
#include "GuiHarness.h"
#include "MainMenu.h"
#include "QtPrint.h"
#include "WaitFor.h"
#include "download/DownloadRun.h"
#include "listing/ListRun.h"
#include "settings/OptionToggles.h"
#include "settings/SettingsEdits.h"
#include "window/ControlIds.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>

namespace {

using guitest::GuiHarness;
using testsupport::FakeBlog;
using testsupport::FakeLofter;
using testsupport::WaitFor;

// Offset of the naming record for site kind 19, the kind the window recognises for a LOFTER
// address: records of 484 bytes follow a 192-byte head, so 192 + 19 * 484 = 9388. Within a record
// the tests read the option bits at +480 and two mode bytes at +482 and +483.
constexpr int kNamingAt = 192 + 19 * 484; // LOFTER's naming record in soft.dat

// Reads the settings file from disk on every call, so each assertion sees what was really written
// and not the window's memory. A file that can't be opened gives an empty array.
QByteArray SoftDat(const GuiHarness &h)
{
    QFile file(h.programFolder + QStringLiteral("soft.dat"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Little-endian 16-bit read: bytes 0x34, 0x12 at `at` and `at + 1` give 0x1234. Each byte goes
// through unsigned char first so that a byte of 0x80 or more does not sign-extend into the high
// bits. The caller keeps `at + 1` inside the array.
quint16 U16(const QByteArray &bytes, int at)
{
    return static_cast<quint16>(static_cast<unsigned char>(bytes[at]) |
                                static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// One row of a menu: an entry's id and text, or a separator (id 0, empty text).
using Row = std::pair<int, QString>;

// Lists the popup's entries in display order. The id is the action's data read as int, and
// separators become {0, empty} so the expected tables can list them inline.
std::vector<Row> Rows(QMenu *menu)
{
    std::vector<Row> rows;
    for (QAction *action : menu->actions())
        rows.emplace_back(action->isSeparator() ? 0 : action->data().toInt(),
                          action->isSeparator() ? QString() : action->text());
    return rows;
}

TEST(SettingsMenu, TextsIdsAndOrder)
{
    GuiHarness h;
    h.Init();
    MainMenu &menu = h.window->Menu();
    QStringList titles;
    for (QAction *action : menu.Bar()->actions())
        titles.append(action->text());
    // The fourth bar entry is a placeholder of 13 spaces: grayed and with no popup of its own.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("<登录>"), QStringLiteral("<设置>"),
                                   QStringLiteral("<辅助功能>"), QString(13, QLatin1Char(' ')),
                                   QStringLiteral("<帮助>")}));
    EXPECT_FALSE(menu.Bar()->actions().at(3)->isEnabled());
    EXPECT_EQ(menu.Bar()->actions().at(3)->menu(), nullptr);
    // The bar has five entries but Menus() holds four popups, because the placeholder has none. So
    // index 1 is settings, 2 the tools popup and 3 help.
    ASSERT_EQ(menu.Menus().size(), 4);

    const std::vector<Row> settings = {
        {32778, QStringLiteral("下载参数设置")},
        {32779, QStringLiteral("文件名设置")},
        {0, {}},
        {32802, QStringLiteral("只生成迅雷下载列表")},
        {32804, QStringLiteral("生成图片原始名文件")},
        {0, {}},
        {32799, QStringLiteral("修正图片顺序")},
        {32800, QStringLiteral("修正图片格式")},
        {32774, QStringLiteral("不下载以前下载过的图片")},
        {32812, QStringLiteral("下载完成后打开保存路径")},
        {0, {}},
        {32808, QStringLiteral("只下载淘宝宝贝主图")},
        {32814, QStringLiteral("只下载宝贝描述里的图片")},
        {32776, QStringLiteral("又拍相册下载大图（不勾选为下载原图，下载原图速度更慢）")},
    };
    EXPECT_EQ(Rows(menu.Menus().at(1)), settings);
    EXPECT_EQ(Rows(menu.Menus().at(2)), (std::vector<Row>{{32807, QStringLiteral("文件处理")}}));
    EXPECT_EQ(Rows(menu.Menus().at(3)), (std::vector<Row>{{32806, QStringLiteral("使用说明")},
                                                          {32773, QStringLiteral("软件咨询")},
                                                          {32772, QStringLiteral("问题反馈")},
                                                          {0, {}},
                                                          {32775, QStringLiteral("版本信息")}}));
    // Action(id) must find each settings entry by an object name that is its id in decimal. Only
    // the settings popup's non-separator rows are checked.
    for (const Row &row : settings) {
        if (row.first != 0) {
            EXPECT_EQ(menu.Action(row.first)->objectName(), QString::number(row.first));
        }
    }
}

TEST(SettingsMenu, CheckMarksAndGrayedEntriesWhenAPopupOpens)
{
    GuiHarness h;
    h.Init();
    MainMenu &menu = h.window->Menu();
    QMenu *settings = menu.Menus().at(1);
    // Marks and grayed states are read only after aboutToShow, because that is where the menu
    // refreshes them from the current kind's record.
    Q_EMIT settings->aboutToShow();
    // After a first start only "open the save folder" is checked.
    for (const OptionToggle &toggle : OptionToggleEntries())
        EXPECT_EQ(menu.Action(toggle.id)->isChecked(), toggle.id == ID_OPEN_FOLDER) << toggle.id;
    // For a fresh start the two shop entries and the album entry are grayed, and the other eight
    // settings entries are enabled.
    for (int id : {32776, 32808, 32814})
        EXPECT_FALSE(menu.Action(id)->isEnabled()) << id;
    for (int id : {32778, 32779, 32802, 32804, 32799, 32800, 32774, 32812})
        EXPECT_TRUE(menu.Action(id)->isEnabled()) << id;

    // Another site kind's records and entries.
    h.window->State().settings.SetOptionBits(11, OPT_SHOP_MAIN_ONLY | OPT_FIX_FORMAT);
    h.window->State().siteKind.store(11);
    Q_EMIT settings->aboutToShow();
    EXPECT_TRUE(menu.Action(32808)->isEnabled());
    EXPECT_TRUE(menu.Action(32814)->isEnabled());
    EXPECT_FALSE(menu.Action(32776)->isEnabled());
    EXPECT_TRUE(menu.Action(32808)->isChecked());
    EXPECT_TRUE(menu.Action(32800)->isChecked());
    EXPECT_FALSE(menu.Action(32812)->isChecked());
    // Kind 7 reverses the grayed set: the album entry is enabled and the shop entry is grayed.
    h.window->State().siteKind.store(7);
    Q_EMIT settings->aboutToShow();
    EXPECT_TRUE(menu.Action(32776)->isEnabled());
    EXPECT_FALSE(menu.Action(32808)->isEnabled());
}

TEST(SettingsMenu, ShopTogglesExcludeEachOtherAndSaveAtOnce)
{
    GuiHarness h;
    h.Init();
    MainMenu &menu = h.window->Menu();
    h.window->State().siteKind.store(11);
    // Kind 11's option bits on disk: 192 + 11 * 484 + 480 = 5996.
    const int at = 192 + 11 * 484 + 480;
    // The bits kind 11 has on disk before any toggle; every later expectation is built from them.
    const quint16 first = OPT_OPEN_FOLDER | OPT_FIX_ORDER; // the kind's defaults
    ASSERT_EQ(U16(SoftDat(h), at), first);
    // Triggering writes soft.dat at once, with no separate save call.
    menu.Action(32814)->trigger();
    EXPECT_EQ(U16(SoftDat(h), at), first | OPT_SHOP_DESC_ONLY);
    // The two shop toggles exclude each other: choosing main-only leaves first | MAIN_ONLY, with
    // the description-only bit cleared.
    menu.Action(32808)->trigger();
    EXPECT_EQ(U16(SoftDat(h), at), first | OPT_SHOP_MAIN_ONLY);
    // The triggered entry's own mark is current at once. The other entry loses its mark only at
    // the next refresh, checked after aboutToShow.
    EXPECT_TRUE(menu.Action(32808)->isChecked());
    Q_EMIT menu.Menus().at(1)->aboutToShow();
    EXPECT_FALSE(menu.Action(32814)->isChecked());
    // A second trigger clears the bit, which brings back exactly the defaults.
    menu.Action(32808)->trigger();
    EXPECT_EQ(U16(SoftDat(h), at), first);
    // LOFTER's record was not touched; ids without an entry do nothing.
    EXPECT_EQ(U16(SoftDat(h), kNamingAt + 480), OPT_OPEN_FOLDER);
    const QByteArray before = SoftDat(h);
    // None of these ids may change the file or open a dialog. The harness collects any dialog
    // shown in h.dialogs.
    for (int id : {32777, 32780, 32823, 32771, 32824})
        menu.OnMenuCommand(id);
    EXPECT_EQ(SoftDat(h), before);
    EXPECT_TRUE(h.dialogs.isEmpty());
}

// Full paths of every .txt file anywhere under the folder. A folder that is missing or has no such
// files gives an empty list.
QStringList TextFiles(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, {QStringLiteral("*.txt")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(it.next());
    return found;
}

// "生成图片原始名文件" chosen in the menu: saved at once, and the next download writes the
// name list.
TEST(SettingsMenu, AToggleIsSavedAtOnceAndTheNextDownloadHonoursIt)
{
    // A fake site with one blog at /b/ holding two generated posts, so one full download saves two
    // pictures.
    FakeLofter lofter;
    FakeBlog blog;
    blog.address = QStringLiteral("/b/");
    blog.title = QStringLiteral("Blog");
    testsupport::GenerateOptions generate;
    generate.count = 2;
    blog.posts = FakeLofter::GeneratePosts(generate);
    lofter.AddBlog(blog);

    GuiHarness h;
    h.Init();
    CGleanerDlg &w = *h.window;
    DownRunOptions options;
    // Zero retry wait and zero worker pause, so neither run spends time waiting.
    options.retryWaitSeconds = 0;
    options.singleWorkerPauseMs = 0;
    w.Download().SetOptions(options);
    // The address is set once; each run changes only the save folder.
    h.Port().SetControlText(IDC_ADDRESS, lofter.Url(QStringLiteral("/b/")));
    // One complete run: list, check that kind 19 was recognised, select all, download, waiting for
    // each stage to end. An ASSERT failing inside the lambda returns only from the lambda, not
    // from the test.
    auto download = [&](const QString &save) {
        h.Port().SetControlText(IDC_SAVE_PATH, save);
        w.OnGetList();
        ASSERT_TRUE(WaitFor([&] { return w.IsListFinished(); }));
        ASSERT_EQ(w.List().Result(), ListEnd::Completed);
        EXPECT_EQ(w.State().siteKind.load(), 19);
        qobject_cast<QCheckBox *>(w.Control(IDC_SELECT_ALL))->click();
        w.OnDownload();
        ASSERT_TRUE(WaitFor([&] { return w.IsDownloadFinished(); }));
        ASSERT_EQ(w.Download().Result(), DownEnd::Completed);
    };

    const QString first = h.dir.path() + QStringLiteral("/first/");
    download(first);
    EXPECT_EQ(w.Download().PicturesSaved(), 2);
    // Before the toggle a run writes no name-list file.
    EXPECT_TRUE(TextFiles(first).isEmpty());

    // Triggering adds OPT_NAME_LIST to kind 19's bits on disk next to the open-folder default.
    w.Menu().Action(ID_NAME_LIST)->trigger();
    EXPECT_EQ(U16(SoftDat(h), kNamingAt + 480), OPT_OPEN_FOLDER | OPT_NAME_LIST);
    Q_EMIT w.Menu().Menus().at(1)->aboutToShow();
    EXPECT_TRUE(w.Menu().Action(ID_NAME_LIST)->isChecked());

    const QString second = h.dir.path() + QStringLiteral("/second/");
    download(second);
    // The second run must write two text files. On failure the found paths are printed.
    EXPECT_EQ(TextFiles(second).size(), 2)
        << TextFiles(second).join(QLatin1Char(' ')).toStdString();
}

// Runs the menu's dialogs through `drive` instead of a modal loop; `drive` answers the result.
template <typename Dialog> void DriveDialogs(GuiHarness &h, std::function<int(Dialog &)> drive)
{
    // The menu calls this runner in place of a modal loop and takes the returned int as the
    // dialog's end. A dialog of any other class is recorded as a failure and answered Rejected.
    // `drive` is captured by value so the runner keeps its own copy.
    h.window->Menu().SetDialogRunner([drive](QDialog &dialog) {
        auto *typed = qobject_cast<Dialog *>(&dialog);
        if (!typed) {
            ADD_FAILURE() << "unexpected dialog " << dialog.metaObject()->className();
            return int(QDialog::Rejected);
        }
        return drive(*typed);
    });
}

// Types the texts into the download dialog, presses "确 定", and closes it when it stayed
// open. Answers the dialog's end.
int Confirm(CDlgDownSet &dialog, const QStringList &texts, QStringList &messages)
{
    // The sink collects the dialog's messages instead of showing them. `messages` must outlive the
    // dialog's use of the sink.
    dialog.SetMessageSink([&messages](const QString &text) { messages.append(text); });
    // texts[0..3] go to threads, timeout, minimum and maximum in that order, so `texts` needs at
    // least four entries.
    const int ids[] = {CDlgDownSet::IDC_THREADS, CDlgDownSet::IDC_TIMEOUT,
                       CDlgDownSet::IDC_MIN_SIZE, CDlgDownSet::IDC_MAX_SIZE};
    for (int i = 0; i < 4; ++i)
        dialog.Edit(ids[i])->setText(texts.at(i));
    dialog.ConfirmButton()->click();
    // A refused confirm leaves the dialog open, not Accepted. reject() then ends it as Rejected,
    // which is what the caller answers.
    if (dialog.result() != QDialog::Accepted)
        dialog.reject(); // the close button
    return dialog.result();
}

TEST(SettingsMenu, DownloadDialogAcceptsAndRefusesAsATable)
{
    // `stored` is DownParams in the order {min, max, threads, timeout}; the first row's texts 15
    // and 10 become {0, 0, 15, 10}. The rows accept threads of 15 and refuse 0, 16 and text. They
    // refuse a timeout of 9 and store -1 as 65535. A minimum above the maximum is kept as typed.
    const struct {
        QStringList texts; // threads, timeout, min, max
        bool accepted;
        DownParams stored;
    } table[] = {
        {{"15", "10", "0", "0"}, true, {0, 0, 15, 10}},
        {{"0", "30", "0", "0"}, false, {}},
        {{"16", "30", "0", "0"}, false, {}},
        {{"5", "9", "0", "0"}, false, {}},
        {{"abc", "30", "0", "0"}, false, {}},
        {{"5", "-1", "0", "0"}, true, {0, 0, 5, 65535}},
        {{"5", "30", "500", "100"}, true, {500, 100, 5, 30}},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.texts.join(QLatin1Char(' ')).toStdString());
        // A fresh harness for each row, so every row starts from kind 19's defaults {0, 0, 5, 30}.
        GuiHarness h;
        h.Init();
        SettingsBlock &settings = h.window->State().settings;
        const DownParams before = settings.GetDownParams(19);
        ASSERT_EQ(before, (DownParams{0, 0, 5, 30}));
        const QByteArray diskBefore = SoftDat(h);
        QStringList messages;
        QStringList shown;
        DriveDialogs<CDlgDownSet>(h, [&](CDlgDownSet &dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("设置"));
            // The fields are read in threads, timeout, min, max order (ids 1002, 1003, 1000,
            // 1001), so the defaults show as "5", "30", "0", "0".
            for (int id : {1002, 1003, 1000, 1001})
                shown.append(dialog.Edit(id)->text());
            return Confirm(dialog, row.texts, messages);
        });
        h.window->Menu().OnMenuCommand(ID_DOWN_SETTINGS);
        EXPECT_EQ(shown, (QStringList{"5", "30", "0", "0"}));
        if (row.accepted) {
            EXPECT_TRUE(messages.isEmpty());
            EXPECT_EQ(settings.GetDownParams(19), row.stored);
            const QByteArray disk = SoftDat(h);
            // Kind 19's download values on disk start at 19 * 8 = 152: four 16-bit values in the
            // same order as DownParams.
            const int at = 19 * 8;
            EXPECT_EQ((DownParams{U16(disk, at), U16(disk, at + 2), U16(disk, at + 4),
                                  U16(disk, at + 6)}),
                      row.stored);
        } else {
            // "参数错误", the dialog stayed open, and closing it changed nothing anywhere.
            EXPECT_EQ(messages, QStringList{QStringLiteral("参数错误")});
            // After a refusal neither memory nor the file may differ from before the dialog
            // opened.
            EXPECT_EQ(settings.GetDownParams(19), before);
            EXPECT_EQ(SoftDat(h), diskBefore);
        }
    }
}

// The same dialog is refused with 16 threads and then accepted with 8. There is one message, and
// threads land at 19 * 8 + 4 = 156 on disk.
TEST(SettingsMenu, DownloadDialogRefusedThenCorrectedIsSaved)
{
    GuiHarness h;
    h.Init();
    QStringList messages;
    DriveDialogs<CDlgDownSet>(h, [&](CDlgDownSet &dialog) {
        dialog.SetMessageSink([&](const QString &text) { messages.append(text); });
        dialog.Edit(1002)->setText(QStringLiteral("16"));
        dialog.ConfirmButton()->click();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        dialog.Edit(1002)->setText(QStringLiteral("8"));
        dialog.ConfirmButton()->click();
        return dialog.result();
    });
    h.window->Menu().OnMenuCommand(ID_DOWN_SETTINGS);
    EXPECT_EQ(messages, QStringList{QStringLiteral("参数错误")});
    EXPECT_EQ(h.window->State().settings.GetDownParams(19), (DownParams{0, 0, 8, 30}));
    EXPECT_EQ(U16(SoftDat(h), 19 * 8 + 4), 8);
}

TEST(SettingsMenu, NamingDialogCutsTextsAndRoundTripsUnchanged)
{
    GuiHarness h;
    h.Init();
    SettingsBlock &settings = h.window->State().settings;
    NamingRecord record = settings.GetNaming(19);
    record.fileSuffix = QStringLiteral("_?2");
    record.replaceFrom = QStringLiteral("a|b");
    record.replaceTo = QStringLiteral("1|2");
    // 38 characters is the most the prefix keeps (shown below with a 50-character text). Folder
    // mode 5 matches none of the dialog's radio buttons.
    record.folderPrefix = QString(38, QChar(0x76F8));
    record.fileNameMode = NAME_BY_NUMBER;
    record.folderNameMode = 5; // outside its group
    settings.SetNaming(19, record);
    // Saved first, so the baseline read next already holds these values.
    settings.SaveSettings();
    const QByteArray before = SoftDat(h);

    // Opened and confirmed without a change: byte for byte as it was.
    DriveDialogs<CDlgSaveSet>(h, [&](CDlgSaveSet &dialog) {
        EXPECT_EQ(dialog.Edit(1001)->text(), QStringLiteral("_?2"));
        EXPECT_EQ(dialog.Edit(1002)->text(), record.folderPrefix);
        // Only the file-name radio for NAME_BY_NUMBER is checked. The out-of-group folder mode
        // leaves all others unchecked, and confirming must still write it back as it was.
        EXPECT_TRUE(dialog.Radio(1017)->isChecked());
        EXPECT_FALSE(dialog.Radio(1016)->isChecked());
        EXPECT_FALSE(dialog.Radio(1019)->isChecked());
        EXPECT_FALSE(dialog.Radio(1020)->isChecked());
        dialog.ConfirmButton()->click();
        return dialog.result();
    });
    h.window->Menu().OnMenuCommand(ID_NAME_SETTINGS);
    // Byte-for-byte equality shows that confirming unchanged also keeps mode 5 and every field the
    // dialog does not show.
    EXPECT_EQ(SoftDat(h), before);
    EXPECT_EQ(settings.GetNaming(19), record);

    // A 50-character prefix keeps 38; a picked radio button stores its byte.
    const QString fifty = QStringLiteral("0123456789").repeated(5);
    // Field 1000 is the file prefix and gets 50 characters. Two radio clicks pick the new
    // file-name and folder modes.
    DriveDialogs<CDlgSaveSet>(h, [&](CDlgSaveSet &dialog) {
        dialog.Edit(1000)->setText(fifty);
        dialog.Radio(1020)->click();
        dialog.Radio(1018)->click();
        dialog.ConfirmButton()->click();
        return dialog.result();
    });
    h.window->Menu().OnMenuCommand(ID_NAME_SETTINGS);
    const NamingRecord after = settings.GetNaming(19);
    // The prefix is cut to 38 characters. The option bits are left as they were, so this dialog
    // does not write them.
    EXPECT_EQ(after.filePrefix, fifty.left(38));
    EXPECT_EQ(after.fileNameMode, NAME_BY_ADDRESS);
    EXPECT_EQ(after.folderNameMode, FOLDER_NONE);
    EXPECT_EQ(after.optionBits, OPT_OPEN_FOLDER);
    const QByteArray disk = SoftDat(h);
    // The prefix sits at the record's start as UTF-16: 38 units and then a zero, hence 39 units
    // read.
    EXPECT_EQ(
        QString::fromUtf16(reinterpret_cast<const char16_t *>(disk.constData() + kNamingAt), 39),
        fifty.left(38) + QChar(0));
    EXPECT_EQ(static_cast<unsigned char>(disk[kNamingAt + 482]), NAME_BY_ADDRESS);
    EXPECT_EQ(static_cast<unsigned char>(disk[kNamingAt + 483]), FOLDER_NONE);

    // Closed without OK: nothing changes.
    const QByteArray saved = SoftDat(h);
    // An edit followed by reject(): neither the file nor the record may change.
    DriveDialogs<CDlgSaveSet>(h, [&](CDlgSaveSet &dialog) {
        dialog.Edit(1003)->setText(QStringLiteral("changed"));
        dialog.reject();
        return dialog.result();
    });
    h.window->Menu().OnMenuCommand(ID_NAME_SETTINGS);
    EXPECT_EQ(SoftDat(h), saved);
    EXPECT_EQ(settings.GetNaming(19), after);
}

// The dialog is built directly on a local record, with no window. Emitting linkActivated stands
// for a click on the help link.
TEST(SettingsMenu, NamingHelpLinkShowsTheLinesInOrder)
{
    NamingRecord record;
    CDlgSaveSet dialog(&record);
    QStringList messages;
    dialog.SetMessageSink([&](const QString &text) { messages.append(text); });
    Q_EMIT dialog.HelpLink()->linkActivated(QStringLiteral("#"));
    ASSERT_EQ(messages.size(), 1);
    const QStringList lines = messages.first().split(QLatin1Char('\n'));
    // One message of 16 newline-separated lines, equal to NamingHelpLines() in order. The lines
    // that start with '?' must begin with exactly the listed escapes, in that order.
    ASSERT_EQ(lines.size(), 16);
    EXPECT_EQ(lines, NamingHelpLines());
    QStringList escapes;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1Char('?')))
            escapes.append(line.left(2));
    }
    EXPECT_EQ(escapes, (QStringList{"?1", "?2", "?3", "?4", "?5", "?6", "?7", "?9"}));
}

TEST(SettingsMenu, DialogLayoutsNamesAndKeys)
{
    DownParams params{0, 0, 5, 30};
    CDlgDownSet down(&params);
    NamingRecord record;
    CDlgSaveSet save(&record);
    CAboutDlg about;
    // The same checks run on the three dialogs in turn; SCOPED_TRACE names the class in any
    // failure.
    for (QDialog *dialog : std::initializer_list<QDialog *>{&down, &save, &about}) {
        SCOPED_TRACE(dialog->metaObject()->className());
        // Every control has a name a screen reader can say, and every one is inside the box.
        for (QWidget *child : dialog->findChildren<QWidget *>()) {
            if (qobject_cast<QLineEdit *>(child) || qobject_cast<QAbstractButton *>(child)) {
                // The spoken name is the accessible name, or a button's text when that is empty. A
                // line edit therefore needs an accessible name of its own.
                const QString name = child->accessibleName().isEmpty()
                                         ? qobject_cast<QAbstractButton *>(child)
                                               ? qobject_cast<QAbstractButton *>(child)->text()
                                               : QString()
                                         : child->accessibleName();
                EXPECT_FALSE(name.isEmpty()) << child->objectName().toStdString();
                // Every edit and button must be reachable with Tab.
                EXPECT_NE(child->focusPolicy() & Qt::TabFocus, 0)
                    << child->objectName().toStdString();
            }
            EXPECT_TRUE(dialog->rect().contains(child->geometry()))
                << child->objectName().toStdString();
        }
    }
    EXPECT_EQ(down.windowTitle(), QStringLiteral("设置"));
    EXPECT_EQ(save.windowTitle(), QStringLiteral("设置"));
    EXPECT_TRUE(down.ConfirmButton()->isDefault());
    EXPECT_TRUE(save.ConfirmButton()->isDefault());
    EXPECT_EQ(down.ConfirmButton()->text(), QStringLiteral("确 定"));
    // Each settings dialog has exactly one push button, its confirm button.
    EXPECT_EQ(down.findChildren<QPushButton *>().size(), 1); // no cancel button
    EXPECT_EQ(save.findChildren<QPushButton *>().size(), 1);
    // The help link's key: F1.
    QStringList messages;
    save.SetMessageSink([&](const QString &text) { messages.append(text); });
    QShortcut *help = nullptr;
    // Finds the F1 shortcut among the dialog's shortcuts. Emitting it must send the whole help
    // text once, the same as the link.
    for (QShortcut *shortcut : save.findChildren<QShortcut *>()) {
        if (shortcut->key() == QKeySequence(Qt::Key_F1))
            help = shortcut;
    }
    ASSERT_NE(help, nullptr);
    Q_EMIT help->activated();
    EXPECT_EQ(messages, QStringList{NamingHelpText()});
}

TEST(SettingsMenu, AboutBoxFromTheMenu)
{
    GuiHarness h;
    h.Init();
    QStringList lines;
    // Records the two version lines and presses OK. Each time the box opens, two lines are added.
    DriveDialogs<CAboutDlg>(h, [&](CAboutDlg &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("关于"));
        lines.append(dialog.Line(1014)->text());
        lines.append(dialog.Line(1015)->text());
        EXPECT_EQ(dialog.OkButton()->text(), QStringLiteral("确定"));
        dialog.OkButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        return dialog.result();
    });
    h.window->Menu().Action(ID_ABOUT)->trigger();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0), QStringLiteral("版本号：15.04.08.01"));
    EXPECT_FALSE(lines.at(1).isEmpty());
    // The window's "关于" link opens the same box.
    auto *link = qobject_cast<CLinkLabel *>(h.window->Control(IDC_MAKERS_LINK));
    ASSERT_NE(link, nullptr);
    // The window's link goes through the same runner, so the count grows from 2 to 4.
    link->Activate();
    EXPECT_EQ(lines.size(), 4);
}

TEST(SettingsMenu, WebEntriesOpenTheShippedPages)
{
    GuiHarness h;
    h.Init();
    // The harness records each URL the menu asks to open in this list instead of opening it.
    QList<QUrl> &pages = h.desktop.pages;
    QTemporaryDir shipped;
    const QString folder = shipped.filePath(QStringLiteral("pages"));
    QDir().mkpath(folder);
    // The menu looks for its pages only in this folder, which starts empty.
    h.window->Menu().SetPageFolders({folder});
    // No pages there yet: nothing opens and nothing is reported.
    h.window->Menu().Action(ID_USAGE)->trigger();
    EXPECT_TRUE(pages.isEmpty());
    EXPECT_TRUE(h.Messages().isEmpty());

    const std::pair<int, const char *> entries[] = {{ID_FILE_TOOLS, "file-tools.html"},
                                                    {ID_USAGE, "usage.html"},
                                                    {ID_ENQUIRY, "enquiry.html"},
                                                    {ID_FEEDBACK, "feedback.html"}};
    for (const auto &[id, file] : entries) {
        QFile page(QDir(folder).filePath(QLatin1String(file)));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("<html></html>");
    }
    // The list is cleared for each entry, so each trigger must open exactly its own file, as a
    // local-file URL.
    for (const auto &[id, file] : entries) {
        pages.clear();
        h.window->Menu().Action(id)->trigger();
        ASSERT_EQ(pages.size(), 1) << id;
        EXPECT_EQ(pages.first(), QUrl::fromLocalFile(QDir(folder).filePath(QLatin1String(file))));
    }
}

} // namespace
