#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>

class MemoryGrid;
class ThumbnailList;

// The album grid's cells as a Qt item model: a view of the grid's MemoryGrid that shows the
// rows below the fixed (header) rows as model rows, the fixed row 0 as the horizontal header,
// and only the columns of a width above 0 as model columns (the list view's two zero-width
// columns are no part of the view, nor of what screen readers see). The selection lives in the
// MemoryGrid; selected cells are painted with the grid's highlight colours through the
// background and foreground roles, and CMyGridCtrl mirrors it into the view's selection model
// for assistive technology.
//
// Owned by CMyGridCtrl, which changes the MemoryGrid only on the GUI thread and brackets each
// change with the matching notification below. GUI thread only.
class AlbumGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static inline const QColor kHighlight{199, 227, 227};
    static inline const QColor kHighlightText{0, 0, 0};

    AlbumGridModel(const MemoryGrid &cells, QObject *parent);
    // Where a cell's image index points (Qt::DecorationRole); null shows no pictures. The list
    // must outlive the model.
    void SetThumbnails(const ThumbnailList *thumbs) { thumbs_ = thumbs; }
    const ThumbnailList *Thumbnails() const { return thumbs_; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Grid row of a model row and back.
    int GridRow(int modelRow) const;
    int ModelRow(int gridRow) const;
    // Grid column of a model column and back (-1 for a column not shown).
    int GridColumn(int modelColumn) const;
    int ModelColumn(int gridColumn) const;
    // True when the columns shown differ from those of the grid's current widths; a reset
    // (BeginReset/EndReset) takes the new ones.
    bool ColumnsChanged() const;

    void BeginReset() { beginResetModel(); }
    void EndReset();
    // The grid is about to get one row at its end (grid row `gridRow`).
    void BeginAppend(int gridRow);
    void EndAppend() { endInsertRows(); }
    void CellsChanged(int gridRow, int firstCol, int lastCol);
    void EverythingChanged();

private:
    QList<int> ShownColumns() const;

    const MemoryGrid &cells_;
    const ThumbnailList *thumbs_ = nullptr;
    QList<int> columns_; // grid columns shown, in order
};
