/*
 * Walks the user through choosing a server kind and its few parameters on a stack of pages, then
 * writes a server text and a password text into the linked encoder editor's fields and accepts.
 * FormShow parses the editor's current texts back into the pages, so reopening the wizard starts
 * from the existing setting. Button2Click checks the current page and either moves on or builds
 * the two texts, and Button1Click steps back. The hosted-service page runs an account lookup on a
 * TCloudThread, and until CloudDone runs the pages and buttons are disabled and CanClose refuses
 * to close. When Ref_E is null nothing is written, but the dialog still accepts.
 */
#include "broadcast/ui/frm_encoderwizard.h"

#include "broadcast/ui/form_rows.h"
#include "broadcast/ui/frm_encoderedit.h"
#include "broadcast/wizard/cloud_lookup.h"
#include "controls/mz_accessible_controls.h"
#include "controls/mz_url_label.h"
#include "core/items/ov_serverforms.h"
#include "core/ui/com_translate.h"
#include "core/util/mz_utils_msgbox.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Values stored in FType by Button2Click. They are a different numbering from the server kinds
// that FormShow switches on.
enum { wtShoutcast1 = 1, wtShoutcast2 = 2, wtIcecast = 3, wtWMA = 4, wtInternal = 5 };

// Hides the group separator so a port such as 65535 shows as plain digits.
QSpinBox *Spin(int AMin, int AMax, int AValue, const char *AName)
{
    auto *s = new QSpinBox;
    s->setObjectName(QLatin1String(AName));
    s->setRange(AMin, AMax);
    s->setValue(AValue);
    s->setGroupSeparatorShown(false);
    return s;
}

TMzEdit *Edit(QFormLayout *AForm, const QString &ALabel, const char *AName, bool AMasked = false)
{
    return AddLabelledEdit(AForm, ALabel, AName, AMasked);
}

// Leading and trailing blanks are ignored, so " 8000 " gives 8000. Empty or non-numeric text gives
// ADefault.
int NumberOr(const QString &AText, int ADefault)
{
    bool ok = false;
    const int v = AText.trimmed().toInt(&ok);
    return ok ? v : ADefault;
}

} // namespace

