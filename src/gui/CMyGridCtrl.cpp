/*
 * Shows the album grid as a QTableView over the cell store cells_, through AlbumGridModel, whose
 * row and column numbers differ from the grid's and are converted with ModelRow/GridRow and
 * ModelColumn/GridColumn. Every setter wraps its work in Change, so it runs at once on the GUI
 * thread and is handed to the router from any other thread; getters read cells_ directly. After
 * changing cells_, a setter tells the model (a reset, CellsChanged or EverythingChanged),
 * reapplies header sizes where needed, and copies the grid's own selection into Qt's selection
 * model with SyncSelection. Users mark cells only by left clicks and Space.
 */
#include "CMyGridCtrl.h"

#include "AlbumGridModel.h"
#include "GuiCallRouter.h"
#include "ThumbCellDelegate.h"

#include "images/ThumbnailList.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

CMyGridCtrl::CMyGridCtrl(GuiCallRouter &router, QWidget *parent)
    : QTableView(parent), router_(router), model_(new AlbumGridModel(cells_, this))
{
    setModel(model_);
    // The delegate is parented to the grid, so it is destroyed with it.
    setItemDelegate(new ThumbCellDelegate(this));
    // The selection is the grid's own (cells_): the user cannot change Qt's selection model,
    // which only mirrors cells_ so that assistive technology sees what is selected. Qt paints
    // selected cells in the grid's own highlight colours.
    setSelectionMode(QAbstractItemView::NoSelection);
    // The highlight colours are set for the Active and Inactive groups alike, so the selection
    // looks the same whether or not the window has focus.
    QPalette colours = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Highlight, AlbumGridModel::kHighlight);
        colours.setColor(group, QPalette::HighlightedText, AlbumGridModel::kHighlightText);
    }
    setPalette(colours);
    // Tab leaves the grid (arrows move within it); no corner button.
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    setFocusPolicy(Qt::StrongFocus);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setMinimumSectionSize(0);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    ApplyGeometry();
}

bool CMyGridCtrl::Change(std::function<void()> change)
{
    // On the GUI thread the change runs at once and the result is true; otherwise the result is
    // whatever the router's Run reports.
    if (router_.OnGuiThread()) {
        change();
        return true;
    }
    return router_.Run(std::move(change));
}

void CMyGridCtrl::SetThumbnails(const ThumbnailList *thumbs)
{
    model_->SetThumbnails(thumbs);
}

int CMyGridCtrl::LineHeight() const
{
    return fontMetrics().height();
}

void CMyGridCtrl::ApplyGeometry()
{
    // The header is shown only when the grid has fixed rows.
    horizontalHeader()->setVisible(cells_.FixedRowCount() > 0);
    for (int col = 0; col < model_->columnCount(); ++col)
        setColumnWidth(col, cells_.ColumnWidth(model_->GridColumn(col)));
    // The standard row height is one text line plus the margin above and below; for example, a 16
    // px line with a 3 px margin gives 22 px.
    const int standard = LineHeight() + 2 * cells_.DefaultCellMargin();
    verticalHeader()->setDefaultSectionSize(standard);
    const int rows = cells_.RowCount();
    // Only rows whose stored height differs from the standard height get an explicit section size;
    // the others take the default.
    for (int row = cells_.FixedRowCount(); row < rows; ++row) {
        const int height = cells_.RowHeight(row);
        if (height != standard)
            verticalHeader()->resizeSection(model_->ModelRow(row), height);
    }
    SyncSelection(-1);
}

