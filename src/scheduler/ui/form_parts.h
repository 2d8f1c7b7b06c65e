#pragma once

// Small pieces the scheduler's dialogs share: controls named as the language files know them, and the
// OK/Cancel row.

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace orvanta::scheduler {

template <typename W>
W *named(W *AWidget, const char *AName)
{
    AWidget->setObjectName(QString::fromLatin1(AName));
    return AWidget;
}

// "OK" (default, accepts) and "Cancel" (rejects) at the right; AOk receives the OK button.
inline QHBoxLayout *okCancelRow(QDialog *ADialog, QPushButton **AOk = nullptr)
{
    auto *l = new QHBoxLayout;
    auto *ok = named(new QPushButton(QStringLiteral("OK")), "btOk");
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    QObject::connect(ok, &QPushButton::clicked, ADialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, ADialog, &QDialog::reject);
    l->addStretch();
    l->addWidget(ok);
    l->addWidget(cancel);
    if (AOk)
        *AOk = ok;
    return l;
}

} // namespace orvanta::scheduler