TEncoderWizardFrm::TEncoderWizardFrm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("EncoderWizardFrm"));
    setWindowTitle(QStringLiteral("Connection"));
    auto *top = new QVBoxLayout(this);
    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    top->addWidget(PageControl1);

    // Pages are added in a fixed order that ShowPage, Button1Click and Button2Click rely on: 0
    // server kind, 1 address page shared by both SHOUTcast kinds and Icecast, 2 built-in server, 3
    // push or pull choice, 4 push details, 5 pull details, 6 hosted-service login.
    auto *p0 = new QWidget;
    auto *v0 = new QVBoxLayout(p0);
    v0->addWidget(new QLabel(QStringLiteral("Choose server type:")));
    auto radio = [&](const QString &AText, const char *AName) {
        auto *r = new QRadioButton(AText);
        r->setObjectName(QLatin1String(AName));
        v0->addWidget(r);
        // Next starts disabled and is enabled by the first click on any server-kind radio.
        connect(r, &QRadioButton::clicked, this, [this] { Button2->setEnabled(true); });
        return r;
    };
    rbShoutcast1 = radio(QStringLiteral("SHOUTcast v1"), "rbShoutcast1");
    rbShoutcast2 = radio(QStringLiteral("SHOUTcast v2"), "rbShoutcast2");
    rbIcecast = radio(QStringLiteral("Icecast"), "rbIcecast");
    rbWMA = radio(QStringLiteral("Windows Media Server"), "rbWMA");
    rbInternal = radio(QStringLiteral("Start built-in server "), "rbInternal");
    rbCloud = radio(QStringLiteral("Orvanta Cloud"), "rbCloud");
    v0->addStretch();
    PageControl1->addWidget(p0);

    auto *p1 = new QWidget;
    auto *f1 = new QFormLayout(p1);
    edAddress = Edit(f1, QStringLiteral("Server address"), "edAddress");
    udPort = Spin(1, 65535, 8000, "udPort");
    f1->addRow(QStringLiteral("Port"), udPort);
    edUser = Edit(f1, QStringLiteral("Username (optional)"), "edUser");
    edPassword = Edit(f1, QStringLiteral("Password"), "edPassword", true);
    edSid = new TMzEdit;
    edSid->setObjectName(QStringLiteral("edSid"));
    lbSid = new QLabel(QStringLiteral("Stream ID (SID)"));
    edSid->setAssociateLabel(lbSid);
    // lbSid is relabelled and shown or hidden by Button2Click depending on the chosen kind, so the
    // pair is reached through the fields and not through the form row.
    f1->addRow(lbSid, edSid);
    PageControl1->addWidget(p1);

    auto *p2 = new QWidget;
    auto *f2 = new QFormLayout(p2);
    udIntPort = Spin(1, 65535, 8000, "udIntPort");
    f2->addRow(QStringLiteral("Port:"), udIntPort);
    udMaxListeners = Spin(0, 1000, 50, "udMaxListeners");
    f2->addRow(QStringLiteral("Max listeners"), udMaxListeners);
    rbAnyClient = new QRadioButton(QStringLiteral("Any client"));
    rbAnyClient->setObjectName(QStringLiteral("rbAnyClient"));
    rbAnyClient->setChecked(true);
    rbLocalOnly = new QRadioButton(QStringLiteral("Local only"));
    rbLocalOnly->setObjectName(QStringLiteral("rbLocalOnly"));
    auto *accept = new QWidget;
    auto *av = new QVBoxLayout(accept);
    av->addWidget(new QLabel(QStringLiteral("Accept connections from")));
    av->addWidget(rbAnyClient);
    av->addWidget(rbLocalOnly);
    accept->setVisible(false);
    f2->addRow(accept);
    PageControl1->addWidget(p2);

    auto *p3 = new QWidget;
    auto *v3 = new QVBoxLayout(p3);
    v3->addWidget(new QLabel(QStringLiteral("Select distribution method:")));
    rbPush = new QRadioButton(QStringLiteral("PUSH"));
    rbPush->setObjectName(QStringLiteral("rbPush"));
    rbPush->setChecked(true);
    rbPull = new QRadioButton(QStringLiteral("PULL"));
    rbPull->setObjectName(QStringLiteral("rbPull"));
    v3->addWidget(rbPush);
    v3->addWidget(rbPull);
    v3->addStretch();
    PageControl1->addWidget(p3);

    auto *p4 = new QWidget;
    auto *f4 = new QFormLayout(p4);
    edWmaServer = Edit(f4, QStringLiteral("Media server address and, optionally, port"), "edWmaServer");
    f4->addRow(new QLabel(QStringLiteral("Example: mediaserver.example.com:8080")));
    edWmaUser = Edit(f4, QStringLiteral("Username (optional)"), "edWmaUser");
    edWmaPassword = Edit(f4, QStringLiteral("Password"), "edWmaPassword", true);
    edWmaPoint = Edit(f4, QStringLiteral("Publishing point"), "edWmaPoint");
    PageControl1->addWidget(p4);

    auto *p5 = new QWidget;
    auto *f5 = new QFormLayout(p5);
    udWmaPort = Spin(1, 65535, 80, "udWmaPort");
    f5->addRow(QStringLiteral("Select port:"), udWmaPort);
    udWmaClients = Spin(1, 50, 1, "udWmaClients");
    f5->addRow(QStringLiteral("Maximum listeners (1-50):"), udWmaClients);
    PageControl1->addWidget(p5);

    auto *p6 = new QWidget;
    auto *f6 = new QFormLayout(p6);
    f6->addRow(new QLabel(QStringLiteral("Please enter your Orvanta Cloud login details")));
    edCloudUser = Edit(f6, QStringLiteral("Username"), "edCloudUser");
    edCloudPassword = Edit(f6, QStringLiteral("Password"), "edCloudPassword", true);
    lbCloudLink = new TMzURLLabel;
    lbCloudLink->setObjectName(QStringLiteral("lbCloudLink"));
    lbCloudLink->setText(QStringLiteral("Orvanta Cloud"));
    lbCloudLink->setURL(orvanta::cloud::CloudConfig().WebPage);
    lbActivity = new QLabel;
    lbActivity->setObjectName(QStringLiteral("lbActivity"));
    f6->addRow(lbCloudLink, lbActivity);
    PageControl1->addWidget(p6);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    Button1 = new QPushButton(QStringLiteral("< Prev"));
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setEnabled(false);
    Button2 = new QPushButton(QStringLiteral("Next >"));
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setDefault(true);
    Button2->setEnabled(false);
    Button3 = new QPushButton(QStringLiteral("Cancel"));
    Button3->setObjectName(QStringLiteral("Button3"));
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    top->addLayout(buttons);
    // Hidden labels carry the translated captions the Next button switches between.
    for (auto [name, text] : {std::pair{"lbFinish", "Finish"}, std::pair{"lbNext", "Next >"}}) {
        auto *l = new QLabel(QLatin1String(text), this);
        l->setObjectName(QLatin1String(name));
        l->setVisible(false);
    }
    connect(Button1, &QPushButton::clicked, this, &TEncoderWizardFrm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TEncoderWizardFrm::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TEncoderWizardFrm::reject);
}

