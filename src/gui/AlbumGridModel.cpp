/*
 * Presents the MemoryGrid as a Qt table model. Model rows are grid rows shifted by the fixed row
 * count, and model columns index columns_, the grid columns that had a width above 0 when EndReset
 * last ran. data and headerData read the grid on every call, so no cell is copied. rowCount
 * follows the grid at once, while the column mapping changes only at a reset. The Begin/End pairs,
 * CellsChanged and EverythingChanged turn grid changes into the model's signals.
 */
#include "AlbumGridModel.h"

#include "images/ThumbnailList.h"
#include "window/MemoryGrid.h"

AlbumGridModel::AlbumGridModel(const MemoryGrid &cells, QObject *parent)
    : QAbstractTableModel(parent), cells_(cells)
{
}

int AlbumGridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // Fixed rows form the header, not model rows: 11 grid rows with 1 fixed row give 10.
    return std::max(cells_.RowCount() - cells_.FixedRowCount(), 0);
}

int AlbumGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QList<int> AlbumGridModel::ShownColumns() const
{
    QList<int> shown;
    for (int col = 0; col < cells_.ColumnCount(); ++col) {
        // A column of width 0 is left out: widths 0, 0, 80, 120 give columns_ {2, 3}.
        if (cells_.ColumnWidth(col) > 0)
            shown.append(col);
    }
    return shown;
}

bool AlbumGridModel::ColumnsChanged() const
{
    return ShownColumns() != columns_;
}

void AlbumGridModel::EndReset()
{
    columns_ = ShownColumns();
    endResetModel();
}

int AlbumGridModel::GridColumn(int modelColumn) const
{
    // The -1 for an unknown column reaches the grid's getters, which answer it with their empty
    // values.
    return modelColumn >= 0 && modelColumn < columns_.size() ? columns_.at(modelColumn) : -1;
}

int AlbumGridModel::ModelColumn(int gridColumn) const
{
    // -1 when the grid column is hidden.
    return static_cast<int>(columns_.indexOf(gridColumn));
}

int AlbumGridModel::GridRow(int modelRow) const
{
    // With one fixed row, model row 0 is grid row 1.
    return modelRow + cells_.FixedRowCount();
}

int AlbumGridModel::ModelRow(int gridRow) const
{
    return gridRow - cells_.FixedRowCount();
}

QVariant AlbumGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = GridRow(index.row());
    const int col = GridColumn(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return cells_.GetCellText(row, col);
    case Qt::DecorationRole: {
        const int image = cells_.GetCellImage(row, col);
        if (image < 0 || !thumbs_)
            return {};
        // A null picture gives no decoration rather than an empty image.
        const QImage picture = thumbs_->At(image);
        return picture.isNull() ? QVariant() : QVariant(picture);
    }
    case Qt::BackgroundRole:
        // The selection is painted through roles because it lives in the MemoryGrid, not in the
        // view's selection model.
        if (cells_.IsCellSelected(row, col))
            return kHighlight;
        return {};
    case Qt::ForegroundRole:
        if (cells_.IsCellSelected(row, col))
            return kHighlightText;
        return {};
    case Qt::TextAlignmentRole:
        // Cells of the thumbnail view: the text centred (below the picture, if any).
        if (!cells_.IsListMode())
            return QVariant::fromValue(Qt::AlignHCenter | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant AlbumGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Header texts come from grid row 0 only when there is a fixed row; the vertical header
    // numbers the rows by grid row.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && cells_.FixedRowCount() > 0)
        return cells_.GetCellText(0, GridColumn(section));
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return GridRow(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void AlbumGridModel::BeginAppend(int gridRow)
{
    const int modelRow = ModelRow(gridRow);
    // Must run before the grid gains the row, so ModelRow uses the current fixed count.
    beginInsertRows(QModelIndex(), modelRow, modelRow);
}

void AlbumGridModel::CellsChanged(int gridRow, int firstGridCol, int lastGridCol)
{
    // The model columns that show grid columns firstGridCol..lastGridCol.
    int firstCol = -1;
    int lastCol = -1;
    // Hidden columns in the range are skipped: with columns_ {2, 3}, the range 0 to 2 gives model
    // columns 0 to 0, and a range of hidden columns only emits nothing.
    for (int col = 0; col < columns_.size(); ++col) {
        if (columns_.at(col) < firstGridCol || columns_.at(col) > lastGridCol)
            continue;
        if (firstCol < 0)
            firstCol = col;
        lastCol = col;
    }
    if (firstCol < 0)
        return;
    const int modelRow = ModelRow(gridRow);
    if (modelRow < 0) {
        // A change in a fixed row updates the horizontal header instead of any cells.
        if (gridRow >= 0 && gridRow < cells_.FixedRowCount())
            Q_EMIT headerDataChanged(Qt::Horizontal, firstCol, lastCol);
        return;
    }
    Q_EMIT dataChanged(index(modelRow, firstCol), index(modelRow, lastCol));
}

void AlbumGridModel::EverythingChanged()
{
    // Signals content only; a change in the set of shown columns needs BeginReset and EndReset
    // instead.
    const int rows = rowCount();
    const int cols = columnCount();
    if (cols > 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, cols - 1);
    if (rows > 0 && cols > 0)
        Q_EMIT dataChanged(index(0, 0), index(rows - 1, cols - 1));
}
