/*
 * Keeps an album grid's cells in memory behind one mutex. Each public method locks mutex_ and then
 * works only through ValidCell and the helpers with the Locked suffix, which expect the lock to be
 * held already. A cell carries a text, a data value, an image index and a selected flag. The
 * methods that select skip the rows below fixedRows_, which act as the header. ResizeLocked keeps
 * row heights, column widths, the fixed row count and the focus consistent with the cell table
 * after every size change, and redraws_ and fits_ only count calls.
 */
#include "window/MemoryGrid.h"

#include <algorithm>

namespace {

// Width given to each column that ResizeLocked adds; columns that already exist keep their widths.
constexpr int kDefaultColumnWidth = 64;

} // namespace

// Caller holds mutex_. The row is checked against cells_ and the column against cols_, and a
// negative index on either axis is rejected, so the getters then return their empty values.
bool MemoryGrid::ValidCell(int row, int col) const
{
    return row >= 0 && col >= 0 && row < static_cast<int>(cells_.size()) && col < cols_;
}

// Caller holds mutex_. Negative sizes become 0. If the column count is unchanged, rows that are
// kept keep their cells. If it changes, every row is resized, so existing rows keep their cells up
// to the new count and lose or gain the rest.
void MemoryGrid::ResizeLocked(int rows, int cols)
{
    rows = std::max(rows, 0);
    cols = std::max(cols, 0);
    // Only rows that are new, or all rows when the column count changes: appending a row
    // costs the same however many rows there are.
    const size_t kept = cols == cols_ ? std::min(cells_.size(), static_cast<size_t>(rows)) : 0;
    // Shrinking drops the trailing rows together with their content.
    cells_.resize(static_cast<size_t>(rows));
    for (size_t row = kept; row < cells_.size(); ++row)
        cells_[row].resize(static_cast<size_t>(cols));
    // Only the entries that are added get the defaults: growing from 3 to 5 rows gives rows 3 and
    // 4 kDefaultRowHeight, while rows 0 to 2 keep their heights.
    rowHeights_.resize(static_cast<size_t>(rows), kDefaultRowHeight);
    colWidths_.resize(static_cast<size_t>(cols), kDefaultColumnWidth);
    cols_ = cols;
    // The fixed rows can never outnumber the rows: 2 fixed rows resized to 1 row leaves 1.
    fixedRows_ = std::min(fixedRows_, rows);
    // The focus is dropped only when it lies outside the new size; a focus of -1 never trips this
    // test.
    if (focusRow_ >= rows || focusCol_ >= cols) {
        focusRow_ = -1;
        focusCol_ = -1;
    }
}

// Caller holds mutex_. Flags are cleared in every row, fixed rows included, and the focus goes
// with them.
void MemoryGrid::ClearSelectionLocked()
{
    for (auto &row : cells_)
        for (auto &cell : row)
            cell.selected = false;
    focusRow_ = -1;
    focusCol_ = -1;
}

// Caller holds mutex_ and passes a row in range, since nothing is checked here. A row counts as
// selected as soon as any one of its cells is.
bool MemoryGrid::RowSelectedLocked(int row) const
{
    const auto &cells = cells_[static_cast<size_t>(row)];
    return std::any_of(cells.begin(), cells.end(), [](const Cell &c) { return c.selected; });
}

void MemoryGrid::SetupGrid(int fixedRows, int rows, int cols, bool listMode)
{
    std::lock_guard lock(mutex_);
    // Set before ResizeLocked, so the new value is clamped to the new row count.
    fixedRows_ = std::max(fixedRows, 0);
    ResizeLocked(rows, cols);
    listMode_ = listMode;
    // Rows that are kept keep their texts but lose their selection and the focus.
    ClearSelectionLocked();
    ++redraws_;
}

// Empties the table but keeps margin_, listMode_, singleRow_ and both counters; unlike SetupGrid
// it does not count a redraw.
void MemoryGrid::RemoveAll()
{
    std::lock_guard lock(mutex_);
    fixedRows_ = 0;
    cells_.clear();
    rowHeights_.clear();
    colWidths_.clear();
    cols_ = 0;
    topRow_ = 0;
    ClearSelectionLocked();
}

void MemoryGrid::SetDefaultCellMargin(int px)
{
    std::lock_guard lock(mutex_);
    // FitRowHeights adds this margin above and below the text, so a negative value is clamped to
    // 0.
    margin_ = std::max(px, 0);
}