void CMyGridCtrl::SyncSelection(int gridRow)
{
    QItemSelectionModel *selection = selectionModel();
    const int cols = model_->columnCount();
    if (!selection || cols == 0)
        return;
    const int rows = model_->rowCount();
    // A negative gridRow means the whole grid; otherwise only that row's model row is rebuilt, and
    // a row with no place in the model is ignored.
    const int first = gridRow < 0 ? 0 : model_->ModelRow(gridRow);
    const int last = gridRow < 0 ? rows - 1 : first;
    if (first < 0 || last >= rows)
        return;
    // Rows whose every shown cell is selected make one range per run of rows; other rows one
    // range per run of cells.
    QItemSelection wanted;
    int runStart = -1;
    const auto endRun = [&](int row) {
        if (runStart >= 0)
            wanted.select(model_->index(runStart, 0), model_->index(row - 1, cols - 1));
        runStart = -1;
    };
    // With 3 columns, fully selected rows 1 and 2 and only column 2 selected in row 3, the loop
    // yields one range from (1,0) to (2,2) and one cell at (3,2).
    for (int row = first; row <= last; ++row) {
        const int grid = model_->GridRow(row);
        int selected = 0;
        for (int col = 0; col < cols; ++col)
            selected += cells_.IsCellSelected(grid, model_->GridColumn(col)) ? 1 : 0;
        if (selected == cols) {
            if (runStart < 0)
                runStart = row;
            continue;
        }
        endRun(row);
        // The `selected > 0` test skips the cell scan for rows with nothing selected.
        for (int col = 0; col < cols && selected > 0; ++col) {
            if (cells_.IsCellSelected(grid, model_->GridColumn(col)))
                wanted.select(model_->index(row, col), model_->index(row, col));
        }
    }
    endRun(last + 1);
    if (gridRow < 0) {
        // A full rebuild replaces everything Qt had selected.
        selection->select(wanted, QItemSelectionModel::ClearAndSelect);
        return;
    }
    const QItemSelection rowRange(model_->index(first, 0), model_->index(first, cols - 1));
    // A single-row rebuild clears only that row in Qt's selection before adding back its wanted
    // cells, so other rows keep their state.
    selection->select(rowRange, QItemSelectionModel::Deselect);
    selection->select(wanted, QItemSelectionModel::Select);
}

void CMyGridCtrl::SetupGrid(int fixedRows, int rows, int cols, bool listMode)
{
    Change([=, this] {
        // The reset brackets the change to cells_, so attached views never read rows while their
        // count is changing.
        model_->BeginReset();
        cells_.SetupGrid(fixedRows, rows, cols, listMode);
        model_->EndReset();
        ApplyGeometry();
        viewport()->update();
    });
}

void CMyGridCtrl::RemoveAll()
{
    Change([this] {
        model_->BeginReset();
        cells_.RemoveAll();
        model_->EndReset();
        ApplyGeometry();
    });
}

void CMyGridCtrl::SetDefaultCellMargin(int px)
{
    Change([=, this] { cells_.SetDefaultCellMargin(px); });
}

int CMyGridCtrl::DefaultCellMargin() const
{
    return cells_.DefaultCellMargin();
}

int CMyGridCtrl::RowCount() const
{
    return cells_.RowCount();
}

int CMyGridCtrl::ColumnCount() const
{
    return cells_.ColumnCount();
}

int CMyGridCtrl::FixedRowCount() const
{
    return cells_.FixedRowCount();
}

bool CMyGridCtrl::IsListMode() const
{
    return cells_.IsListMode();
}

int CMyGridCtrl::AppendRow()
{
    // The row is added between BeginAppend and EndAppend and gets the default section height
    // before the view is told about it.
    int row = -1;
    if (router_.OnGuiThread()) {
        const int next = cells_.RowCount();
        model_->BeginAppend(next);
        row = cells_.AppendRow();
        cells_.SetRowHeight(row, verticalHeader()->defaultSectionSize());
        model_->EndAppend();
        return row;
    }
    // From another thread the call repeats itself on the GUI thread through the router; if the
    // call yields no value, the result is -1.
    return router_.Call<int>([this] { return AppendRow(); }).value_or(-1);
}

void CMyGridCtrl::SetRowCount(int n)
{
    Change([=, this] {
        model_->BeginReset();
        const int before = cells_.RowCount();
        cells_.SetRowCount(n);
        // Only rows added by growing the count get the default height; existing rows keep their
        // own heights.
        for (int row = before; row < cells_.RowCount(); ++row)
            cells_.SetRowHeight(row, verticalHeader()->defaultSectionSize());
        model_->EndReset();
        ApplyGeometry();
    });
}

QString CMyGridCtrl::GetCellText(int row, int col) const
{
    return cells_.GetCellText(row, col);
}

