/*
 * Helpers shared by the library's small dialogs. ReadFormPos and WriteFormPos keep a dialog's
 * width and height in its own section of the window-position INI file, and AddOkCancel builds
 * their common button row.
 */
#include "library/ui/dialog_support.h"

#include "core/settings/com_datafolder.h"
#include "core/util/ini_file.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>
#include <QWidget>

namespace orvanta::library {

void ReadFormPos(QWidget &AForm, const QString &ASection)
{
    // Does nothing while no position file name is set or the file cannot be loaded; a missing key
    // keeps the form's current size.
    if (WindowPosIniFileName.isEmpty())
        return;
    IniFile ini;
    if (!ini.load(WindowPosIniFileName))
        return;
    AForm.resize(int(ini.readInt64(ASection, QStringLiteral("W"), AForm.width())),
                 int(ini.readInt64(ASection, QStringLiteral("H"), AForm.height())));
}

void WriteFormPos(const QWidget &AForm, const QString &ASection)
{
    if (WindowPosIniFileName.isEmpty())
        return;
    IniFile ini;
    // The existing file is loaded first so the other dialogs' sections are written back with it;
    // if loading fails, nothing is written.
    if (!ini.load(WindowPosIniFileName))
        return;
    ini.writeInt64(ASection, QStringLiteral("W"), AForm.width());
    ini.writeInt64(ASection, QStringLiteral("H"), AForm.height());
    saveFileAtomically(WindowPosIniFileName, ini.toBytes());
}

void AddOkCancel(QDialog &ADialog, QBoxLayout &ALayout, QPushButton *&AOk, QPushButton *&ACancel)
{
    // The row has no parent until ALayout.addLayout takes it over; both buttons are parented to
    // the dialog.
    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    AOk = new QPushButton(QStringLiteral("OK"), &ADialog);
    AOk->setObjectName(QStringLiteral("Button1"));
    AOk->setDefault(true);
    ACancel = new QPushButton(QStringLiteral("Cancel"), &ADialog);
    ACancel->setObjectName(QStringLiteral("Button2"));
    buttons->addWidget(AOk);
    buttons->addWidget(ACancel);
    ALayout.addLayout(buttons);
    // Only Cancel is connected here, so the caller decides what OK does before it accepts.
    QObject::connect(ACancel, &QPushButton::clicked, &ADialog, &QDialog::reject);
}

} // namespace orvanta::library
