// The thumbnail view, the find and filter dialogs and the export, in the window: the view switch
// with its interrupt question, covers of albums downloaded before, a list run in the thumbnail
// view, "获取相册" during a conversion, find next/previous, the filter, and the export file.

#include "BlogListing.h"
#include "CDlgFind.h"
#include "CLinkLabel.h"
#include "CMyGridCtrl.h"
#include "GuiHarness.h"
#include "QtPrint.h"
#include "WaitFor.h"
#include "download/DownloadRun.h"
#include "listing/ListRun.h"
#include "model/ThumbConvertRun.h"
#include "window/ControlIds.h"
#include "window/GridFind.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>

namespace {

using guitest::Gate;
using guitest::GuiHarness;
using testsupport::FakeBlog;
using testsupport::FakeLofter;
using testsupport::TitledBlog;
using testsupport::WaitFor;

// Builds stem0, stem1, … up to stem(count-1), so each post's name carries its own index; for
// example, Numbered("album", 3) gives album0, album1 and album2. A count of zero or less gives an
// empty list.
QStringList Numbered(const QString &stem, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(stem + QString::number(i));
    return names;
}

// Clicks a control of either kind the window uses. A CLinkLabel is activated directly. Any other
// widget must be a QAbstractButton, and if it is not, the ASSERT returns from this helper with a
// failure.
void Click(QWidget *widget)
{
    if (auto *link = qobject_cast<CLinkLabel *>(widget))
        return link->Activate();
    ASSERT_NE(qobject_cast<QAbstractButton *>(widget), nullptr);
    qobject_cast<QAbstractButton *>(widget)->click();
}

// Each test gets its own harnessed window, whose save path points at a "save" folder inside the
// harness's temporary directory, and a fake service to which each test adds its own blogs.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        h.Init();
        save = h.dir.path() + QStringLiteral("/save/");
        h.Port().SetControlText(IDC_SAVE_PATH, save);
    }
    CGleanerDlg &W() { return *h.window; }
    CMyGridCtrl &Grid() { return W().GridWidget(); }
    QCheckBox *ThumbBox() { return qobject_cast<QCheckBox *>(W().Control(IDC_THUMBNAILS)); }

    // Adds the blog to the fake service, points the address box at it and clicks the list button.
    // It then waits for the list run to end and requires that it ended with Completed.
    void List(const FakeBlog &blog)
    {
        lofter.AddBlog(blog);
        h.Port().SetControlText(IDC_ADDRESS, lofter.Url(blog.address));
        Click(W().Control(IDC_GET_LIST));
        ASSERT_TRUE(WaitFor([&] { return W().IsListFinished(); }));
        ASSERT_EQ(W().List().Result(), ListEnd::Completed);
    }
    // Ticks or clears 1014 as a click does and waits for the conversion.
    void SwitchView(bool thumbs)
    {
        // The box must start in the other state, so that the click really switches the view rather
        // than ending up where it began.
        ASSERT_NE(ThumbBox()->isChecked(), thumbs);
        ThumbBox()->click();
        // The shared thumbState flag goes idle first. The wait that follows then checks that the
        // conversion run itself reports finished before the test reads the grid.
        ASSERT_TRUE(WaitFor([&] { return W().State().thumbState.load() == THUMB_IDLE; }));
        W().State(); // the run's last step is done; its thread ends at once
        ASSERT_TRUE(WaitFor([&] { return h.app->Thumbs().IsFinished(); }));
    }
    // Grid row numbers count the fixed rows, but model indexes do not. Subtracting FixedRowCount
    // lets callers use the same row numbers that GetCellText takes, in either view.
    QVariant Decoration(int row, int col)
    {
        const QAbstractItemModel *model = Grid().model();
        return model->index(row - Grid().FixedRowCount(), col).data(Qt::DecorationRole);
    }
    // Row 0 is the header, so the reading starts at row 1. Column 1 holds the album names, as the
    // filter test's expected lists show.
    QStringList NameColumn()
    {
        QStringList names;
        for (int row = 1; row < Grid().RowCount(); ++row)
            names.append(Grid().GetCellText(row, 1));
        return names;
    }

    FakeLofter lofter;
    GuiHarness h;
    QString save;
};

