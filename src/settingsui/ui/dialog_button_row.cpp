/*
 * Builds the bottom button row of a settings sub-dialog and returns it for the caller to add to a
 * layout. AOk is always created, while Cancel is created only when ACancel is not null.
 */
#include "settingsui/ui/dialog_button_row.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

QHBoxLayout *settingsDialogButtonRow(QDialog *ADialog, QPushButton *&AOk, QPushButton **ACancel, QWidget *ALeft)
{
    auto *row = new QHBoxLayout;
    if (ALeft)
        row->addWidget(ALeft);
    // The stretch pushes OK and Cancel to the right.
    row->addStretch();
    AOk = new QPushButton(QStringLiteral("OK"), ADialog);
    AOk->setObjectName(QStringLiteral("btnOK"));
    AOk->setDefault(true);
    row->addWidget(AOk);
    QObject::connect(AOk, &QPushButton::clicked, ADialog, &QDialog::accept);
    // Cancel has auto-default off so Enter keeps going to OK.
    if (ACancel) {
        *ACancel = new QPushButton(QStringLiteral("Cancel"), ADialog);
        (*ACancel)->setObjectName(QStringLiteral("btnCancel"));
        (*ACancel)->setAutoDefault(false);
        row->addWidget(*ACancel);
        QObject::connect(*ACancel, &QPushButton::clicked, ADialog, &QDialog::reject);
    }
    return row;
}
