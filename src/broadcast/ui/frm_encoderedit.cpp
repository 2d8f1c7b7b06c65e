/*
 * Edits one broadcast output, selected by Idx in the BOutputs collection, across four tabs:
 * connection, station info, metadata and statistics source. The constructor builds the controls
 * with default values. The first show runs FormShow, which appends the custom encoders to the
 * format list and, when Idx names an existing output, loads every field from it. OK (Button1Click)
 * writes all fields back under the broadcast lock, appends a new output when Idx is out of range,
 * and may offer to restart the running encoder. Format items carry format codes as data, so a row
 * and its code can differ. FEncoderChanged records whether the user changed anything after
 * loading.
 */
#include "broadcast/ui/frm_encoderedit.h"

#include "broadcast/outputs/bo_encoders.h"
#include "broadcast/outputs/bo_formats.h"
#include "broadcast/ui/form_rows.h"
#include "broadcast/ui/frm_encoderwizard.h"
#include "controls/mz_accessible_controls.h"
#include "core/settings/basetype_settings.h"
#include "core/ui/com_translate.h"
#include "core/ui/mz_dialogs.h"
#include "core/util/mz_utils_msgbox.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Choices for the bitrate and sample rate combos. Each item's data is the number itself, so a
// stored value outside these lists finds no item.
const int kBitrates[] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
const int kSampleRates[] = {11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000};

// Sets the object name and hands the widget back, so creating and naming fit in one expression.
template <typename T>
T *Named(T *AWidget, const char *AName)
{
    AWidget->setObjectName(QLatin1String(AName));
    return AWidget;
}

TMzEdit *AddEdit(QFormLayout *AForm, const QString &ALabel, const char *AName, QLabel **ALabelOut = nullptr)
{
    return AddLabelledEdit(AForm, ALabel, AName, false, ALabelOut);
}

// Adds a non-editable combo and its linked label as one form row. The label is optionally returned
// so callers can restyle or disable it.
TMzComboBox *AddCombo(QFormLayout *AForm, const QString &ALabel, const char *AName, QLabel **ALabelOut = nullptr)
{
    auto *c = Named(new TMzComboBox, AName);
    c->setEditable(false);
    auto *l = new QLabel(ALabel);
    c->setAssociateLabel(l);
    AForm->addRow(l, c);
    if (ALabelOut)
        *ALabelOut = l;
    return c;
}

void SetBold(QLabel *ALabel, bool ABold)
{
    QFont f = ALabel->font();
    f.setBold(ABold);
    ALabel->setFont(f);
}

// A masked password edit with a "show" link that unmasks it.
QWidget *PasswordRow(TMzEdit *AEdit, QLabel **AShow)
{
    auto *w = new QWidget;
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    AEdit->setEchoMode(QLineEdit::Password);
    auto *show = new QLabel(QStringLiteral("<a href=\"show\">show</a>"));
    show->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Each click toggles between masked and plain text. Using the edit as context ties the
    // connection to the edit's lifetime.
    QObject::connect(show, &QLabel::linkActivated, AEdit, [AEdit] {
        AEdit->setEchoMode(AEdit->echoMode() == QLineEdit::Password ? QLineEdit::Normal : QLineEdit::Password);
    });
    h->addWidget(AEdit, 1);
    h->addWidget(show);
    *AShow = show;
    return w;
}

} // namespace