// Disconnecting first stops CloudDone from running on a dialog that is being destroyed. The wait
// blocks until a running lookup ends.
TEncoderWizardFrm::~TEncoderWizardFrm()
{
    if (FThread) {
        FThread->disconnect(this);
        FThread->wait();
    }
}

void TEncoderWizardFrm::showEvent(QShowEvent *AEvent)
{
    if (!FShown)
        FormShow();
    QDialog::showEvent(AEvent);
}

void TEncoderWizardFrm::FormShow()
{
    // Guarded because both showEvent and the opener may call it, and a second run would overwrite
    // what the user has changed.
    if (FShown)
        return;
    FShown = true;
    if (!LangFilePath.isEmpty())
        TranslateProperty(this, LangFilePath, QStringLiteral("EncoderWizard"), QStringLiteral("Caption"), false);
    // The captions are read only after translation, so ShowPage switches between the translated
    // Next and Finish texts.
    FNextCaption = Button2->text();
    FFinishCaption = findChild<QLabel *>(QStringLiteral("lbFinish"))->text();
    findChild<QLabel *>(QStringLiteral("lbNext"))->setText(FNextCaption);
    ShowPage(0, false);
    if (!Ref_E)
        return;
    const QString server = Ref_E->ed_server->text();
    const QString password = Ref_E->ed_Password->text();
    // Server texts starting with "[I" are the built-in server form that page 2 writes. Every other
    // text is classified by GetServerType, and the switch below handles kinds 0, 1, 2, 4 and 5.
    const int kind = server.startsWith(QLatin1String("[I")) ? 4 : GetServerType(server);
    // The password splits at its first colon: "dj:pw" gives user "dj" and password "pw", and text
    // with no colon is all password.
    const int pc = password.indexOf(QLatin1Char(':'));
    const QString user = pc < 0 ? QString() : password.left(pc);
    const QString pass = pc < 0 ? password : password.mid(pc + 1);
    const int sc = server.indexOf(QLatin1Char(':'));
    const QString address = sc < 0 ? server : server.left(sc);
    // Whatever follows the first colon is cut at the first '/' or ','. "host:8000/live" gives
    // address "host" and port text "8000", so the port survives a mount point or SID suffix.
    QString rest = sc < 0 ? QString() : server.mid(sc + 1);
    for (const QChar sep : {QLatin1Char('/'), QLatin1Char(',')}) {
        if (rest.contains(sep)) {
            rest = rest.left(rest.indexOf(sep));
            break;
        }
    }
    auto fillPage1 = [&] {
        edAddress->setText(address);
        udPort->setValue(NumberOr(rest, 8000));
        edUser->setText(user);
        edPassword->setText(pass);
    };
    switch (kind) {
    case 0:
        rbShoutcast1->setChecked(true);
        fillPage1();
        break;
    case 1: {
        rbIcecast->setChecked(true);
        fillPage1();
        const int slash = server.indexOf(QLatin1Char('/'));
        // With "host:8000/live" the slash is found and the field gets "/live". Without a slash,
        // the text after the first ',' is used.
        edSid->setText(QLatin1Char('/') + server.mid(slash >= 0 ? slash + 1 : server.indexOf(QLatin1Char(',')) + 1));
        break;
    }
    case 2: {
        rbShoutcast2->setChecked(true);
        fillPage1();
        int sep = server.indexOf(QLatin1Char('/'));
        if (sep < 0)
            sep = server.indexOf(QLatin1Char(','));
        // "host:8000,1" gives SID "1". This is the inverse of the ',' that Button2Click appends
        // for SHOUTcast v2.
        edSid->setText(server.mid(sep + 1));
        break;
    }
    case 4: {
        // For "[IL]:8000:50" the parts are "[IL]", "8000" and "50". A missing third part leaves
        // max listeners at 0, matching Button2Click, which omits it when it is 0.
        const QStringList parts = server.split(QLatin1Char(':'));
        udIntPort->setValue(NumberOr(parts.value(1), 8000));
        udMaxListeners->setValue(NumberOr(parts.value(2), 0));
        rbInternal->setChecked(true);
        break;
    }
    case 5:
        rbWMA->setChecked(true);
        if (server.contains(QLatin1Char('/'))) {
            // Skips the four characters of "WMA=" that the push form begins with.
            // "WMA=ms.example.com:8080/pt" splits at the last '/' into the server
            // "ms.example.com:8080" and the point "pt".
            const QString url = server.mid(4);
            const int last = url.lastIndexOf(QLatin1Char('/'));
            edWmaServer->setText(url.left(last));
            edWmaPoint->setText(url.mid(last + 1));
            edWmaUser->setText(user);
            edWmaPassword->setText(pass);
        } else {
            // A WMA text without '/' is the pull form "WMA=port;clients". Its numbers are read by
            // GetWMAPort and GetWMAMaxClients.
            rbPull->setChecked(true);
            udWmaPort->setValue(GetWMAPort(server));
            udWmaClients->setValue(GetWMAMaxClients(server));
        }
        break;
    default:
        break;
    }
    // Next is usable at once when the parsed setting checked a kind. Otherwise it stays disabled
    // until a radio is clicked.
    Button2->setEnabled(rbShoutcast1->isChecked() || rbShoutcast2->isChecked() || rbIcecast->isChecked()
                        || rbWMA->isChecked() || rbInternal->isChecked() || rbCloud->isChecked());
}