// Albums whose cover requests wait at a gate: a conversion to the thumbnail view then stays
// on its first album until the test opens the gate.
class HeldConversion : public WindowTest {
protected:
    // Every album shares one cover address, whose reply waits at the gate and is a 404 once
    // released. The albums go straight into the album list, with no list run. The helper returns
    // once the first cover request has arrived and the state reads THUMB_RUNNING.
    void StartHeld(int albums)
    {
        lofter.Serve("GET", QStringLiteral("/cover.jpg"),
                     gate.Hold(testsupport::Reply{404, "text/html", "none", {}}));
        for (int i = 0; i < albums; ++i) {
            ST_PERLISTRECORD tpl;
            tpl.name = QStringLiteral("held%1").arg(i);
            tpl.coverUrl = lofter.Url(QStringLiteral("/cover.jpg"));
            W().State().albumList.AddAlbum(tpl);
        }
        ThumbBox()->click();
        ASSERT_TRUE(WaitFor([&] { return lofter.RequestCount() >= 1; }));
        ASSERT_EQ(W().State().thumbState.load(), THUMB_RUNNING);
    }
    // Counts the non-empty cells over the whole grid. In the thumbnail view this equals the number
    // of albums placed so far.
    int Cells()
    {
        int cells = 0;
        for (int row = 0; row < Grid().RowCount(); ++row)
            for (int col = 0; col < Grid().ColumnCount(); ++col)
                cells += Grid().GetCellText(row, col).isEmpty() ? 0 : 1;
        return cells;
    }

    // Holds the cover reply until Open is called, so the moment the test opens it decides how far
    // the conversion got.
    Gate gate;
};

TEST_F(HeldConversion, NoToTheInterruptQuestionLetsTheConversionFinish)
{
    StartHeld(8);
    // This is the answer to the question that the second click raises while the conversion is
    // still running.
    h.desktop.yesAnswer = false;
    ThumbBox()->click();
    EXPECT_EQ(h.desktop.questions, QStringList{QStringLiteral("提示|模式转换未完成,是否中断?")});
    EXPECT_TRUE(ThumbBox()->isChecked()); // put back: the view being built
    EXPECT_EQ(W().State().thumbState.load(), THUMB_RUNNING);
    gate.Open();
    ASSERT_TRUE(WaitFor([&] { return h.app->Thumbs().IsFinished(); }));
    EXPECT_EQ(Cells(), 8);
    // Albums fill six columns per row, so album 7 lands at row 7/6 = 1, column 7%6 = 1. Labels
    // count from 1, which gives "8.held7".
    EXPECT_EQ(Grid().GetCellText(1, 1), QStringLiteral("8.held7"));
}

TEST_F(HeldConversion, YesStopsItAfterTheAlbumInHand)
{
    StartHeld(8);
    h.desktop.yesAnswer = true;
    ThumbBox()->click();
    EXPECT_EQ(h.desktop.questions.size(), 1);
    EXPECT_TRUE(ThumbBox()->isChecked());
    // The run reports finished while the cover reply is still held at the gate, so the "yes"
    // answer does not wait for that reply.
    ASSERT_TRUE(WaitFor([&] { return h.app->Thumbs().IsFinished(); }));
    gate.Open();
    // Only held0's cell was placed before the interrupt took effect.
    EXPECT_EQ(Cells(), 1);
    EXPECT_EQ(Grid().GetCellText(0, 0), QStringLiteral("1.held0"));
    EXPECT_EQ(W().State().thumbState.load(), THUMB_IDLE);
    // The next click is a plain view switch again.
    SwitchView(false);
    EXPECT_EQ(h.desktop.questions.size(), 1);
    // The album list still holds all eight albums; only the thumbnail view was cut short.
    EXPECT_EQ(NameColumn().size(), 8);
}

TEST_F(HeldConversion, GetListDuringAConversionStopsAndWaitsForIt)
{
    StartHeld(5);
    const FakeBlog blog = TitledBlog(QStringLiteral("/b/"), QStringLiteral("Blog"),
                                     Numbered(QStringLiteral("fresh"), 3));
    lofter.AddBlog(blog);
    h.Port().SetControlText(IDC_ADDRESS, lofter.Url(blog.address));
    Click(W().Control(IDC_GET_LIST));
    // The conversion has ended before the list run started (its request was cut off).
    EXPECT_TRUE(h.app->Thumbs().IsFinished());
    ASSERT_TRUE(WaitFor([&] { return W().IsListFinished(); }));
    // The gate is opened only after the list run has finished, so the list run never waited on the
    // held cover.
    gate.Open();
    // The list run replaces the album list: it holds 3 albums, not the 5 held ones plus 3.
    EXPECT_EQ(W().State().albumList.Count(), 3);
    EXPECT_EQ(Cells(), 3); // the thumbnail view, filled by the list run alone
    // fresh2 has index 2, which puts it at row 0, column 2, with the label "3.fresh2".
    EXPECT_EQ(Grid().GetCellText(0, 2), QStringLiteral("3.fresh2"));
}

