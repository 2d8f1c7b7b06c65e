/*
 * Shows and stores the notification e-mail settings kept in PlayerIni: either the relay service,
 * reached with an access key, or an SMTP server with host, sender, login, port and TLS. Every show
 * reloads the fields from PlayerIni, OK writes them back, and Cancel leaves PlayerIni untouched.
 * The test button asks for an address, then takes a snapshot of the current field values and of
 * the sender installed through SetTestMailSender. It sends on a detached thread, so the dialog
 * stays responsive and may even close before the result box appears.
 */
#include "broadcast/ui/frm_emailsettings.h"

#include "controls/frm_myinputquery.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/ui/com_translate.h"
#include "core/util/mz_utils_msgbox.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <mutex>
#include <thread>

namespace {

// The sender is shared by the whole process and can be replaced while a test is starting, so every
// read and write of gMailSender goes through this mutex.
std::mutex gMailLock;
TTestMailSender gMailSender;

} // namespace

// Installs the function that test mails go through. An empty function makes tests report that
// sending is not available.
void TEmailSettingsFrm::SetTestMailSender(TTestMailSender ASender)
{
    std::lock_guard<std::mutex> g(gMailLock);
    gMailSender = std::move(ASender);
}

TEmailSettingsFrm::TEmailSettingsFrm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("EmailSettingsFrm"));
    setWindowTitle(QStringLiteral("SMTP settings"));
    // The default prompt edits the address in place and returns false when the user cancels.
    // AskAddress is public and can be replaced.
    AskAddress = [this](QString &AAddress) { return MyInputQuery(QStringLiteral("Test Email"), QStringLiteral("Email:"), AAddress, this); };
    auto *top = new QVBoxLayout(this);
    rbRelay = new QRadioButton(QStringLiteral("Orvanta e-mail service"), this);
    rbRelay->setObjectName(QStringLiteral("rbRelay"));
    top->addWidget(rbRelay);
    pnRelay = new QWidget(this);
    auto *rf = new QFormLayout(pnRelay);
    edServiceKey = new QLineEdit(pnRelay);
    edServiceKey->setObjectName(QStringLiteral("edServiceKey"));
    rf->addRow(QStringLiteral("Access key"), edServiceKey);
    top->addWidget(pnRelay);
    rbSMTP = new QRadioButton(QStringLiteral("Use SMTP server"), this);
    rbSMTP->setObjectName(QStringLiteral("rbSMTP"));
    top->addWidget(rbSMTP);
    pnSMTP = new QWidget(this);
    auto *sf = new QFormLayout(pnSMTP);
    const auto edit = [this, sf](const char *AName, const QString &ALabel) {
        auto *e = new QLineEdit(pnSMTP);
        e->setObjectName(QLatin1String(AName));
        e->setAccessibleName(ALabel);
        sf->addRow(ALabel, e);
        return e;
    };
    edHost = edit("edHost", QStringLiteral("SMTP server"));
    edFrom = edit("edFrom", QStringLiteral("From email"));
    edUser = edit("edUser", QStringLiteral("Username"));
    edPassword = edit("edPassword", QStringLiteral("Password"));
    edPassword->setEchoMode(QLineEdit::Password);
    sePort = new QSpinBox(pnSMTP);
    sePort->setObjectName(QStringLiteral("sePort"));
    sePort->setRange(1, 65535);
    sf->addRow(QStringLiteral("Port"), sePort);
    chTLS = new QCheckBox(QStringLiteral("Use TLS"), pnSMTP);
    chTLS->setObjectName(QStringLiteral("chTLS"));
    sf->addRow(chTLS);
    top->addWidget(pnSMTP);
    auto *subj = new QFormLayout;
    edSubject = new QLineEdit(this);
    edSubject->setObjectName(QStringLiteral("edSubject"));
    subj->addRow(QStringLiteral("Message subject"), edSubject);
    top->addLayout(subj);
    auto *buttons = new QHBoxLayout;
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btTest = new QPushButton(QStringLiteral("Test e-mail"), this);
    btTest->setObjectName(QStringLiteral("btTest"));
    btCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    buttons->addStretch(1);
    buttons->addWidget(btOK);
    buttons->addWidget(btTest);
    buttons->addWidget(btCancel);
    top->addLayout(buttons);
    connect(rbRelay, &QRadioButton::toggled, this, &TEmailSettingsFrm::RouteChange);
    connect(rbSMTP, &QRadioButton::toggled, this, &TEmailSettingsFrm::RouteChange);
    connect(chTLS, &QCheckBox::clicked, this, &TEmailSettingsFrm::chTLSClick);
    connect(btOK, &QPushButton::clicked, this, &TEmailSettingsFrm::btOKClick);
    connect(btTest, &QPushButton::clicked, this, &TEmailSettingsFrm::btTestClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// FormShow runs on every show, so settings changed elsewhere, or edits abandoned with Cancel, are
// reloaded each time.
void TEmailSettingsFrm::showEvent(QShowEvent *AEvent)
{
    FormShow();
    QDialog::showEvent(AEvent);
}

void TEmailSettingsFrm::FormShow()
{
    TranslateCaptions(this, QStringLiteral("Email.Captions"), false);
    ApplyAuxFont(this);
    // Without PlayerIni the fields keep their constructor defaults and the panels are not toggled.
    if (!PlayerIni)
        return;
    const TPlayerIni &i = *PlayerIni;
    (i.EmailService == esSMTP ? rbSMTP : rbRelay)->setChecked(true);
    edHost->setText(i.EmailHost);
    edUser->setText(i.EmailUser);
    edPassword->setText(i.EmailPassword);
    chTLS->setChecked(i.EmailUseTLS);
    sePort->setValue(i.EmailPort);
    edSubject->setText(i.EmailSubject);
    edFrom->setText(i.EmailFrom);
    edServiceKey->setText(i.EmailServiceKey);
    // Called explicitly because checking an already checked radio emits no toggled signal, which
    // would leave the panels' enabled state stale.
    RouteChange();
}

void TEmailSettingsFrm::RouteChange()
{
    const bool relay = rbRelay->isChecked();
    // findChildren is recursive, so every label and field inside a panel switches together. The
    // subject field sits outside both panels and stays enabled.
    for (QWidget *w : pnRelay->findChildren<QWidget *>())
        w->setEnabled(relay);
    for (QWidget *w : pnSMTP->findChildren<QWidget *>())
        w->setEnabled(!relay);
}

void TEmailSettingsFrm::chTLSClick()
{
    // Swaps between ports only while the port still holds the other default. Checking TLS with 25
    // gives 465, and unchecking it with 465 gives 25. A custom port such as 587 is left as it is.
    if (chTLS->isChecked() && sePort->value() == 25)
        sePort->setValue(465);
    else if (!chTLS->isChecked() && sePort->value() == 465)
        sePort->setValue(25);
}

TEmailTestParams TEmailSettingsFrm::CurrentParams() const
{
    TEmailTestParams p;
    // Only rbRelay is tested, so when neither radio is on, the parameters describe SMTP.
    p.Service = rbRelay->isChecked() ? esTBY : esSMTP;
    p.Host = edHost->text();
    p.User = edUser->text();
    p.Password = edPassword->text();
    p.UseTLS = chTLS->isChecked();
    p.Port = sePort->value();
    p.From = edFrom->text();
    p.ServiceKey = edServiceKey->text();
    // Test mails use a fixed subject, not the one typed in edSubject.
    p.Subject = QStringLiteral("Orvanta Test Email");
    return p;
}

void TEmailSettingsFrm::btOKClick()
{
    if (PlayerIni) {
        TPlayerIni &i = *PlayerIni;
        i.EmailService = rbRelay->isChecked() ? esTBY : esSMTP;
        i.EmailHost = edHost->text();
        i.EmailUser = edUser->text();
        i.EmailPassword = edPassword->text();
        i.EmailUseTLS = chTLS->isChecked();
        i.EmailPort = sePort->value();
        i.EmailSubject = edSubject->text();
        i.EmailFrom = edFrom->text();
        i.EmailServiceKey = edServiceKey->text();
    }
    // The dialog closes with accept even when there is no PlayerIni to store into.
    accept();
}

void TEmailSettingsFrm::btTestClick()
{
    // Starts from the last address used in this dialog instance.
    QString address = TestMail;
    if (!AskAddress || !AskAddress(address))
        return;
    TestMail = address;
    // Copied under the lock, so the worker keeps this sender even if another one is installed
    // meanwhile.
    TTestMailSender sender;
    {
        std::lock_guard<std::mutex> g(gMailLock);
        sender = gMailSender;
    }
    // The worker has its own copy of the parameters; its boxes reach the main thread through MyMessageBox.
    std::thread([sender, address, params = CurrentParams()] {
        // An empty result counts as success. Any other text is shown as the error reason, and a
        // missing sender yields its own message.
        const QString e = sender ? sender(address, QStringLiteral("Orvanta notification - test message"), params)
                                 : QStringLiteral("e-mail sending is not available");
        if (e.isEmpty())
            MyMessageBox(QStringLiteral("A test email was sent successfully!"), QStringLiteral("Email test"), orvanta::MB_ICONINFORMATION);
        else
            MyMessageBox(QStringLiteral("Error sending email to \"%1\": %2").arg(address, e), QStringLiteral("Test"), orvanta::MB_ICONERROR);
    }).detach();
}

// Runs the dialog modally on the stack. The result is ignored because OK has already stored the
// values.
void ShowEmailSettings(QWidget *AParent)
{
    TEmailSettingsFrm f(AParent);
    f.exec();
}