void TEncoderWizardFrm::ShowPage(int APage, bool AFinish)
{
    PageControl1->setCurrentIndex(APage);
    // AFinish marks a page whose Next press writes the editor, so the button reads Finish there.
    // Prev is disabled only on the first page.
    Button2->setText(AFinish ? FFinishCaption : FNextCaption);
    Button1->setEnabled(APage != 0);
}

void TEncoderWizardFrm::WriteEditor(const QString &AServer, const QString &APassword)
{
    if (Ref_E) {
        Ref_E->ed_server->setText(AServer);
        Ref_E->ed_Password->setText(APassword);
    }
    // Accepts even when Ref_E is null, so the caller sees Accepted with nothing written.
    accept();
}

void TEncoderWizardFrm::Button2Click()
{
    const auto error = [](const QString &AText) {
        MyMessageBox(AText, QStringLiteral("Error"), orvanta::MB_OK | orvanta::MB_ICONINFORMATION);
    };
    switch (PageControl1->currentIndex()) {
    case 0:
        if (rbShoutcast1->isChecked()) {
            FType = wtShoutcast1;
            lbSid->setVisible(false);
            edSid->setVisible(false);
            // SHOUTcast v1 takes no SID, so the SID row is hidden on the shared page.
            ShowPage(1, true);
        } else if (rbShoutcast2->isChecked() || rbIcecast->isChecked()) {
            const bool ice = rbIcecast->isChecked();
            FType = ice ? wtIcecast : wtShoutcast2;
            lbSid->setText(ice ? QStringLiteral("Mount point") : QStringLiteral("Stream ID (SID)"));
            lbSid->setVisible(true);
            edSid->setVisible(true);
            // A default is supplied only when the field is empty, so a value parsed by FormShow is
            // kept.
            if (edSid->text().isEmpty())
                edSid->setText(ice ? QStringLiteral("/live") : QStringLiteral("1"));
            ShowPage(1, true);
        } else if (rbWMA->isChecked()) {
            FType = wtWMA;
            ShowPage(3, false);
        } else if (rbInternal->isChecked()) {
            FType = wtInternal;
            ShowPage(2, true);
        } else if (rbCloud->isChecked()) {
            FType = wtIcecast;
            // The hosted service gets FType Icecast. Its result is built in CloudDone, not on page
            // 1.
            ShowPage(6, true);
        }
        break;
    case 1: {
        if (edAddress->text().isEmpty()) {
            error(QStringLiteral("Please enter server address."));
            return;
        }
        if (FType == wtShoutcast2 && edSid->text().isEmpty()) {
            error(QStringLiteral("Please enter Stream ID (SID)."));
            return;
        }
        if (FType == wtIcecast && edSid->text().isEmpty()) {
            error(QStringLiteral("Please enter mount point."));
            return;
        }
        // Address "radio.host" with port 8000 gives "radio.host:8000". SHOUTcast v2 with SID "1"
        // then gives "radio.host:8000,1". Icecast with mount "live" or "/live" gives
        // "radio.host:8000/live", because a leading '/' is added only when missing.
        QString server = edAddress->text().trimmed() + QLatin1Char(':') + QString::number(udPort->value());
        if (FType == wtShoutcast2)
            server += QLatin1Char(',') + edSid->text().trimmed();
        if (FType == wtIcecast) {
            const QString mount = edSid->text().trimmed();
            server += mount.startsWith(QLatin1Char('/')) ? mount : QLatin1Char('/') + mount;
        }
        // The emptiness test comes before trimming: a user name of blanks still gives ":password".
        const QString password = edUser->text().isEmpty() ? edPassword->text().trimmed()
                                                          : edUser->text().trimmed() + QLatin1Char(':') + edPassword->text().trimmed();
        WriteEditor(server, password);
        break;
    }
    case 2: {
        // Port 8000 with 50 listeners gives "[IA]:8000:50". With 0 listeners it gives "[IA]:8000".
        QString server = (rbLocalOnly->isChecked() ? QStringLiteral("[IL]") : QStringLiteral("[IA]")) + QLatin1Char(':')
                         + QString::number(udIntPort->value());
        if (udMaxListeners->value() > 0)
            server += QLatin1Char(':') + QString::number(udMaxListeners->value());
        WriteEditor(server, QString());
        break;
    }
    case 3:
        // Page 3 never finishes: push leads to page 4 and pull to page 5.
        ShowPage(rbPush->isChecked() ? 4 : 5, true);
        break;
    case 4:
        // Server "ms:8080" with point "pt" gives "WMA=ms:8080/pt". The password is always
        // "user:password", even with an empty user name.
        WriteEditor(QStringLiteral("WMA=%1/%2").arg(edWmaServer->text(), edWmaPoint->text()),
                    QStringLiteral("%1:%2").arg(edWmaUser->text(), edWmaPassword->text()));
        break;
    case 5:
        WriteEditor(QStringLiteral("WMA=%1;%2").arg(udWmaPort->value()).arg(udWmaClients->value()), QString());
        break;
    case 6:
        // The thread is parented to the dialog and is released in CloudDone. While it runs, every
        // control is disabled and CanClose refuses to close, so the user cannot start a second
        // lookup or leave.
        FThread = new TCloudThread(edCloudUser->text(), edCloudPassword->text(), this);
        connect(FThread, &QThread::finished, this, &TEncoderWizardFrm::CloudDone);
        lbActivity->setText(QStringLiteral("…"));
        FCloudInProgress = true;
        PageControl1->setEnabled(false);
        for (QPushButton *b : {Button1, Button2, Button3})
            b->setEnabled(false);
        FThread->start();
        break;
    default:
        break;
    }
}