TEST_F(WindowTest, DownloadedAlbumsShowTheirPictureWithoutARequest)
{
    const FakeBlog blog = TitledBlog(QStringLiteral("/b/"), QStringLiteral("Blog"),
                                     Numbered(QStringLiteral("album"), 14));
    List(blog);
    DownRunOptions options;
    options.retryWaitSeconds = 0;
    options.singleWorkerPauseMs = 0;
    W().Download().SetOptions(options);
    guitest::ClickCell(Grid(), 1, 1);  // album0
    guitest::ClickCell(Grid(), 8, 1);  // album7
    guitest::ClickCell(Grid(), 14, 1); // album13
    Click(W().Control(IDC_DOWNLOAD));
    ASSERT_TRUE(WaitFor([&] { return W().IsDownloadFinished(); }));
    // Clearing the requests here means the count after the switch counts only what the conversion
    // itself fetched.
    lofter.ClearRequests();

    SwitchView(true);
    EXPECT_EQ(lofter.RequestCount(), 0u);
    // 14 albums at six per row need three rows; row 2 holds only album12 and album13.
    ASSERT_EQ(Grid().RowCount(), 3);
    EXPECT_FALSE(Grid().horizontalHeader()->isVisible());
    EXPECT_FALSE(h.Enabled(IDC_FIND_LINK));
    EXPECT_FALSE(h.Enabled(IDC_FILTER_LINK));
    for (int index = 0; index < 14; ++index) {
        // For example, album13 gives row 13/6 = 2 and column 13%6 = 1, with the label
        // "14.album13".
        const int row = index / 6;
        const int col = index % 6;
        EXPECT_EQ(Grid().GetCellText(row, col),
                  QStringLiteral("%1.album%2").arg(index + 1).arg(index));
        const QVariant picture = Decoration(row, col);
        if (index == 0 || index == 7 || index == 13) {
            ASSERT_TRUE(picture.canConvert<QImage>()) << index;
            // Only the three downloaded albums carry an image. Every other cell has no decoration
            // at all, not an empty one.
            EXPECT_EQ(picture.value<QImage>().size(), QSize(113, 120)) << index;
        } else {
            EXPECT_FALSE(picture.isValid()) << index;
        }
    }
    // Rows with a picture are tall enough for it and the text below.
    EXPECT_GE(Grid().RowHeight(0), 120 + 16);

    // A plain click toggles one cell; the download run takes the selected cells' albums.
    guitest::ClickCell(Grid(), 1, 2); // album8
    // album8 sits at row 1, column 2 (8 = 6 + 2), and album4 sits at row 0, column 4.
    guitest::ClickCell(Grid(), 0, 4); // album4
    EXPECT_TRUE(Grid().IsCellSelected(1, 2));
    // The neighbouring cell stays unselected: a plain click toggles only the cell under it.
    EXPECT_FALSE(Grid().IsCellSelected(1, 3));
    lofter.ClearRequests();
    Click(W().Control(IDC_DOWNLOAD));
    ASSERT_TRUE(WaitFor([&] { return W().IsDownloadFinished(); }));
    EXPECT_EQ(lofter.RequestsFor(QStringLiteral("/b/post/") + blog.posts[4].permalink).size(), 1u);
    EXPECT_EQ(lofter.RequestsFor(QStringLiteral("/b/post/") + blog.posts[8].permalink).size(), 1u);
    // album0 was selected in the list view before the switch but is not fetched now, so the list
    // view's selection does not carry over to the thumbnail view.
    EXPECT_EQ(lofter.RequestsFor(QStringLiteral("/b/post/") + blog.posts[0].permalink).size(), 0u);

    // A list run in the thumbnail view fills the thumbnail view, pictures included.
    lofter.ClearRequests();
    Click(W().Control(IDC_GET_LIST));
    ASSERT_TRUE(WaitFor([&] { return W().IsListFinished(); }));
    // The refill keeps the six-column layout, so album13 is again at row 2, column 1.
    EXPECT_EQ(Grid().GetCellText(2, 1), QStringLiteral("14.album13"));
    EXPECT_TRUE(Decoration(0, 4).canConvert<QImage>());
    EXPECT_FALSE(Decoration(0, 5).isValid());
    // No request made during the refill has "/pic" in its path.
    for (const auto &request : lofter.Requests())
        EXPECT_FALSE(request.target.contains("/pic")) << request.target.toStdString();
    // The find link is enabled again after a list run in the thumbnail view, although it was
    // disabled right after the switch.
    EXPECT_TRUE(h.Enabled(IDC_FIND_LINK));

    // Back to the list view.
    SwitchView(false);
    EXPECT_TRUE(h.Enabled(IDC_FIND_LINK));
    EXPECT_TRUE(h.Enabled(IDC_FILTER_LINK));
    EXPECT_EQ(NameColumn().size(), 14);
}

