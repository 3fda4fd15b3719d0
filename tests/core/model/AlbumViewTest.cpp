// Showing albums for a view: the thumbnail cells (layout, texts, data, covers), showing every
// album again with a stop, the filter, and the view conversion run with its stop.

#include "model/AlbumView.h"
#include "QtPrint.h"
#include "RecordingWindow.h"
#include "WaitFor.h"
#include "model/CoverSource.h"
#include "model/ThumbConvertRun.h"
#include "window/AlbumGridSetup.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

class AlbumViewTest : public ::testing::Test {
protected:
    void Add(const QStringList &names)
    {
        for (const QString &name : names) {
            ST_PERLISTRECORD tpl;
            tpl.name = name;
            state.albumList.AddAlbum(tpl);
        }
    }
    void AddNumbered(int count)
    {
        QStringList names;
        for (int i = 0; i < count; ++i)
            names.append(QStringLiteral("album%1").arg(i));
        Add(names);
    }
    void Show(bool thumbMode, const QString &filter = QString())
    {
        AlbumViewState view = state.View();
        view.thumbMode = thumbMode;
        view.filterText = filter;
        state.SetView(view);
        RebuildAlbumGrid(window, view);
        ShowAllAlbums(state, window, view);
    }
    QStringList Column(int col)
    {
        QStringList texts;
        GridOps &grid = window.Grid();
        for (int row = grid.FixedRowCount(); row < grid.RowCount(); ++row)
            texts.append(grid.GetCellText(row, col));
        return texts;
    }

    QTemporaryDir dir;
    GleanerState state{dir.path()};
    RecordingWindow window;
};

TEST_F(AlbumViewTest, FourteenAlbumsMakeRowsOfSixSixAndTwoCells)
{
    AddNumbered(14);
    Show(true);
    GridOps &grid = window.Grid();
    ASSERT_EQ(grid.FixedRowCount(), 0);
    ASSERT_EQ(grid.RowCount(), 3);
    ASSERT_EQ(grid.ColumnCount(), 6);
    for (int col = 0; col < 6; ++col)
        EXPECT_EQ(grid.ColumnWidth(col), 129);
    for (int index = 0; index < 14; ++index) {
        const int row = index / 6;
        const int col = index % 6;
        EXPECT_EQ(grid.GetCellText(row, col),
                  QStringLiteral("%1.album%2").arg(index + 1).arg(index));
        EXPECT_EQ(grid.GetCellData(row, col), index);
        EXPECT_EQ(grid.GetCellImage(row, col), -1); // no cover source: text only
    }
    for (int col = 2; col < 6; ++col)
        EXPECT_TRUE(grid.GetCellText(2, col).isEmpty()) << col;
    EXPECT_EQ(state.thumbState.load(), THUMB_IDLE);
}

TEST_F(AlbumViewTest, RowsOfTheThumbnailViewStartAtTheCoverHeightPlusTen)
{
    AddNumbered(7);
    AlbumViewState view = state.View();
    view.thumbMode = true;
    RebuildAlbumGrid(window, view);
    for (int i = 0; i < 7; ++i)
        ShowAlbumInView(state, window, i, view);
    ASSERT_EQ(window.Grid().RowCount(), 2);
    EXPECT_EQ(window.Grid().RowHeight(0), 130);
    EXPECT_EQ(window.Grid().RowHeight(1), 130);
}

// Hands out covers for the albums it is told about, counting the requests.
class ListedCovers : public CoverSource {
public:
    qint32 LoadCover(WindowPort &, const ST_PERLISTRECORD &record, int index) override
    {
        ++asked;
        EXPECT_EQ(record.listIndex, index);
        return withCover.contains(index) ? next++ : -1;
    }
    void Clear() override {}

    QList<int> withCover;
    std::atomic<int> asked{0};
    int next = 0;
};

TEST_F(AlbumViewTest, CoversShowAsCellImagesAndAreLoadedOnce)
{
    AddNumbered(4);
    ListedCovers covers;
    covers.withCover = {1, 3};
    state.covers.store(&covers);
    Show(true);
    GridOps &grid = window.Grid();
    EXPECT_EQ(grid.GetCellImage(0, 0), -1);
    EXPECT_EQ(grid.GetCellImage(0, 1), 0);
    EXPECT_EQ(grid.GetCellImage(0, 2), -1);
    EXPECT_EQ(grid.GetCellImage(0, 3), 1);
    EXPECT_EQ(state.albumList.At(3).thumbIndex, 1);
    EXPECT_EQ(covers.asked.load(), 4);

    // Shown again: the albums with a cover keep it, the others are asked again.
    Show(true);
    EXPECT_EQ(grid.GetCellImage(0, 3), 1);
    EXPECT_EQ(covers.asked.load(), 6);
    // The list view asks for nothing.
    Show(false);
    EXPECT_EQ(covers.asked.load(), 6);
    state.covers.store(nullptr);
}