void TEncoderWizardFrm::Button1Click()
{
    switch (PageControl1->currentIndex()) {
    case 1:
    case 2:
    case 3:
    case 6:
        // Pages 1, 2, 3 and 6 all lead back to the kind choice, and the WMA detail pages lead back
        // to the push or pull choice.
        ShowPage(0, false);
        break;
    case 4:
    case 5:
        ShowPage(3, false);
        break;
    default:
        break;
    }
}

void TEncoderWizardFrm::CloudDone()
{
    FCloudInProgress = false;
    lbActivity->clear();
    PageControl1->setEnabled(true);
    for (QPushButton *b : {Button1, Button2, Button3})
        b->setEnabled(true);
    // Error and Res are copied before deleteLater so they can still be read after the thread is
    // released.
    const QString err = FThread->Error;
    const QStringList res = FThread->Res;
    FThread->deleteLater();
    FThread = nullptr;
    const auto fail = [](const QString &AText) {
        MyMessageBox(AText, QStringLiteral("Error"), orvanta::MB_OK | orvanta::MB_ICONERROR);
    };
    if (!err.isEmpty()) {
        fail(err);
        return;
    }
    // Only lines that begin, after trimming, with an XML declaration are parsed. The first one
    // that ParseCloudReply accepts wins, and the rest are ignored.
    for (const QString &r : res) {
        if (!r.trimmed().startsWith(QLatin1String("<?xml")))
            continue;
        const auto account = orvanta::cloud::ParseCloudReply(r);
        if (!account)
            continue;
        // Besides the server and password, the editor is switched to take listener statistics from
        // a relay at the account's host on port 80, with the hosted-service login as admin
        // password and mount.
        if (Ref_E) {
            Ref_E->cbMetaEnc->setCurrentIndex(2);
            Ref_E->rbStatsFromRelay->setChecked(true);
            Ref_E->cbRelayServerType->setCurrentIndex(1);
            Ref_E->edRelayServerAddress->setText(account->Host);
            Ref_E->edRelayPort->setText(QStringLiteral("80"));
            Ref_E->ed_adminpass->setText(edCloudPassword->text());
            Ref_E->edRelayMount->setText(edCloudUser->text());
        }
        // Host "h" with port "8000" gives the server text "h:8000/live". The account's password
        // becomes the editor's password.
        WriteEditor(QStringLiteral("%1:%2%3").arg(account->Host, account->Port, QStringLiteral("/live")), account->Password);
        return;
    }
    // An element exactly equal to "ERR" in the reply means the service could not answer. Any other
    // unparsed reply means no account was found.
    fail(res.contains(QStringLiteral("ERR")) ? QStringLiteral("Unable to process request at this moment, please try again.")
                                             : QStringLiteral("Account not found."));
}

bool TEncoderWizardFrm::CanClose()
{
    if (!FCloudInProgress)
        return true;
    MyMessageBox(QStringLiteral("Request in progress."), QStringLiteral("Please wait"), orvanta::MB_OK | orvanta::MB_ICONWARNING);
    return false;
}

// Closing the window and reject (Cancel or Esc) both go through CanClose, so neither can end the
// dialog during a lookup.
void TEncoderWizardFrm::closeEvent(QCloseEvent *AEvent)
{
    if (!CanClose()) {
        AEvent->ignore();
        return;
    }
    QDialog::closeEvent(AEvent);
}

void TEncoderWizardFrm::reject()
{
    if (CanClose())
        QDialog::reject();
}