TEST_F(WindowTest, FindDialogNextPreviousAndItsOptions)
{
    List(TitledBlog(QStringLiteral("/b/"), QStringLiteral("Blog"),
                    {QStringLiteral("Red ABC"), QStringLiteral("dog"), QStringLiteral("abc"),
                     QStringLiteral("bird")}));
    W().OnFindLink();
    CDlgFind *find = W().FindDialog();
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(find->isVisible());
    EXPECT_TRUE(Grid().IsSingleRowSelection());
    auto *edit = qobject_cast<QLineEdit *>(find->Control(1639));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(find->Control(1006)->property("text").toString(), QStringLiteral("下一个"));
    // Each of these controls must carry either an accessible name or a text.
    for (int id : {1033, 1034, 1701, 1006, 1699, 1639})
        EXPECT_FALSE(find->Control(id)->accessibleName().isEmpty() &&
                     find->Control(id)->property("text").toString().isEmpty())
            << id;

    // FirstSelectedRow returns RowCount when no row is selected; this lambda maps that case to -1.
    const auto selected = [&] {
        const int first = Grid().FirstSelectedRow();
        return first == Grid().RowCount() ? -1 : first;
    };
    edit->setText(QStringLiteral(" abc "));
    Click(find->Control(1006));
    // Rows 1 to 4 hold "Red ABC", "dog", "abc" and "bird". The spaces around the search text are
    // ignored and case is folded by default, so rows 1 and 3 match.
    EXPECT_EQ(selected(), 1); // case folded: "Red ABC"
    Click(find->Control(1006));
    EXPECT_EQ(selected(), 3);
    Click(find->Control(1006));
    EXPECT_EQ(selected(), 1); // wrapped around
    Click(find->Control(1701));
    EXPECT_EQ(selected(), 3); // previous wraps from the bottom

    Click(find->Control(1033)); // match case
    Grid().ClearSelection();
    // With match case on and the selection cleared, the text still matches "abc" at row 3 but no
    // longer matches "ABC" at row 1.
    Click(find->Control(1006));
    EXPECT_EQ(selected(), 3);

    Click(find->Control(1034)); // whole match
    edit->setText(QStringLiteral("0001"));
    Click(find->Control(1006));
    // "0001" is row 1's number, so whole-match search also looks at the number column. Only that
    // one row ends up selected.
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(Grid().NextSelectedRow(1), -1);

    edit->setText(QStringLiteral("  "));
    // Text of spaces alone counts as empty: the message appears and the selection stays as it was.
    Click(find->Control(1006));
    EXPECT_EQ(h.Messages(), QStringList{QStringLiteral("关键字不能为空")});
    EXPECT_EQ(selected(), 1);

    // A click in the grid selects one row while the dialog is open.
    guitest::ClickCell(Grid(), 2, 1);
    EXPECT_EQ(selected(), 2);
    EXPECT_EQ(Grid().NextSelectedRow(2), -1);

    Click(find->Control(1699));
    EXPECT_FALSE(find->isVisible());
    // Closing the dialog ends the grid's single-row selection mode.
    EXPECT_FALSE(Grid().IsSingleRowSelection());
    // Kept, with its texts.
    W().OnFindLink();
    // Reopening shows the same dialog object, which keeps its text and its checkboxes.
    EXPECT_EQ(W().FindDialog(), find);
    EXPECT_EQ(edit->text(), QStringLiteral("  "));
    EXPECT_TRUE(qobject_cast<QCheckBox *>(find->Control(1034))->isChecked());
}