void CMyGridCtrl::SetCellText(int row, int col, const QString &text)
{
    Change([=, this] {
        cells_.SetCellText(row, col, text);
        model_->CellsChanged(row, col, col);
    });
}

qint32 CMyGridCtrl::GetCellData(int row, int col) const
{
    return cells_.GetCellData(row, col);
}

void CMyGridCtrl::SetCellData(int row, int col, qint32 value)
{
    // Only cells_ changes here: no model notification and no repaint follow.
    Change([=, this] { cells_.SetCellData(row, col, value); });
}

int CMyGridCtrl::GetCellImage(int row, int col) const
{
    return cells_.GetCellImage(row, col);
}

void CMyGridCtrl::SetCellImage(int row, int col, int image)
{
    Change([=, this] {
        cells_.SetCellImage(row, col, image);
        model_->CellsChanged(row, col, col);
    });
}

int CMyGridCtrl::RowHeight(int row) const
{
    return cells_.RowHeight(row);
}

void CMyGridCtrl::SetRowHeight(int row, int px)
{
    Change([=, this] {
        cells_.SetRowHeight(row, px);
        const int modelRow = model_->ModelRow(row);
        // The header is resized to the height cells_ reports after the change, and only when the
        // row has a model row in range.
        if (modelRow >= 0 && modelRow < model_->rowCount())
            verticalHeader()->resizeSection(modelRow, cells_.RowHeight(row));
    });
}

int CMyGridCtrl::ColumnWidth(int col) const
{
    return cells_.ColumnWidth(col);
}

void CMyGridCtrl::SetColumnWidth(int col, int px)
{
    Change([=, this] {
        cells_.SetColumnWidth(col, px);
        // When the model reports that its columns changed, the view is reset and all widths and
        // heights are reapplied; otherwise only the shown column's width is updated.
        if (model_->ColumnsChanged()) {
            model_->BeginReset();
            model_->EndReset();
            ApplyGeometry();
        } else if (const int shown = model_->ModelColumn(col); shown >= 0) {
            setColumnWidth(shown, px);
        }
    });
}

void CMyGridCtrl::FitRowHeights()
{
    Change([this] {
        const int margin = cells_.DefaultCellMargin();
        const int line = LineHeight();
        const int standard = line + 2 * margin;
        verticalHeader()->setDefaultSectionSize(standard);
        const int rows = cells_.RowCount();
        const int cols = cells_.ColumnCount();
        const ThumbnailList *thumbs = model_->Thumbnails();
        for (int row = 0; row < rows; ++row) {
            // Rows with a zero or negative height are left as they are.
            if (cells_.RowHeight(row) <= 0)
                continue;
            int lines = 1;
            int picture = 0; // tallest picture of the row, drawn above its text
            for (int col = 0; col < cols; ++col) {
                lines = std::max(lines,
                                 static_cast<int>(cells_.GetCellText(row, col).count(u'\n')) + 1);
                if (const int image = cells_.GetCellImage(row, col); image >= 0 && thumbs)
                    picture = std::max(picture, thumbs->At(image).height());
            }
            // Each picture sits above the row's text; for example, a 64 px picture, two lines of
            // 16 px and a 3 px margin give 64 + 32 + 6 = 102 px.
            const int height = picture + lines * line + 2 * margin;
            cells_.SetRowHeight(row, height);
            const int modelRow = model_->ModelRow(row);
            if (modelRow >= 0 && verticalHeader()->sectionSize(modelRow) != height)
                verticalHeader()->resizeSection(modelRow, height);
        }
        // This refreshes the scroll bars and headers after the section sizes change.
        updateGeometries();
    });
}

void CMyGridCtrl::Redraw()
{
    Change([this] { viewport()->update(); });
}

void CMyGridCtrl::SelectRow(int row)
{
    Change([=, this] {
        cells_.SelectRow(row);
        model_->EverythingChanged();
        SyncSelection(-1);
        const int modelRow = model_->ModelRow(row);
        if (modelRow >= 0 && modelRow < model_->rowCount()) {
            executeDelayedItemsLayout(); // the scroll range must know the rows appended so far
            updateGeometries();
            // The chosen row is scrolled to the top of the view, where TopVisibleRow reads it
            // back.
            scrollTo(model_->index(modelRow, 0), QAbstractItemView::PositionAtTop);
        }
    });
}

