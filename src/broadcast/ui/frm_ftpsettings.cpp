/*
 * Edits the FTP connection settings held in PlayerIni (server, port, login, directory, passive
 * mode, TLS). FormShow loads them into the fields each time the dialog is shown, and btOKClick
 * writes them back before accepting. When PlayerIni is null the fields keep their constructor
 * defaults and OK closes without storing anything. ShowFTPSettings runs the dialog modally on the
 * stack.
 */
#include "broadcast/ui/frm_ftpsettings.h"

#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/ui/com_translate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFTPSettingsFrm::TFTPSettingsFrm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("FTPSettingsFrm"));
    setWindowTitle(QStringLiteral("FTP Settings"));
    auto *top = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    const auto edit = [this, form](const char *AName, const QString &ALabel, const QString &AText = QString()) {
        auto *e = new QLineEdit(AText, this);
        e->setObjectName(QLatin1String(AName));
        e->setAccessibleName(ALabel);
        form->addRow(ALabel, e);
        return e;
    };
    edServer = edit("edServer", QStringLiteral("Server"));
    edPort = edit("edPort", QStringLiteral("Port"), QStringLiteral("21"));
    edUser = edit("edUser", QStringLiteral("User"));
    edPassword = edit("edPassword", QStringLiteral("Password"));
    edPassword->setEchoMode(QLineEdit::Password);
    edDir = edit("edDir", QStringLiteral("Directory"), QStringLiteral("/"));
    chPasv = new QCheckBox(QStringLiteral("Passive Mode"), this);
    chPasv->setObjectName(QStringLiteral("chPasv"));
    form->addRow(chPasv);
    cbTLS = new QComboBox(this);
    cbTLS->setObjectName(QStringLiteral("cbTLS"));
    cbTLS->addItems({QStringLiteral("No TLS"), QStringLiteral("Explicit TLS")});
    form->addRow(QStringLiteral("TLS"), cbTLS);
    top->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    top->addLayout(buttons);
    connect(btOK, &QPushButton::clicked, this, &TFTPSettingsFrm::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFTPSettingsFrm::showEvent(QShowEvent *AEvent)
{
    // Runs on every show, so the fields are reloaded from the settings each time the dialog opens.
    FormShow();
    QDialog::showEvent(AEvent);
}

void TFTPSettingsFrm::FormShow()
{
    TranslateCaptions(this, QStringLiteral("Settings.Captions"), false);
    ApplyAuxFont(this);
    if (!PlayerIni)
        return;
    edServer->setText(PlayerIni->sFTPServer);
    edUser->setText(PlayerIni->sFTPUser);
    edPassword->setText(PlayerIni->sFTPPassword);
    edPort->setText(QString::number(PlayerIni->iFTPPort));
    chPasv->setChecked(PlayerIni->bFTPPasv);
    edDir->setText(PlayerIni->sFTPDir);
    // Clamped because the combo box has only the two entries at indices 0 and 1. A stored value of
    // 5 selects index 1.
    cbTLS->setCurrentIndex(std::clamp(PlayerIni->FTPUseTLS, 0, 1));
}

void TFTPSettingsFrm::btOKClick()
{
    if (PlayerIni) {
        bool ok = false;
        const int port = edPort->text().trimmed().toInt(&ok);
        PlayerIni->sFTPServer = edServer->text();
        PlayerIni->sFTPUser = edUser->text();
        // Port text that is not a number falls back to 21: "abc" stores 21, while " 2121 " stores
        // 2121.
        PlayerIni->iFTPPort = ok ? port : 21;
        PlayerIni->sFTPPassword = edPassword->text();
        PlayerIni->bFTPPasv = chPasv->isChecked();
        PlayerIni->sFTPDir = edDir->text();
        PlayerIni->FTPUseTLS = cbTLS->currentIndex();
    }
    accept();
}

void ShowFTPSettings(QWidget *AParent)
{
    TFTPSettingsFrm f(AParent);
    f.exec();
}