TEST_F(WindowTest, FilterDialogRefillsWithTheWordAndShowsAllWithout)
{
    List(TitledBlog(QStringLiteral("/b/"), QStringLiteral("Blog"),
                    {QStringLiteral("cat a"), QStringLiteral("dog"), QStringLiteral("Cat b"),
                     QStringLiteral("bobcat")}));
    W().OnFindLink();
    // The helper opens the filter dialog and checks the following: the find dialog is hidden, the
    // filter dialog is modal, its previous and match-case controls are hidden, and its main button
    // reads "筛选". It then waits until the window has dropped the dialog.
    const auto filter = [&](const QString &word, int button) {
        W().OnFilterLink();
        CDlgFind *dialog = W().FilterDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(W().FindDialog()->isVisible());
        EXPECT_TRUE(dialog->isModal());
        EXPECT_FALSE(dialog->Control(1701)->isVisible());
        EXPECT_FALSE(dialog->Control(1033)->isVisible());
        EXPECT_EQ(dialog->Control(1006)->property("text").toString(), QStringLiteral("筛选"));
        qobject_cast<QLineEdit *>(dialog->Control(1639))->setText(word);
        Click(dialog->Control(button));
        ASSERT_TRUE(WaitFor([&] { return W().FilterDialog() == nullptr; }));
    };
    filter(QStringLiteral("cat"), 1006);
    // "Cat b" is dropped while "bobcat" stays, so the filter matches "cat" as a substring with
    // case kept.
    EXPECT_EQ(NameColumn(), (QStringList{QStringLiteral("cat a"), QStringLiteral("bobcat")}));
    EXPECT_EQ(Grid().GetCellText(2, 0), QStringLiteral("0002"));
    // In the filtered view, bobcat's number text is renumbered to 0002, while the cell's data
    // keeps its album index, 3.
    EXPECT_EQ(Grid().GetCellData(2, 0), 3);
    filter(QStringLiteral("dog"), 1699); // cancelled: nothing changes
    EXPECT_EQ(NameColumn(), (QStringList{QStringLiteral("cat a"), QStringLiteral("bobcat")}));
    filter(QString(), 1006);
    // An empty word brings back all four albums and clears the stored filter text.
    EXPECT_EQ(NameColumn().size(), 4);
    EXPECT_TRUE(W().State().View().filterText.isEmpty());
}

TEST_F(WindowTest, ExportWritesTheGridAsTheCoreExportsIt)
{
    List(TitledBlog(QStringLiteral("/b/"), QStringLiteral("Blog"),
                    {QStringLiteral("a,b"), QStringLiteral("it's x"), QStringLiteral("中文")}));
    h.desktop.saveAnswer = h.dir.path() + QStringLiteral("/albums");
    Click(W().Control(IDC_EXPORT_LINK));
    ASSERT_EQ(h.desktop.saveDialogs,
              QStringList{QStringLiteral("导出后，自行调整列宽(*.csv)|csv")});
    // The answer had no extension, and the file is written with ".csv" appended.
    QFile file(h.dir.path() + QStringLiteral("/albums.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes, ExportCsvBytes(Grid()));
    // The comma inside "a,b" is written between single quotes, and the apostrophe in "it's x" is
    // left out.
    EXPECT_TRUE(bytes.startsWith("0001,a','b,"));
    EXPECT_TRUE(bytes.contains("0002,its x,")); // names never hold '"': the file names forbid it
    EXPECT_TRUE(bytes.contains("0003,\xd6\xd0\xce\xc4,"));

    // A target that cannot be written: nothing is reported.
    h.desktop.saveAnswer = h.dir.path() + QStringLiteral("/no/such/folder/x.csv");
    Click(W().Control(IDC_EXPORT_LINK));
    // The file cannot be written here, and no message is shown for it.
    EXPECT_TRUE(h.Messages().isEmpty());
    // Cancelled: nothing is written.
    h.desktop.saveAnswer.clear();
    Click(W().Control(IDC_EXPORT_LINK));
    // The cancelled save still opened its dialog, which makes three in all.
    EXPECT_EQ(h.desktop.saveDialogs.size(), 3);
}

} // namespace