TEST_F(AlbumViewTest, AStopLeavesTheAlbumsShownSoFarAndStillFitsAndResets)
{
    AddNumbered(10);
    AlbumViewState view = state.View();
    view.thumbMode = true;
    view.filterText = QStringLiteral("x");
    state.SetView(view);
    RebuildAlbumGrid(window, view);
    state.thumbState.store(THUMB_RUNNING);
    int shown = 0;
    ShowAllAlbums(state, window, view, [&] { return shown++ >= 3; });
    EXPECT_EQ(window.Grid().GetCellText(0, 2), QStringLiteral("3.album2"));
    EXPECT_TRUE(window.Grid().GetCellText(0, 3).isEmpty());
    EXPECT_EQ(state.thumbState.load(), THUMB_IDLE);
    EXPECT_TRUE(state.View().filterText.isEmpty());
    EXPECT_GE(window.Grid().FitHeightCount(), 1);
}

TEST_F(AlbumViewTest, FilterKeepsNamesHoldingTheWordNumberedFromOne)
{
    Add({QStringLiteral("cat one"), QStringLiteral("dog"), QStringLiteral("Cat two"),
         QStringLiteral("bobcat"), QStringLiteral("cow")});
    struct Case {
        QString keyword;
        QStringList names;
    };
    const Case cases[] = {
        {QStringLiteral("cat"), {QStringLiteral("cat one"), QStringLiteral("bobcat")}},
        {QStringLiteral("  cat "), {QStringLiteral("cat one"), QStringLiteral("bobcat")}},
        {QStringLiteral("Cat"), {QStringLiteral("Cat two")}},
        {QStringLiteral("zebra"), {}},
        {QString(),
         {QStringLiteral("cat one"), QStringLiteral("dog"), QStringLiteral("Cat two"),
          QStringLiteral("bobcat"), QStringLiteral("cow")}},
    };
    Show(false);
    for (const Case &c : cases) {
        ApplyFilter(state, window, c.keyword);
        EXPECT_EQ(Column(1), c.names) << c.keyword.toStdString();
        QStringList numbers;
        for (int i = 1; i <= c.names.size(); ++i)
            numbers.append(QString::asprintf("%04d", i));
        EXPECT_EQ(Column(0), numbers) << c.keyword.toStdString();
        EXPECT_TRUE(state.View().filterText.isEmpty());
    }
    // The stored album indices keep their gaps.
    ApplyFilter(state, window, QStringLiteral("cat"));
    EXPECT_EQ(window.Grid().GetCellData(2, 0), 3);
}

// Blocks every cover request until released; counts them.
class HeldCovers : public CoverSource {
public:
    qint32 LoadCover(WindowPort &, const ST_PERLISTRECORD &, int) override
    {
        std::unique_lock lock(mutex);
        ++asked;
        wake.notify_all();
        wake.wait(lock, [this] { return released; });
        return -1;
    }
    void Clear() override {}
    void Release()
    {
        std::lock_guard lock(mutex);
        released = true;
        wake.notify_all();
    }
    bool WaitAsked(int n)
    {
        std::unique_lock lock(mutex);
        return wake.wait_for(lock, std::chrono::seconds(20), [&] { return asked >= n; });
    }

    std::mutex mutex;
    std::condition_variable wake;
    int asked = 0;
    bool released = false;
};

TEST_F(AlbumViewTest, TheConversionStopsAfterTheAlbumInHand)
{
    AddNumbered(9);
    HeldCovers covers;
    state.covers.store(&covers);
    ThumbConvertRun run(state, window);
    run.SetTargetThumbMode(true);
    ASSERT_EQ(run.Start(), BackgroundRun::StartResult::Started);
    EXPECT_TRUE(state.View().thumbMode);
    ASSERT_TRUE(covers.WaitAsked(1));
    EXPECT_EQ(state.thumbState.load(), THUMB_RUNNING);
    EXPECT_EQ(run.Start(), BackgroundRun::StartResult::Busy);
    run.RequestStop();
    EXPECT_EQ(state.thumbState.load(), THUMB_STOP);
    covers.Release();
    run.Wait();
    EXPECT_EQ(state.thumbState.load(), THUMB_IDLE);
    EXPECT_EQ(window.Grid().GetCellText(0, 0), QStringLiteral("1.album0"));
    EXPECT_TRUE(window.Grid().GetCellText(0, 1).isEmpty());

    // Back to the list view: every album again.
    run.SetTargetThumbMode(false);
    ASSERT_EQ(run.Start(), BackgroundRun::StartResult::Started);
    run.Wait();
    EXPECT_FALSE(state.View().thumbMode);
    EXPECT_EQ(Column(1).size(), 9);
    state.covers.store(nullptr);
}

} // namespace
