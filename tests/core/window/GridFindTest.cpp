// Find over the grid's cell texts (direction, wrap-around, whole match, case folding, empty
// keyword) and the export file's bytes.

#include "window/GridFind.h"
#include "QtPrint.h"
#include "window/AlbumGridSetup.h"
#include "window/HeadlessWindow.h"

#include <gtest/gtest.h>

namespace {

// A list view of the given names, as the list run shows them.
class GridFindTest : public ::testing::Test {
protected:
    void Fill(const QStringList &names)
    {
        RebuildAlbumGrid(window, AlbumViewState{});
        GridOps &grid = window.Grid();
        for (const QString &name : names) {
            const int row = grid.AppendRow();
            grid.SetCellText(row, 0, QString::asprintf("%04d", row));
            grid.SetCellData(row, 0, row - 1);
            grid.SetCellText(row, 1, name);
            grid.SetCellText(row, 2, QStringLiteral("   1"));
        }
    }
    int Selected() const
    {
        const GridOps &grid = const_cast<HeadlessWindow &>(window).Grid();
        const int first = grid.FirstSelectedRow();
        EXPECT_EQ(grid.NextSelectedRow(first), -1) << "one row only";
        return first == grid.RowCount() ? -1 : first;
    }

    HeadlessWindow window;
};

TEST_F(GridFindTest, NextAndPreviousWrapAroundOnce)
{
    Fill({QStringLiteral("red cat"), QStringLiteral("dog"), QStringLiteral("cat"),
          QStringLiteral("bird")});
    GridOps &grid = window.Grid();
    struct Step {
        bool forward;
        int row; // expected selection after the press
    };
    // From nothing selected: next finds the first match from the top, previous the last.
    const Step steps[] = {{true, 1}, {true, 3}, {true, 1}, {false, 3}, {false, 1}, {false, 3}};
    for (const Step &s : steps) {
        EXPECT_EQ(FindNextRow(grid, QStringLiteral("cat"), s.forward, true, false),
                  FindResult::Found);
        EXPECT_EQ(Selected(), s.row);
    }
    grid.ClearSelection();
    EXPECT_EQ(FindNextRow(grid, QStringLiteral("cat"), false, true, false), FindResult::Found);
    EXPECT_EQ(Selected(), 3);

    // One matching row is found again on every press.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(FindNextRow(grid, QStringLiteral("bird"), true, true, false), FindResult::Found);
        EXPECT_EQ(Selected(), 4);
    }
}

TEST_F(GridFindTest, MatchRules)
{
    Fill({QStringLiteral("first abc"), QStringLiteral("0001"), QStringLiteral("xyz")});
    GridOps &grid = window.Grid();
    struct Case {
        const char *keyword;
        bool ignoreCase;
        bool whole;
        int row; // -1: not found
    };
    const Case cases[] = {
        {"0001", true, true, 1},   // the number column of the first row, whole
        {"00", true, false, 1},    // every number column holds it; the first from the top
        {"00", true, true, -1},    // no cell is exactly 00
        {"ABC", true, false, 1},   // case folded
        {"ABC", false, false, -1}, // case kept
        {"xyz", false, true, 3},
        {"   1", false, true, -1}, // trimmed first: "1" is no whole cell
        {"1", false, false, 1},    // the count column counts too
        {"nothing", true, false, -1},
    };
    for (const Case &c : cases) {
        grid.ClearSelection();
        const FindResult result =
            FindNextRow(grid, QString::fromUtf8(c.keyword), true, c.ignoreCase, c.whole);
        EXPECT_EQ(result, c.row < 0 ? FindResult::NotFound : FindResult::Found) << c.keyword;
        EXPECT_EQ(Selected(), c.row) << c.keyword;
    }
}

TEST_F(GridFindTest, EmptyKeywordSelectsNothing)
{
    Fill({QStringLiteral("a"), QStringLiteral("b")});
    GridOps &grid = window.Grid();
    grid.SelectRow(2);
    for (const QString &k : {QString(), QStringLiteral("   ")})
        EXPECT_EQ(FindNextRow(grid, k, true, true, false), FindResult::EmptyKeyword);
    EXPECT_EQ(Selected(), 2);
    EXPECT_FALSE(FindRow(grid, 0, QString(), true, true, false));
}

TEST_F(GridFindTest, ExportBytes)
{
    struct Case {
        QString name;
        QByteArray field; // column 1 as written
    };
    const Case cases[] = {
        {QStringLiteral("a,b"), "a','b"},
        {QStringLiteral("it's"), "its"},
        {QStringLiteral("say \"hi\""), "say \"\"hi\"\""},
        {QStringLiteral("'a,'b'"), "a','b"},
        {QStringLiteral("中文"), QByteArray("\xd6\xd0\xce\xc4")},
        {QStringLiteral("x\u20acy"), QByteArray("x\x80y")},
    };
    for (const Case &c : cases) {
        Fill({c.name});
        const QByteArray expected = "0001," + c.field + ",   1,,,,\r\n";
        EXPECT_EQ(ExportCsvBytes(window.Grid()), expected) << c.name.toStdString();
    }
    Fill({QStringLiteral("one"), QStringLiteral("two")});
    EXPECT_EQ(ExportCsvBytes(window.Grid()),
              QByteArray("0001,one,   1,,,,\r\n0002,two,   1,,,,\r\n"));
    Fill({});
    EXPECT_EQ(ExportCsvBytes(window.Grid()), QByteArray());
}

TEST_F(GridFindTest, ExportOfTheThumbnailViewSkipsItsFirstRow)
{
    AlbumViewState view;
    view.thumbMode = true;
    RebuildAlbumGrid(window, view);
    GridOps &grid = window.Grid();
    grid.AppendRow();
    grid.SetCellText(0, 0, QStringLiteral("1.a"));
    grid.AppendRow();
    grid.SetCellText(1, 0, QStringLiteral("7.g"));
    EXPECT_EQ(ExportCsvBytes(grid), QByteArray("7.g,,,,,,\r\n"));
}

} // namespace