int MemoryGrid::DefaultCellMargin() const
{
    std::lock_guard lock(mutex_);
    return margin_;
}

int MemoryGrid::RowCount() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(cells_.size());
}

int MemoryGrid::ColumnCount() const
{
    std::lock_guard lock(mutex_);
    return cols_;
}

int MemoryGrid::FixedRowCount() const
{
    std::lock_guard lock(mutex_);
    return fixedRows_;
}

bool MemoryGrid::IsListMode() const
{
    std::lock_guard lock(mutex_);
    return listMode_;
}

// Returns the index of the new row, which is the row count before the call. The column count is
// unchanged, so the existing rows are not touched.
int MemoryGrid::AppendRow()
{
    std::lock_guard lock(mutex_);
    const int row = static_cast<int>(cells_.size());
    ResizeLocked(row + 1, cols_);
    return row;
}

void MemoryGrid::SetRowCount(int n)
{
    std::lock_guard lock(mutex_);
    ResizeLocked(n, cols_);
    // topRow_ is pulled back onto the last row, or onto 0 for an empty grid: topRow_ 7 and n = 5
    // give 4.
    topRow_ = std::min(topRow_, std::max(static_cast<int>(cells_.size()) - 1, 0));
}

QString MemoryGrid::GetCellText(int row, int col) const
{
    std::lock_guard lock(mutex_);
    if (!ValidCell(row, col))
        return {};
    return cells_[static_cast<size_t>(row)][static_cast<size_t>(col)].text;
}

void MemoryGrid::SetCellText(int row, int col, const QString &text)
{
    std::lock_guard lock(mutex_);
    if (ValidCell(row, col))
        cells_[static_cast<size_t>(row)][static_cast<size_t>(col)].text = text;
}

// 0 for a cell outside the grid.
qint32 MemoryGrid::GetCellData(int row, int col) const
{
    std::lock_guard lock(mutex_);
    if (!ValidCell(row, col))
        return 0;
    return cells_[static_cast<size_t>(row)][static_cast<size_t>(col)].data;
}

void MemoryGrid::SetCellData(int row, int col, qint32 value)
{
    std::lock_guard lock(mutex_);
    if (ValidCell(row, col))
        cells_[static_cast<size_t>(row)][static_cast<size_t>(col)].data = value;
}

// -1 for a cell outside the grid, the same value a cell without an image holds for AlbumGridModel.
int MemoryGrid::GetCellImage(int row, int col) const
{
    std::lock_guard lock(mutex_);
    if (!ValidCell(row, col))
        return -1;
    return cells_[static_cast<size_t>(row)][static_cast<size_t>(col)].image;
}

void MemoryGrid::SetCellImage(int row, int col, int image)
{
    std::lock_guard lock(mutex_);
    if (ValidCell(row, col))
        cells_[static_cast<size_t>(row)][static_cast<size_t>(col)].image = image;
}

int MemoryGrid::RowHeight(int row) const
{
    std::lock_guard lock(mutex_);
    // Bounded by rowHeights_, which ResizeLocked keeps as long as cells_.
    if (row < 0 || row >= static_cast<int>(rowHeights_.size()))
        return 0;
    return rowHeights_[static_cast<size_t>(row)];
}

void MemoryGrid::SetRowHeight(int row, int px)
{
    std::lock_guard lock(mutex_);
    if (row >= 0 && row < static_cast<int>(rowHeights_.size()))
        rowHeights_[static_cast<size_t>(row)] = std::max(px, 0);
}

int MemoryGrid::ColumnWidth(int col) const
{
    std::lock_guard lock(mutex_);
    // Bounded by cols_; 0 outside the grid, the same value AlbumGridModel reads as a hidden
    // column.
    if (col < 0 || col >= cols_)
        return 0;
    return colWidths_[static_cast<size_t>(col)];
}

void MemoryGrid::SetColumnWidth(int col, int px)
{
    std::lock_guard lock(mutex_);
    if (col >= 0 && col < cols_)
        colWidths_[static_cast<size_t>(col)] = std::max(px, 0);
}

void MemoryGrid::FitRowHeights()
{
    std::lock_guard lock(mutex_);
    ++fits_;
    for (size_t r = 0; r < cells_.size(); ++r) {
        // Rows with a height of 0 or less are skipped, so a hidden row stays hidden.
        if (rowHeights_[r] <= 0)
            continue;
        int lines = 1;
        for (const Cell &cell : cells_[r])
            lines = std::max(lines, static_cast<int>(cell.text.count(QLatin1Char('\n'))) + 1);
        // The line count is the most newlines in any cell plus one. A cell with two newlines gives
        // 3 lines, so with margin 4 the height becomes 3 * kLineHeight + 8.
        rowHeights_[r] = lines * kLineHeight + 2 * margin_;
    }
}

