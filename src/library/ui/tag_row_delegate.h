#pragma once

// Draws a row of the tag dialogs' lists as a chip in the tag's colour (item data Qt::UserRole, BGR), with
// the selection and hover highlights chosen for the list's background and, for checkable rows, a check box.

#include <QStyledItemDelegate>


namespace orvanta::library {

inline constexpr int kTagColorRole = Qt::UserRole;

class TTagRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override;
};

} // namespace orvanta::library
