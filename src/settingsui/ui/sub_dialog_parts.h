#pragma once

// What the small settings dialogs share: named controls and the button row at their foot.

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace orvanta::settingsui {

template <class W>
W *named(W *AWidget, const char *AName)
{
    AWidget->setObjectName(QString::fromLatin1(AName));
    return AWidget;
}

// "OK" (default, accepts) and, with ACancel, "Cancel" (rejects), right-aligned.
inline QHBoxLayout *dialogButtons(QDialog *ADialog, QPushButton **AOk, QPushButton **ACancel = nullptr)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    *AOk = named(new QPushButton(QStringLiteral("OK"), ADialog), "btOK");
    (*AOk)->setDefault(true);
    row->addWidget(*AOk);
    QObject::connect(*AOk, &QPushButton::clicked, ADialog, &QDialog::accept);
    if (ACancel) {
        *ACancel = named(new QPushButton(QStringLiteral("Cancel"), ADialog), "btCancel");
        row->addWidget(*ACancel);
        QObject::connect(*ACancel, &QPushButton::clicked, ADialog, &QDialog::reject);
    }
    return row;
}

} // namespace orvanta::settingsui
