/*
 * Before painting, a cell with a decoration gets the decoration above the text, centred; when the
 * data converts to QImage, the decoration size becomes the image's own size.
 */
#include "ThumbCellDelegate.h"

#include <QImage>

void ThumbCellDelegate::initStyleOption(QStyleOptionViewItem *option,
                                        const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!(option->features & QStyleOptionViewItem::HasDecoration))
        return;
    const QVariant decoration = index.data(Qt::DecorationRole);
    if (decoration.canConvert<QImage>())
        option->decorationSize = decoration.value<QImage>().size();
    option->decorationPosition = QStyleOptionViewItem::Top;
    option->decorationAlignment = Qt::AlignHCenter | Qt::AlignTop;
}
