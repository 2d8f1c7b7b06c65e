#pragma once

// The e-mail route of the notifications (the maker's relay or an SMTP server) with a test mail sent from
// the dialog's current values on a worker thread.

#include "core/items/basetype.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;

struct TEmailTestParams {
    TEmailServiceType Service = esTBY;
    QString Host, User, Password, From, ServiceKey, Subject;
    int Port = 25;
    bool UseTLS = false;
};

// Sends one mail; empty on success, else the reason. Installed by the e-mail sending subsystem.
using TTestMailSender = std::function<QString(const QString &AAddress, const QString &ABody, const TEmailTestParams &AParams)>;

class TEmailSettingsFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TEmailSettingsFrm(QWidget *AParent = nullptr);

    QString TestMail;
    // Asks for the test address (the one-line input dialog by default); false when cancelled.
    std::function<bool(QString &AAddress)> AskAddress;

    QRadioButton *rbRelay;
    QWidget *pnRelay;
    QLineEdit *edServiceKey;
    QRadioButton *rbSMTP;
    QWidget *pnSMTP;
    QLineEdit *edHost, *edFrom, *edUser, *edPassword;
    QSpinBox *sePort;
    QCheckBox *chTLS;
    QLineEdit *edSubject;
    QPushButton *btOK, *btTest, *btCancel;

    void FormShow();
    void RouteChange();
    void chTLSClick();
    void btOKClick();
    void btTestClick();
    TEmailTestParams CurrentParams() const;

    static void SetTestMailSender(TTestMailSender ASender);

protected:
    void showEvent(QShowEvent *AEvent) override;
};

void ShowEmailSettings(QWidget *AParent = nullptr);
