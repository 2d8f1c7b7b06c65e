#pragma once

// The login dialog: a user logs in or another takes over. Opened by "Lock" it cannot be left without a
// successful login; opened by "Switch user..." it can be cancelled, leaving the current user.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class TUACLogin : public QDialog
{
    Q_OBJECT
public:
    explicit TUACLogin(QWidget *AParent = nullptr);

    bool FAllowClose = false;

    QComboBox *cbUser;
    QLineEdit *edPass;
    QPushButton *btnLogin;

    // Fills the user list and selects the current user (or the first one).
    void FormShow();
    void btnLoginClick();

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *AEvent) override;
    void showEvent(QShowEvent *AEvent) override;
};

// AAllowClose False: the dialog has no close button and stays until a login succeeds.
void ShowLoginDialog(bool AAllowClose, QWidget *AParent = nullptr);
