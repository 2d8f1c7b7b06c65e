/*
 * Builds the wizard that turns keys typed by the operator into a now-playing target address. The
 * first page picks one of two services with radio buttons. Next moves to that service's form of
 * key fields and relabels itself Finish. A second press of Next assembles the address into Res and
 * accepts. ShowRequestWizard runs the dialog modally and hands Res back only when it is accepted.
 */
#include "broadcast/ui/frm_requestwizard.h"

#include "core/ui/com_translate.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

const char *const TRequestWizardFrm::kDirectoryHost = "air.radiotime.com";
const char *const TRequestWizardFrm::kRelayHost = "relay.orvanta.net";

namespace {

// Creates a line edit parented to AParent and adds it as a form row. The row label doubles as the
// accessible name, so screen readers announce the same text the row shows.
QLineEdit *wizardEdit(QFormLayout *AForm, QWidget *AParent, const char *AName, const QString &ALabel)
{
    auto *e = new QLineEdit(AParent);
    e->setObjectName(QLatin1String(AName));
    e->setAccessibleName(ALabel);
    AForm->addRow(ALabel, e);
    return e;
}

} // namespace

TRequestWizardFrm::TRequestWizardFrm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("RequestWizardFrm"));
    setWindowTitle(QStringLiteral("Wizard"));
    auto *top = new QVBoxLayout(this);
    Pages = new QStackedWidget(this);
    auto *where = new QWidget(Pages);
    auto *wl = new QVBoxLayout(where);
    wl->addWidget(new QLabel(QStringLiteral("Send current song title"), where));
    rbTuneIn = new QRadioButton(QStringLiteral("Tune In"), where);
    rbTuneIn->setObjectName(QStringLiteral("rbTuneIn"));
    rbTwitter = new QRadioButton(QStringLiteral("Twitter"), where);
    rbTwitter->setObjectName(QStringLiteral("rbTwitter"));
    wl->addWidget(rbTuneIn);
    wl->addWidget(rbTwitter);
    wl->addStretch(1);
    auto *tunein = new QWidget(Pages);
    auto *tf = new QFormLayout(tunein);
    edPartnerID = wizardEdit(tf, tunein, "edPartnerID", QStringLiteral("Partner ID"));
    edPartnerKey = wizardEdit(tf, tunein, "edPartnerKey", QStringLiteral("Partner Key"));
    edStationID = wizardEdit(tf, tunein, "edStationID", QStringLiteral("Station ID"));
    auto *twitter = new QWidget(Pages);
    auto *xf = new QFormLayout(twitter);
    edApiKey = wizardEdit(xf, twitter, "edApiKey", QStringLiteral("API Key"));
    edApiSecret = wizardEdit(xf, twitter, "edApiSecret", QStringLiteral("API Secret"));
    edToken = wizardEdit(xf, twitter, "edToken", QStringLiteral("Token"));
    edTokenSecret = wizardEdit(xf, twitter, "edTokenSecret", QStringLiteral("Token Secret"));
    edTweet = wizardEdit(xf, twitter, "edTweet", QStringLiteral("Tweet text"));
    // The placeholder goes into the address as typed, apart from the space encoding done in
    // btNextClick.
    edTweet->setText(QStringLiteral("%casttitle"));
    auto *link = new QLabel(QStringLiteral("<a href=\"https://%1/twitter\">Register Twitter application to get API details</a>")
                                .arg(QLatin1String(kRelayHost)),
                            twitter);
    link->setOpenExternalLinks(true);
    xf->addRow(link);
    // The pages are stacked in a fixed order: 0 is the choice page, 1 the directory form and 2 the
    // relay form. btNextClick branches on these indexes, so reordering these calls changes which
    // address gets built.
    Pages->addWidget(where);
    Pages->addWidget(tunein);
    Pages->addWidget(twitter);
    top->addWidget(Pages);
    auto *buttons = new QHBoxLayout;
    btPrev = new QPushButton(QStringLiteral("< Prev"), this);
    btPrev->setObjectName(QStringLiteral("btPrev"));
    btPrev->setVisible(false);
    btPrev->setEnabled(false);
    btNext = new QPushButton(QStringLiteral("Next >"), this);
    btNext->setObjectName(QStringLiteral("btNext"));
    btNext->setDefault(true);
    // Next stays disabled until either radio button is clicked; the two lambdas below enable it.
    btNext->setEnabled(false);
    btCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    buttons->addStretch(1);
    buttons->addWidget(btPrev);
    buttons->addWidget(btNext);
    buttons->addWidget(btCancel);
    top->addLayout(buttons);
    connect(rbTuneIn, &QRadioButton::clicked, btNext, [this] { btNext->setEnabled(true); });
    connect(rbTwitter, &QRadioButton::clicked, btNext, [this] { btNext->setEnabled(true); });
    connect(btNext, &QPushButton::clicked, this, &TRequestWizardFrm::btNextClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Runs last, so that every caption created above exists and can be replaced.
    TranslateCaptions(this, QStringLiteral("NotificationWizard.Captions"), false);
}

void TRequestWizardFrm::btNextClick()
{
    // First press on the choice page. With nothing chosen it still accepts, with an empty Res, so
    // ShowRequestWizard returns true and an empty string. Otherwise it jumps to page 1 or 2.
    if (Pages->currentIndex() == 0) {
        if (!rbTuneIn->isChecked() && !rbTwitter->isChecked()) {
            Res.clear();
            accept();
            return;
        }
        Pages->setCurrentIndex(rbTuneIn->isChecked() ? 1 : 2);
        btNext->setText(QStringLiteral("Finish"));
        return;
    }
    // Second press: builds the address from the visible form. For example, partner "p", key "k"
    // and station "s" give
    // .../Playing.ashx?partnerId=p&partnerKey=k&id=s&artist=%artist&title=%title. The artist and
    // title placeholders are appended after arg(), so only %1 to %4 are substituted.
    if (Pages->currentIndex() == 1) {
        Res = QStringLiteral("http://%1/Playing.ashx?partnerId=%2&partnerKey=%3&id=%4")
                  .arg(QLatin1String(kDirectoryHost), edPartnerID->text(), edPartnerKey->text(), edStationID->text()) +
              QStringLiteral("&artist=%artist&title=%title");
    } else {
        // Relay form: the key fields go in unchanged, and every space in the tweet text becomes
        // "%20". For example, "Now on %casttitle" becomes "Now%20on%20%casttitle".
        Res = QStringLiteral("http://%1/twitter/status.php?apikey=%2&apisecret=%3&token=%4&tokensecret=%5")
                  .arg(QLatin1String(kRelayHost), edApiKey->text(), edApiSecret->text(), edToken->text(), edTokenSecret->text()) +
              QStringLiteral("&status=") + QString(edTweet->text()).replace(QLatin1Char(' '), QLatin1String("%20"));
    }
    accept();
}

// The dialog lives on the stack. AResult is written only when exec() returns Accepted, so a
// cancelled wizard leaves the caller's string untouched.
bool ShowRequestWizard(QString &AResult, QWidget *AParent)
{
    TRequestWizardFrm f(AParent);
    if (f.exec() != QDialog::Accepted)
        return false;
    AResult = f.Res;
    return true;
}