void CMyGridCtrl::SelectAll()
{
    Change([this] {
        cells_.SelectAll();
        model_->EverythingChanged();
        SyncSelection(-1);
    });
}

void CMyGridCtrl::ClearSelection()
{
    Change([this] {
        cells_.ClearSelection();
        model_->EverythingChanged();
        SyncSelection(-1);
    });
}

int CMyGridCtrl::NextSelectedRow(int after) const
{
    return cells_.NextSelectedRow(after);
}

int CMyGridCtrl::FirstSelectedRow() const
{
    return cells_.FirstSelectedRow();
}

bool CMyGridCtrl::IsCellSelected(int row, int col) const
{
    return cells_.IsCellSelected(row, col);
}

void CMyGridCtrl::SetCellSelected(int row, int col, bool selected)
{
    Change([=, this] {
        cells_.SetCellSelected(row, col, selected);
        model_->CellsChanged(row, col, col);
        SyncSelection(row);
    });
}

void CMyGridCtrl::ClickCell(int row, int col)
{
    Change([=, this] {
        // The mode is read before the click: in single-row list mode the click may unmark another
        // row, so everything is refreshed; otherwise only the clicked row is repainted and synced.
        const bool single = cells_.IsListMode() && cells_.IsSingleRowSelection();
        cells_.ClickCell(row, col);
        if (single) {
            model_->EverythingChanged();
            SyncSelection(-1);
        } else {
            model_->CellsChanged(row, 0, std::max(cells_.ColumnCount() - 1, 0));
            SyncSelection(row);
        }
    });
}

void CMyGridCtrl::SetSingleRowSelection(bool on)
{
    Change([=, this] { cells_.SetSingleRowSelection(on); });
}

bool CMyGridCtrl::IsSingleRowSelection() const
{
    return cells_.IsSingleRowSelection();
}

QRect CMyGridCtrl::CellRect(int row, int col) const
{
    const int modelRow = model_->ModelRow(row);
    const int modelCol = model_->ModelColumn(col);
    // Cells with no place in the model give an empty rectangle.
    if (modelRow < 0 || modelRow >= model_->rowCount() || modelCol < 0)
        return {};
    return visualRect(model_->index(modelRow, modelCol));
}

int CMyGridCtrl::TopVisibleRow() const
{
    // This is the model row at the top edge of the viewport, mapped back to a grid row; -1 when no
    // row is shown there.
    const int modelRow = rowAt(0);
    return modelRow < 0 ? -1 : model_->GridRow(modelRow);
}

void CMyGridCtrl::mousePressEvent(QMouseEvent *event)
{
    // Any mouse button gives focus, but only a left press marks a cell. The base handler is not
    // called, so Qt's own press selection never runs.
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) {
        setCurrentIndex(index);
        ClickCell(model_->GridRow(index.row()), model_->GridColumn(index.column()));
    }
}

void CMyGridCtrl::keyPressEvent(QKeyEvent *event)
{
    // The platform's select-all shortcut marks the whole grid instead of going to Qt's selection
    // handling.
    if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        QModelIndex index = currentIndex();
        // When no cell is current, Space starts at the first shown cell and makes it current.
        if (!index.isValid() && model_->rowCount() > 0 && model_->columnCount() > 0) {
            index = model_->index(0, 0);
            setCurrentIndex(index);
        }
        if (index.isValid())
            ClickCell(model_->GridRow(index.row()), model_->GridColumn(index.column()));
        event->accept();
        return;
    }
    // The arrow keys and every other key get the table view's standard handling.
    QTableView::keyPressEvent(event);
}

void CMyGridCtrl::mouseMoveEvent(QMouseEvent *event)
{
    // No drag selection: marking is by clicks only.
    event->accept();
}

void CMyGridCtrl::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click is two clicks: the second toggles back, as the grid control does.
    mousePressEvent(event);
}
