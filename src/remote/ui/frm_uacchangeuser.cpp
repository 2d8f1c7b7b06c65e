/*
 * A modal login dialog that lists the users and logs one in with the typed password. When
 * FAllowClose is false, reject and closeEvent both swallow the attempt, so only a successful login
 * leaves. FormShow refills the list on every show.
 */
#include "remote/ui/frm_uacchangeuser.h"

#include "core/ui/com_translate.h"
#include "core/util/mz_utils_msgbox.h"
#include "services/remote/uac.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TUACLogin::TUACLogin(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("UACLogin"));
    setWindowTitle(QStringLiteral("Log In"));
    auto *layout = new QVBoxLayout(this);
    auto *lUser = new QLabel(QStringLiteral("User"), this);
    lUser->setObjectName(QStringLiteral("Label1"));
    cbUser = new QComboBox(this);
    cbUser->setObjectName(QStringLiteral("cbUser"));
    cbUser->setEditable(false);
    auto *lPass = new QLabel(QStringLiteral("Password"), this);
    lPass->setObjectName(QStringLiteral("Label2"));
    edPass = new QLineEdit(this);
    edPass->setObjectName(QStringLiteral("edPass"));
    edPass->setEchoMode(QLineEdit::Password);
    btnLogin = new QPushButton(QStringLiteral("Login"), this);
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    btnLogin->setDefault(true);
    btnLogin->setAutoDefault(true);
    lUser->setBuddy(cbUser);
    lPass->setBuddy(edPass);
    for (QWidget *w : {static_cast<QWidget *>(lUser), static_cast<QWidget *>(cbUser), static_cast<QWidget *>(lPass),
                       static_cast<QWidget *>(edPass), static_cast<QWidget *>(btnLogin)})
        layout->addWidget(w);
    // The dialog keeps the size its widgets need and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(btnLogin, &QPushButton::clicked, this, &TUACLogin::btnLoginClick);
}

void TUACLogin::showEvent(QShowEvent *AEvent)
{
    FormShow();
    QDialog::showEvent(AEvent);
}

void TUACLogin::FormShow()
{
    TranslateCaptions(this, QStringLiteral("UACLogin"), false);
    ApplyAuxFont(this);
    cbUser->clear();
    TUACUsers *users = UAC::Users();
    for (int i = 0; i < users->Count(); ++i)
        cbUser->addItem(users->Items(i)->Username);
    if (const TUACUser *current = UAC::CurrentUser())
        cbUser->setCurrentIndex(current->Index() < cbUser->count() ? current->Index() : -1);
    else
        cbUser->setCurrentIndex(cbUser->count() > 0 ? 0 : -1);
    edPass->setFocus();
}

void TUACLogin::btnLoginClick()
{
    if (UAC::Login(cbUser->currentText(), edPass->text())) {
        // Set before accepting, so a later reject or close is let through.
        FAllowClose = true;
        accept();
        return;
    }
    // On failure the password is cleared and focused for another try, and the dialog stays open.
    MyMessageBox(QStringLiteral("Password is incorrect."), QStringLiteral("UAC"), orvanta::MB_OK | orvanta::MB_ICONERROR);
    edPass->clear();
    edPass->setFocus();
}

void TUACLogin::reject()
{
    // Escape ends up here; without FAllowClose the call is swallowed and the dialog stays open.
    if (FAllowClose)
        QDialog::reject();
}

void TUACLogin::closeEvent(QCloseEvent *AEvent)
{
    if (FAllowClose)
        QDialog::closeEvent(AEvent);
    else
        AEvent->ignore();
}

void ShowLoginDialog(bool AAllowClose, QWidget *AParent)
{
    TUACLogin dlg(AParent);
    dlg.FAllowClose = AAllowClose;
    // The close button and system menu are removed, so the user is not offered a way out that
    // closeEvent would refuse.
    if (!AAllowClose)
        dlg.setWindowFlags((dlg.windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
                           & ~(Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint));
    // exec blocks until a login succeeds or, when allowed, the dialog is cancelled.
    dlg.exec();
}
