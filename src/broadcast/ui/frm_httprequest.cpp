/*
 * Edits one HTTP request entry of PlayerIni->HTTPReq: its URL or e-mail target, encoding, method
 * and which notifications it sends. Idx picks the entry. When it is out of range, the dialog
 * starts from defaults and OK adds a new entry, storing its index in Idx. The configuration wizard
 * fills the URL and resets the other options.
 */
#include "broadcast/ui/frm_httprequest.h"

#include "broadcast/ui/frm_requestwizard.h"
#include "core/settings/com_httpreq.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/ui/com_translate.h"
#include "core/util/mz_utils_msgbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmHttpRequest::TFrmHttpRequest(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("FrmHttpRequest"));
    setWindowTitle(QStringLiteral("HTTP GET Request"));
    auto *top = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    edHttpUrl = new QLineEdit(this);
    edHttpUrl->setObjectName(QStringLiteral("edHttpUrl"));
    edHttpUrl->setAccessibleName(QStringLiteral("URL/e-mail"));
    form->addRow(QStringLiteral("URL/e-mail"), edHttpUrl);
    cbEncoding = new QComboBox(this);
    cbEncoding->setObjectName(QStringLiteral("cbEncoding"));
    cbEncoding->addItems({QStringLiteral("UTF-8"), QStringLiteral("ANSI")});
    form->addRow(QStringLiteral("Encoding:"), cbEncoding);
    cbMethod = new QComboBox(this);
    cbMethod->setObjectName(QStringLiteral("cbMethod"));
    cbMethod->addItems({QStringLiteral("GET"), QStringLiteral("POST")});
    form->addRow(QStringLiteral("Method:"), cbMethod);
    top->addLayout(form);
    top->addWidget(new QLabel(QStringLiteral("Notifications:"), this));
    const auto check = [this, top](const char *AName, const QString &AText) {
        auto *c = new QCheckBox(AText, this);
        c->setObjectName(QLatin1String(AName));
        top->addWidget(c);
        return c;
    };
    chNPlayback = check("chNPlayback", QStringLiteral("Playing track title"));
    chNConnect = check("chNConnect", QStringLiteral("Server connect or disconnect"));
    chNSilence = check("chNSilence", QStringLiteral("Silence Detector"));
    chNErrors = check("chNErrors", QStringLiteral("Errors"));
    auto *buttons = new QHBoxLayout;
    btWizard = new QPushButton(QStringLiteral("Configuration Wizard"), this);
    btWizard->setObjectName(QStringLiteral("btWizard"));
    btHelp = new QPushButton(QStringLiteral("?"), this);
    btHelp->setObjectName(QStringLiteral("btHelp"));
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    buttons->addWidget(btWizard);
    buttons->addWidget(btHelp);
    buttons->addStretch(1);
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    top->addLayout(buttons);
    connect(edHttpUrl, &QLineEdit::textChanged, this, &TFrmHttpRequest::edHttpUrlChange);
    connect(btWizard, &QPushButton::clicked, this, &TFrmHttpRequest::btWizardClick);
    connect(btOK, &QPushButton::clicked, this, &TFrmHttpRequest::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmHttpRequest::showEvent(QShowEvent *AEvent)
{
    FormShow();
    QDialog::showEvent(AEvent);
}

void TFrmHttpRequest::FormShow()
{
    TranslateCaptions(this, QStringLiteral("Settings.Captions"), false);
    ApplyAuxFont(this);
    // With no PlayerIni or an Idx outside the list, the form starts empty with only the playback
    // notification checked.
    const THTTPRequest *r = PlayerIni && Idx >= 0 && Idx < PlayerIni->HTTPReq->Count() ? PlayerIni->HTTPReq->Items(Idx) : nullptr;
    if (!r) {
        chNPlayback->setChecked(true);
        return;
    }
    chNPlayback->setChecked(r->NotifyPlayback);
    edHttpUrl->setText(r->URL);
    // Any method text other than "POST" shows as GET.
    cbMethod->setCurrentIndex(r->RequestType == QLatin1String("POST") ? 1 : 0);
    cbEncoding->setCurrentIndex(std::clamp(r->HttpEncoding, 0, 1));
    chNConnect->setChecked(r->NotifyServer);
    chNSilence->setChecked(r->NotifySilence);
    chNErrors->setChecked(r->NotifyErrors);
    // Called here because setText changes the enabled state only through the textChanged signal,
    // and setText fires nothing when the loaded URL equals the field's current text.
    edHttpUrlChange();
}

void TFrmHttpRequest::edHttpUrlChange()
{
    const QString t = edHttpUrl->text();
    // E-mail targets only receive notifications.
    chNPlayback->setEnabled(t.contains(QLatin1Char(':')) || !t.contains(QLatin1Char('@')));
}

void TFrmHttpRequest::btWizardClick()
{
    QString url;
    // A cancelled wizard leaves the form unchanged. After a successful one, the encoding becomes
    // index 0 (UTF-8), the method becomes GET, and only playback notification is set.
    if (!ShowRequestWizard(url, this))
        return;
    edHttpUrl->setText(url);
    cbEncoding->setCurrentIndex(0);
    cbMethod->setCurrentIndex(0);
    chNPlayback->setChecked(true);
    chNConnect->setChecked(false);
    chNSilence->setChecked(false);
    chNErrors->setChecked(false);
}

void TFrmHttpRequest::btOKClick()
{
    // A URL made only of blanks counts as empty. The warning leaves the dialog open.
    if (edHttpUrl->text().trimmed().isEmpty()) {
        MyMessageBox(QStringLiteral("URL or email is not specified!"), QStringLiteral("Error"), orvanta::MB_ICONWARNING);
        return;
    }
    // Without PlayerIni there is nowhere to store the entry, so the dialog stays open.
    if (!PlayerIni)
        return;
    THTTPRequest *r = Idx >= 0 && Idx < PlayerIni->HTTPReq->Count() ? PlayerIni->HTTPReq->Items(Idx) : nullptr;
    if (!r) {
        r = PlayerIni->HTTPReq->Add();
        // Idx is updated so that a later OK through the same dialog edits this entry rather than
        // adding another.
        Idx = r->Index();
    }
    r->URL = edHttpUrl->text();
    r->HttpEncoding = cbEncoding->currentIndex();
    r->RequestType = cbMethod->currentIndex() == 1 ? QStringLiteral("POST") : QStringLiteral("GET");
    r->NotifyPlayback = chNPlayback->isChecked();
    r->NotifyServer = chNConnect->isChecked();
    r->NotifySilence = chNSilence->isChecked();
    r->NotifyErrors = chNErrors->isChecked();
    accept();
}
