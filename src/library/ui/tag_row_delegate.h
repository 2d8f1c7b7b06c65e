#pragma once

// Draws a row of the tag dialogs' lists as a chip in the tag's colour (item data Qt::UserRole, BGR), with
// the selection and hover highlights chosen for the list's background and, for checkable rows, a check box.
// Also keeps the dialogs' sizes in "windowpos.ini".

#include <QStyledItemDelegate>

class QWidget;

namespace orvanta::library {

inline constexpr int kTagColorRole = Qt::UserRole;

class TTagRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override;
};

// Width "W" and height "H" of ASection in the form-position file; nothing while its name is not set.
void ReadFormPos(QWidget &AForm, const QString &ASection);
void WriteFormPos(const QWidget &AForm, const QString &ASection);

} // namespace orvanta::library