void MemoryGrid::Redraw()
{
    std::lock_guard lock(mutex_);
    ++redraws_;
}

void MemoryGrid::SelectRow(int row)
{
    std::lock_guard lock(mutex_);
    // Cleared first, so a fixed or out-of-range row leaves nothing selected and no focus.
    ClearSelectionLocked();
    if (row < fixedRows_ || row >= static_cast<int>(cells_.size()))
        return;
    for (auto &cell : cells_[static_cast<size_t>(row)])
        cell.selected = true;
    topRow_ = row;
}

void MemoryGrid::SelectAll()
{
    std::lock_guard lock(mutex_);
    // Adds to any selection already there and leaves the focus and topRow_ unchanged.
    for (size_t r = static_cast<size_t>(fixedRows_); r < cells_.size(); ++r)
        for (auto &cell : cells_[r])
            cell.selected = true;
}

void MemoryGrid::ClearSelection()
{
    std::lock_guard lock(mutex_);
    ClearSelectionLocked();
}

int MemoryGrid::NextSelectedRow(int after) const
{
    std::lock_guard lock(mutex_);
    const int rows = static_cast<int>(cells_.size());
    // `after` + 1 computed without overflow for after == INT_MAX.
    const int start = after < fixedRows_ ? fixedRows_ : (after >= rows ? rows : after + 1);
    for (int r = start; r < rows; ++r)
        if (RowSelectedLocked(r))
            return r;
    return -1;
}

int MemoryGrid::FirstSelectedRow() const
{
    std::lock_guard lock(mutex_);
    const int rows = static_cast<int>(cells_.size());
    // Unlike NextSelectedRow, this scans fixed rows too and answers the row count rather than -1
    // when nothing is selected.
    for (int r = 0; r < rows; ++r)
        if (RowSelectedLocked(r))
            return r;
    return rows;
}

bool MemoryGrid::IsCellSelected(int row, int col) const
{
    std::lock_guard lock(mutex_);
    return ValidCell(row, col) &&
           cells_[static_cast<size_t>(row)][static_cast<size_t>(col)].selected;
}

void MemoryGrid::SetCellSelected(int row, int col, bool selected)
{
    std::lock_guard lock(mutex_);
    // Fixed rows cannot be selected here, though IsCellSelected still reads them.
    if (ValidCell(row, col) && row >= fixedRows_)
        cells_[static_cast<size_t>(row)][static_cast<size_t>(col)].selected = selected;
}

void MemoryGrid::ClickCell(int row, int col)
{
    std::lock_guard lock(mutex_);
    // Clicks on a fixed row or outside the grid change nothing, not even the focus.
    if (!ValidCell(row, col) || row < fixedRows_)
        return;
    auto &cells = cells_[static_cast<size_t>(row)];
    if (listMode_ && singleRow_) {
        ClearSelectionLocked();
        for (auto &cell : cells)
            cell.selected = true;
    } else if (listMode_) {
        // Ctrl-click in a list: the clicked cell's state decides for the whole row.
        const bool select = !cells[static_cast<size_t>(col)].selected;
        for (auto &cell : cells)
            cell.selected = select;
    } else {
        auto &cell = cells[static_cast<size_t>(col)];
        cell.selected = !cell.selected;
    }
    // The focus follows the click even when the click deselected the cell.
    focusRow_ = row;
    focusCol_ = col;
}

void MemoryGrid::SetSingleRowSelection(bool on)
{
    std::lock_guard lock(mutex_);
    singleRow_ = on;
}

bool MemoryGrid::IsSingleRowSelection() const
{
    std::lock_guard lock(mutex_);
    return singleRow_;
}

int MemoryGrid::TopRow() const
{
    std::lock_guard lock(mutex_);
    return topRow_;
}

int MemoryGrid::FocusRow() const
{
    std::lock_guard lock(mutex_);
    return focusRow_;
}

int MemoryGrid::RedrawCount() const
{
    std::lock_guard lock(mutex_);
    return redraws_;
}

int MemoryGrid::FitHeightCount() const
{
    std::lock_guard lock(mutex_);
    return fits_;
}