TEncoderEditFrm::TEncoderEditFrm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("EncoderEditFrm"));
    setWindowTitle(QStringLiteral("Encoder"));
    auto *top = new QVBoxLayout(this);
    Pages = Named(new QTabWidget(this), "Pages");
    top->addWidget(Pages);

    // Connection
    auto *conn = new QWidget;
    auto *cf = new QFormLayout(conn);
    QLabel *lbServer = nullptr;
    ed_server = AddEdit(cf, QStringLiteral("Server:"), "ed_server", &lbServer);
    SetBold(lbServer, true);
    ed_Password = Named(new TMzEdit, "ed_Password");
    auto *lbPassword = new QLabel(QStringLiteral("Password:"));
    SetBold(lbPassword, true);
    ed_Password->setAssociateLabel(lbPassword);
    cf->addRow(lbPassword, PasswordRow(ed_Password, &lbShowPassword));
    btWizard = Named(new QPushButton(QStringLiteral("Configuration Wizard")), "btWizard");
    cf->addRow(QString(), btWizard);
    chk_public = Named(new QCheckBox(QStringLiteral("Public (directory)")), "chk_public");
    cf->addRow(QString(), chk_public);
    cbFormat = AddCombo(cf, QStringLiteral("Encoder type:"), "cbFormat");
    // Each fixed format's data is its position, 0 to 5. FormShow appends the custom encoders
    // later, with data fmtCustom + i.
    for (const char *name : {"MP3", "OGG", "AAC", "AAC+", "FLAC", "OPUS"})
        cbFormat->addItem(QLatin1String(name), cbFormat->count());
    cb_Bitrate = AddCombo(cf, QStringLiteral("Bitrate (kbps)"), "cb_Bitrate", &lbBitrate);
    for (int b : kBitrates)
        cb_Bitrate->addItem(QString::number(b), b);
    // The defaults are 128 kbps, 44100 Hz and stereo (row 1). FormShow overwrites them for an
    // existing output.
    cb_Bitrate->setCurrentIndex(cb_Bitrate->findData(128));
    cbSampleFreq = AddCombo(cf, QStringLiteral("Sample rate:"), "cbSampleFreq");
    for (int r : kSampleRates)
        cbSampleFreq->addItem(QString::number(r), r);
    cbSampleFreq->setCurrentIndex(cbSampleFreq->findData(44100));
    cbChans = AddCombo(cf, QStringLiteral("Channels:"), "cbChans");
    cbChans->addItems({QStringLiteral("mono"), QStringLiteral("stereo")});
    cbChans->setCurrentIndex(1);
    edDisplayName = AddEdit(cf, QStringLiteral("Encoder display name (optional):"), "edDisplayName");
    nbAutoReconnect = Named(new TMzNumberBox, "nbAutoReconnect");
    nbAutoReconnect->setDecimals(0);
    // Reconnect delay in whole seconds from 1 to 300. It is stored as milliseconds.
    nbAutoReconnect->setRange(1, 300);
    nbAutoReconnect->setValue(5);
    nbAutoReconnect->setSuffix(QStringLiteral(" sec"));
    auto *lbReconnect = new QLabel(QStringLiteral("Auto reconnect:"));
    nbAutoReconnect->setAssociateLabel(lbReconnect);
    cf->addRow(lbReconnect, nbAutoReconnect);
    Pages->addTab(conn, QStringLiteral("Connection"));

    // Station Info
    auto *info = new QWidget;
    auto *inf = new QFormLayout(info);
    ed_title = AddEdit(inf, QStringLiteral("Name:"), "ed_title");
    ed_url = AddEdit(inf, QStringLiteral("URL:"), "ed_url");
    ed_desc = AddEdit(inf, QStringLiteral("Description:"), "ed_desc");
    ed_genre = AddEdit(inf, QStringLiteral("Genre:"), "ed_genre");
    ed_ICQ = AddEdit(inf, QStringLiteral("ICQ"), "ed_ICQ");
    ed_AIM = AddEdit(inf, QStringLiteral("AIM"), "ed_AIM");
    ed_IRC = AddEdit(inf, QStringLiteral("IRC"), "ed_IRC");
    chOverrideInfo = Named(new QCheckBox(QStringLiteral("Override global station info")), "chOverrideInfo");
    inf->addRow(QString(), chOverrideInfo);
    Pages->addTab(info, QStringLiteral("Station Info"));

    // Metadata
    auto *meta = new QWidget;
    auto *mf = new QFormLayout(meta);
    cbMetaEnc = AddCombo(mf, QStringLiteral("Metadata encoding"), "cbMetaEnc");
    cbMetaEnc->addItems({QStringLiteral("Auto"), QStringLiteral("ANSI"), QStringLiteral("UTF-8")});
    cbMetaEnc->setCurrentIndex(0);
    chDoNotSendMetadata = Named(new QCheckBox(QStringLiteral("Do not send metadata to this encoder")), "chDoNotSendMetadata");
    mf->addRow(QString(), chDoNotSendMetadata);
    chCustomTitleFormat = Named(new QCheckBox(QStringLiteral("Use custom title format")), "chCustomTitleFormat");
    mf->addRow(QString(), chCustomTitleFormat);
    edCustomTitleFormat = Named(new TMzEdit, "edCustomTitleFormat");
    edCustomTitleFormat->setText(QStringLiteral("%artist - %title"));
    edCustomTitleFormat->setAccessibleNameText(QStringLiteral("Title format"));
    auto *help = Named(new QPushButton(QStringLiteral("?")), "btTitleHelp");
    connect(help, &QPushButton::clicked, this, [this] {
        // The help button does nothing until HelpFilePath is set.
        if (!HelpFilePath.isEmpty())
            ShowHtmlHelp(HelpFilePath + QStringLiteral("::/title-format-variables.htm"));
    });
    auto *fmtRow = new QHBoxLayout;
    fmtRow->addWidget(edCustomTitleFormat, 1);
    fmtRow->addWidget(help);
    mf->addRow(QString(), fmtRow);
    Pages->addTab(meta, QStringLiteral("Metadata"));

    // Statistics
    auto *st = new QWidget;
    auto *sv = new QVBoxLayout(st);
    rbStatsFromServer = Named(new QRadioButton(QStringLiteral("Get statistics from the broadcasting server")), "rbStatsFromServer");
    rbStatsFromRelay = Named(new QRadioButton(QStringLiteral("Specify the server to get the statistics from")), "rbStatsFromRelay");
    rbStatsFromServer->setChecked(true);
    sv->addWidget(rbStatsFromServer);
    sv->addWidget(rbStatsFromRelay);
    auto *sf = new QFormLayout;
    QLabel *lbAddr = nullptr, *lbPort = nullptr, *lbType = nullptr;
    edRelayServerAddress = AddEdit(sf, QStringLiteral("Server address"), "edRelayServerAddress", &lbAddr);
    SetBold(lbAddr, true);
    edRelayPort = AddEdit(sf, QStringLiteral("Port"), "edRelayPort", &lbPort);
    cbRelayServerType = AddCombo(sf, QStringLiteral("Server type"), "cbRelayServerType", &lbType);
    cbRelayServerType->addItems({QStringLiteral("Shoutcast"), QStringLiteral("Icecast")});
    cbRelayServerType->setCurrentIndex(0);
    edRelayMount = AddEdit(sf, QStringLiteral("Stream ID"), "edRelayMount", &lbRelayMount);
    ed_adminpass = Named(new TMzEdit, "ed_adminpass");
    auto *lbAdminPass = Named(new QLabel(QStringLiteral("Password")), "lbAdminPass");
    ed_adminpass->setAssociateLabel(lbAdminPass);
    sf->addRow(lbAdminPass, PasswordRow(ed_adminpass, &lbShowAdminPass));
    chStatsSSL = Named(new QCheckBox(QStringLiteral("Use TLS")), "chStatsSSL");
    sf->addRow(QString(), chStatsSSL);
    sv->addLayout(sf);
    sv->addStretch();
    // These controls are enabled only when statistics come from a separately given server.
    // chStatsSSL is not in the list and stays enabled either way.
    FRelayControls = {edRelayServerAddress, lbAddr, edRelayPort, lbPort, cbRelayServerType, lbType,
                      edRelayMount, lbRelayMount, ed_adminpass, lbAdminPass, lbShowAdminPass};
    Pages->addTab(st, QStringLiteral("Statistics"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    Button1 = Named(new QPushButton(QStringLiteral("OK")), "Button1");
    Button1->setDefault(true);
    Button2 = Named(new QPushButton(QStringLiteral("Cancel")), "Button2");
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    top->addLayout(buttons);
    // The hidden label only holds the confirmation text, so the text can be translated with the
    // other captions and read in Button1Click.
    sConfirm = Named(new QLabel(QStringLiteral("Are you sure?"), this), "sConfirm");
    sConfirm->setVisible(false);

    connect(Button1, &QPushButton::clicked, this, &TEncoderEditFrm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(btWizard, &QPushButton::clicked, this, &TEncoderEditFrm::OpenWizard);
    connect(ed_server, &QLineEdit::textChanged, this, &TEncoderEditFrm::ed_serverChange);
    connect(cbFormat, &QComboBox::currentIndexChanged, this, &TEncoderEditFrm::cbFormatChange);
    // Only the server radio is connected. The two radios share a parent and are exclusive, so
    // checking either one toggles it.
    connect(rbStatsFromServer, &QRadioButton::toggled, this, &TEncoderEditFrm::StatsSourceClick);
    connect(cbRelayServerType, &QComboBox::currentIndexChanged, this, &TEncoderEditFrm::cbRelayServerTypeChange);
    for (TMzEdit *e : {ed_Password, ed_title, ed_url, ed_desc, ed_genre, ed_ICQ, ed_AIM, ed_IRC})
        connect(e, &QLineEdit::textChanged, this, &TEncoderEditFrm::MarkChanged);
    for (QCheckBox *c : {chk_public, chOverrideInfo})
        connect(c, &QCheckBox::toggled, this, &TEncoderEditFrm::MarkChanged);
    for (TMzComboBox *c : {cb_Bitrate, cbSampleFreq, cbChans, cbMetaEnc})
        connect(c, &QComboBox::currentIndexChanged, this, &TEncoderEditFrm::MarkChanged);
    // Sets the initial enabled state: with the server radio checked, the relay controls start
    // disabled.
    StatsSourceClick();
}

void TEncoderEditFrm::MarkChanged()
{
    FEncoderChanged = true;
}

int TEncoderEditFrm::SelectedFormat() const
{
    // Returns the item's format code, not its row, or -1 when nothing is selected.
    return cbFormat->currentIndex() < 0 ? -1 : cbFormat->currentData().toInt();
}

void TEncoderEditFrm::SelectFormat(int AFormat)
{
    // A code with no item makes findData return -1, which leaves the combo with no selection.
    cbFormat->setCurrentIndex(cbFormat->findData(AFormat));
}

void TEncoderEditFrm::showEvent(QShowEvent *AEvent)
{
    // FShown limits loading to the first show, so reopening the dialog neither appends the custom
    // encoders twice nor overwrites the user's edits.
    if (!FShown)
        FormShow();
    QDialog::showEvent(AEvent);
}

void TEncoderEditFrm::FormShow()
{
    if (FShown)
        return;
    FShown = true;
    if (!LangFilePath.isEmpty())
        TranslateProperty(this, LangFilePath, LangFileSect, QStringLiteral("Caption"), false);
    if (auto *lb = findChild<QLabel *>(QStringLiteral("lbAdminPass")))
        lb->setText(qobject_cast<QLabel *>(ed_Password->AssociateLabel())->text());
    if (BroadcastSettings) {
        orvanta::BroadcastLocker lock;
        for (int i = 0; i < BroadcastSettings->CustomEncoders->Count(); ++i)
            cbFormat->addItem(BroadcastSettings->CustomEncoders->Items(i)->Name, orvanta::fmtCustom + i);
    }
    // An Idx out of range leaves the defaults in place, and Button1Click will then add a new
    // output.
    if (Idx >= 0 && BroadcastSettings) {
        orvanta::BroadcastLocker lock;
        if (Idx < BroadcastSettings->BOutputs->Count()) {
            const TBroadcastOutput *o = BroadcastSettings->BOutputs->Items(Idx);
            ed_Password->setText(o->sPassword);
            chk_public->setChecked(o->bPublic);
            // A stored bitrate or sample rate that is missing from the lists leaves the combo
            // empty, and Button1Click then saves 128 or 44100.
            cb_Bitrate->setCurrentIndex(cb_Bitrate->findData(o->iBitrate));
            SelectFormat(o->iFormat);
            cbSampleFreq->setCurrentIndex(cbSampleFreq->findData(o->iSampleRate));
            // A channel count of 1 or 2 maps to row 0 (mono) or row 1 (stereo).
            cbChans->setCurrentIndex(o->iChannels - 1);
            edDisplayName->setText(o->sDisplayName);
            // Converts milliseconds to seconds, so 5000 shows as 5.
            nbAutoReconnect->setValue(o->ReconnectMS / 1000);
            ed_title->setText(o->sStreamTitle);
            ed_url->setText(o->sStreamUrl);
            ed_desc->setText(o->sStreamDescription);
            ed_genre->setText(o->sStreamGenre);
            ed_ICQ->setText(o->sBroadcastICQ);
            ed_AIM->setText(o->sBroadcastAIM);
            ed_IRC->setText(o->sBroadcastIRC);
            chOverrideInfo->setChecked(o->OverrideInfo);
            cbMetaEnc->setCurrentIndex(o->iEncoding);
            chDoNotSendMetadata->setChecked(o->bDoNotSendMetadata);
            chCustomTitleFormat->setChecked(o->bUseCustomTitleFormat);
            edCustomTitleFormat->setText(o->sCustomTitleFormat);
            (o->bUseRelay ? rbStatsFromRelay : rbStatsFromServer)->setChecked(true);
            // The relay address is stored as "host:port". value() returns an empty string for a
            // missing part, so text without a colon leaves the port blank.
            const QStringList relay = o->sRelayAddress.split(QLatin1Char(':'));
            edRelayServerAddress->setText(relay.value(0));
            edRelayPort->setText(relay.value(1));
            cbRelayServerType->setCurrentIndex(o->iRelayType);
            edRelayMount->setText(o->sRelayMount);
            ed_adminpass->setText(o->sAdminPassword);
            chStatsSSL->setChecked(o->bRelaySSL);
            // The server is set last, and ed_serverChange is also called directly. setText emits
            // textChanged only when the text differs, so without the call the WMA handling would
            // be skipped when the stored server equals the current text.
            ed_server->setText(o->sServer);
            ed_serverChange();
        }
    }
    // Brings the mount label in line with the server type loaded above.
    cbRelayServerTypeChange();
    // Loading fired MarkChanged and ed_serverChange, so the flag is cleared here and from now on
    // reflects only changes made by the user.
    FEncoderChanged = false;
}

void TEncoderEditFrm::ed_serverChange()
{
    // A server text beginning with "WMA" forces the WMA format. The item is inserted at row 6,
    // after the six fixed formats and before any custom ones. It is then selected and the combo is
    // locked.
    const bool wma = ed_server->text().startsWith(QLatin1String("WMA"));
    const int wmaIdx = cbFormat->findData(int(orvanta::fmtWMA));
    if (wma) {
        if (wmaIdx < 0)
            cbFormat->insertItem(6, QStringLiteral("WMA"), int(orvanta::fmtWMA));
        SelectFormat(orvanta::fmtWMA);
        cbFormat->setEnabled(false);
    } else {
        // Leaving WMA removes that item and restores the output's stored format, if the output
        // exists.
        if (wmaIdx >= 0) {
            cbFormat->removeItem(wmaIdx);
            if (Idx >= 0 && BroadcastSettings) {
                orvanta::BroadcastLocker lock;
                if (Idx < BroadcastSettings->BOutputs->Count())
                    SelectFormat(BroadcastSettings->BOutputs->Items(Idx)->iFormat);
            }
        }
        cbFormat->setEnabled(true);
    }
    // Any server edit counts as a change, including the call from FormShow, which then clears the
    // flag.
    FEncoderChanged = true;
}

void TEncoderEditFrm::cbFormatChange()
{
    // FLAC disables the bitrate choice, but the selected bitrate is still written on OK.
    const bool flac = SelectedFormat() == orvanta::fmtFLAC;
    cb_Bitrate->setEnabled(!flac);
    lbBitrate->setEnabled(!flac);
    FEncoderChanged = true;
}

void TEncoderEditFrm::StatsSourceClick()
{
    const bool relay = rbStatsFromRelay->isChecked();
    for (QWidget *w : FRelayControls)
        w->setEnabled(relay);
}

void TEncoderEditFrm::cbRelayServerTypeChange()
{
    // Index 1 is Icecast by the order of the items. Its field is labelled Mount Point and shown
    // bold, while Shoutcast's Stream ID is not bold.
    const bool ice = cbRelayServerType->currentIndex() == 1;
    lbRelayMount->setText(ice ? QStringLiteral("Mount Point") : QStringLiteral("Stream ID"));
    SetBold(lbRelayMount, ice);
}

void TEncoderEditFrm::OpenWizard()
{
    TEncoderWizardFrm w(this);
    // The wizard reaches this dialog through Ref_E and uses the same language file.
    w.Ref_E = this;
    w.LangFilePath = LangFilePath;
    w.exec();
}

void TEncoderEditFrm::Button1Click()
{
    bool ask = false;
    {
        // Writing the fields happens under the broadcast lock. The lock is released before the
        // question box, so it is not held while the user decides.
        orvanta::BroadcastLocker lock;
        if (!BroadcastSettings) {
            reject();
            return;
        }
        // A negative or stale Idx appends a new output and points Idx at it, so a second OK edits
        // that same output instead of adding another.
        if (Idx < 0 || Idx >= BroadcastSettings->BOutputs->Count()) {
            BroadcastSettings->BOutputs->Add();
            Idx = BroadcastSettings->BOutputs->Count() - 1;
        }
        TBroadcastOutput *o = BroadcastSettings->BOutputs->Items(Idx);
        o->sServer = ed_server->text();
        o->sPassword = ed_Password->text();
        o->bPublic = chk_public->isChecked();
        // Empty selections fall back to defaults: bitrate 128, format 0, sample rate 44100, and
        // encoding and relay type 0.
        o->iBitrate = cb_Bitrate->currentIndex() < 0 ? 128 : cb_Bitrate->currentData().toInt();
        o->iFormat = std::max(0, SelectedFormat());
        o->iSampleRate = cbSampleFreq->currentIndex() < 0 ? 44100 : cbSampleFreq->currentData().toInt();
        // Row 0 or 1 becomes 1 or 2 channels.
        o->iChannels = cbChans->currentIndex() + 1;
        o->sDisplayName = edDisplayName->text();
        o->ReconnectMS = int(nbAutoReconnect->value()) * 1000;
        o->sStreamTitle = ed_title->text();
        o->sStreamUrl = ed_url->text();
        o->sStreamDescription = ed_desc->text();
        o->sStreamGenre = ed_genre->text();
        o->sBroadcastICQ = ed_ICQ->text();
        o->sBroadcastAIM = ed_AIM->text();
        o->sBroadcastIRC = ed_IRC->text();
        o->OverrideInfo = chOverrideInfo->isChecked();
        o->iEncoding = std::max(0, cbMetaEnc->currentIndex());
        o->bDoNotSendMetadata = chDoNotSendMetadata->isChecked();
        o->bUseCustomTitleFormat = chCustomTitleFormat->isChecked();
        o->sCustomTitleFormat = edCustomTitleFormat->text();
        o->bUseRelay = rbStatsFromRelay->isChecked();
        // Rejoins address and port as "host:port". An empty port still leaves the colon, so "host"
        // becomes "host:".
        o->sRelayAddress = QStringLiteral("%1:%2").arg(edRelayServerAddress->text().trimmed(), edRelayPort->text().trimmed());
        o->iRelayType = std::max(0, cbRelayServerType->currentIndex());
        o->sRelayMount = edRelayMount->text();
        o->sAdminPassword = ed_adminpass->text();
        o->bRelaySSL = chStatsSSL->isChecked();
        // The restart question is asked only when the user changed something, the output is
        // enabled, it has a live encoder handle, and broadcasting is on.
        ask = FEncoderChanged && o->bEnabled && o->hEncoder != 0 && BroadcastSettings->bEnableBroadcast;
    }
    if (ask && MyMessageBox(sConfirm->text(), QStringLiteral("Settings changed"), orvanta::MB_YESNO | orvanta::MB_ICONQUESTION)
                   == orvanta::IDYES)
        StartEncoder(Idx);
    accept();
}
