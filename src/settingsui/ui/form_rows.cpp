/*
 * Helpers that act on the QFormLayout row holding a given control. FormRow searches every form
 * layout under the control's parent widget. It looks at the control as a direct row widget, or
 * inside a layout placed in a field or spanning cell. AppendToField, InsertRowAfter and
 * SetRowVisible use that row, and each does nothing when no row is found.
 */
#include "settingsui/ui/form_rows.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QString>
#include <QWidget>

QFormLayout *FormRow(QWidget *AControl, int &ARow)
{
    // ARow stays -1 whenever nullptr is returned.
    ARow = -1;
    if (!AControl || !AControl->parentWidget())
        return nullptr;
    for (QFormLayout *form : AControl->parentWidget()->findChildren<QFormLayout *>()) {
        QFormLayout::ItemRole role;
        form->getWidgetPosition(AControl, &ARow, &role);
        if (ARow >= 0)
            return form;
        // Not a direct row widget: the nested layouts of field and spanning cells are searched,
        // one level deep.
        for (int r = 0; r < form->rowCount(); ++r)
            for (QFormLayout::ItemRole at : {QFormLayout::FieldRole, QFormLayout::SpanningRole}) {
                QLayoutItem *field = form->itemAt(r, at);
                if (field && field->layout() && field->layout()->indexOf(AControl) >= 0) {
                    ARow = r;
                    return form;
                }
            }
    }
    return nullptr;
}

void AppendToField(QWidget *AControl, QWidget *AExtra)
{
    int row = -1;
    QFormLayout *form = FormRow(AControl, row);
    if (!form)
        return;
    QFormLayout::ItemRole role = QFormLayout::FieldRole;
    QLayoutItem *field = form->itemAt(row, role);
    if (!field) {
        role = QFormLayout::SpanningRole;
        field = form->itemAt(row, role);
    }
    if (!field)
        return;
    // A field that already holds a layout gets the extra only when that layout is an QHBoxLayout;
    // any other layout is left as it is.
    if (QLayout *inner = field->layout()) {
        // Already a row of its own: the extra goes at its end.
        if (auto *row = qobject_cast<QHBoxLayout *>(inner))
            row->addWidget(AExtra);
        return;
    }
    // A lone widget in the field is replaced by an QHBoxLayout holding the control and the extra;
    // deleting the removed layout item leaves the control itself alive.
    auto *h = new QHBoxLayout;
    form->removeItem(field);
    delete field;
    // A button such as a checkbox keeps its natural width with a stretch after the extra; any
    // other control takes the free width.
    const bool keepWidth = qobject_cast<QAbstractButton *>(AControl) != nullptr;
    h->addWidget(AControl, keepWidth ? 0 : 1);
    h->addWidget(AExtra, 0, Qt::AlignTop);
    if (keepWidth)
        h->addStretch(1);
    form->setLayout(row, role, h);
}

void InsertRowAfter(QWidget *AControl, const QString &ALabel, QWidget *AWidget)
{
    int row = -1;
    if (QFormLayout *form = FormRow(AControl, row))
        form->insertRow(row + 1, ALabel, AWidget);
}

void SetRowVisible(QWidget *AControl, bool AVisible)
{
    int row = -1;
    if (QFormLayout *form = FormRow(AControl, row))
        form->setRowVisible(row, AVisible);
}
