#pragma once

#include <QStyledItemDelegate>

// Paints the album grid's cells: a cell with a picture (the thumbnail view's covers) shows it
// at its full size above the text, centred; other cells as the standard delegate does.
// Owned by the grid widget; GUI thread only.
class ThumbCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
