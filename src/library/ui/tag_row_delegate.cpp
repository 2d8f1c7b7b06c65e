/*
 * Paints each tag row itself: the background, a highlight band for selection or hover, an optional
 * check box, and the tag name as a chip in the tag's colour with a matching text colour. A
 * selected row also gets a grey frame. sizeHint measures the same padded text, so the chip fits
 * the row.
 */
#include "library/ui/tag_row_delegate.h"

#include "controls/color_ref.h"
#include "core/util/mz_color.h"
#include "library/tags/ov_taglist.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace orvanta::library {

void TTagRowDelegate::paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const
{
    APainter->save();
    const QColor back = AOption.palette.color(QPalette::Base);
    // A luminance below 100 counts as a dark palette, which picks the dark grey highlight instead
    // of a light one.
    const bool dark = GetColorLuminance(TColor(fromQColor(back))) < 100;
    // The band is inset 1 pixel on the left and 2 on the right, so the selection frame sits inside
    // the cell.
    QRect row = AOption.rect.adjusted(1, 0, -2, 0);
    APainter->fillRect(AOption.rect, back);
    if (AOption.state & QStyle::State_Selected)
        APainter->fillRect(row, dark ? QColor(0x2D, 0x2D, 0x2D) : QColor(0xF0, 0xF0, 0xF0));
    else if (AOption.state & QStyle::State_MouseOver)
        APainter->fillRect(row, dark ? QColor(0x2D, 0x2D, 0x2D) : QColor(0xF5, 0xF5, 0xF5));

    int left = row.left() + 2;
    if (AIndex.flags() & Qt::ItemIsUserCheckable) {
        // The check box is a square 4 pixels shorter than the row, and the chip starts 4 pixels
        // after it.
        const int side = row.height() - 4;
        QStyleOptionButton box;
        box.rect = QRect(left, row.top() + 2, side, side);
        box.state = QStyle::State_Enabled
                    | (AIndex.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        QApplication::style()->drawControl(QStyle::CE_CheckBox, &box, APainter);
        left += side + 4;
    }
    // The spaces pad the chip on both sides; sizeHint pads the same way so the widths agree.
    const QString text = QStringLiteral(" %1 ").arg(AIndex.data(Qt::DisplayRole).toString());
    const TColor color = TColor(AIndex.data(kTagColorRole).toUInt());
    const QFontMetrics fm(AOption.font);
    const QRect chip(left, row.top() + 1, fm.horizontalAdvance(text), row.height() - 2);
    APainter->fillRect(chip, toQColor(ColorRef(color)));
    APainter->setFont(AOption.font);
    APainter->setPen(toQColor(ColorRef(GetTrackTagFontColor(color))));
    APainter->drawText(chip, Qt::AlignVCenter | Qt::AlignLeft, text);
    if (AOption.state & QStyle::State_Selected) {
        APainter->setPen(QColor(0x64, 0x64, 0x64));
        APainter->setBrush(Qt::NoBrush);
        APainter->drawRect(row.adjusted(0, 0, -1, -1));
    }
    APainter->restore();
}

QSize TTagRowDelegate::sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const
{
    const QFontMetrics fm(AOption.font);
    const QString text = QStringLiteral(" %1 ").arg(AIndex.data(Qt::DisplayRole).toString());
    // The width adds one font height for the check box plus 8 pixels of margins, and the height is
    // at least 18. Example: text 60 wide with font height 14 gives 82 by 18.
    return {fm.horizontalAdvance(text) + fm.height() + 8, std::max(18, fm.height() + 4)};
}

} // namespace orvanta::library
