/*
 * Builds a wizard of seven stacked pages: page 0 picks what a scheduler event should do, and pages
 * 1 to 6 hold the details for the choices that need them. For a choice without a detail page, Next
 * runs its picker or dialog at once; for the others it moves to the matching detail page. On
 * success Next stores the action text in Res and accepts. Detail pages are turned into text by
 * ComposeWizardText from the snapshot Answers takes; the announcement and track-list choices
 * instead take the text their item dialog returns.
 */
#include "scheduler/ui/frm_schedulewiz.h"

#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/ui/mz_dialogs.h"
#include "player/items/item_texts.h"
#include "player/ui/items/special_item_dialogs.h"
#include "scheduler/ui/frm_eventactions.h"
#include "core/ui/com_translate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orvanta::scheduler {

namespace {

// Creates a named radio button in ALayout. Once the layout sits on a page, the button is a child
// of that page's widget, so Qt's auto-exclusivity makes all radio buttons of one page a single
// choice, including those in nested row layouts.
QRadioButton *radio(QLayout *ALayout, const char *AName, const QString &AText)
{
    auto *r = new QRadioButton(AText);
    r->setObjectName(QString::fromLatin1(AName));
    ALayout->addWidget(r);
    return r;
}

// Appends a page to the stack and returns its vertical layout through ALayout. Pages get their
// index from the order of calls, and page0 relies on that order: 0 choice, 1 actions, 2
// announcement, 3 one track, 4 generate, 5 download, 6 relay.
QWidget *page(QStackedWidget *AStack, const QString &AHeading, QVBoxLayout **ALayout)
{
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    if (!AHeading.isEmpty()) {
        auto *h = new QLabel(AHeading);
        QFont f = h->font();
        f.setBold(true);
        h->setFont(f);
        l->addWidget(h);
    }
    AStack->addWidget(w);
    *ALayout = l;
    return w;
}

} // namespace

TScheduleWizFrm::TScheduleWizFrm(ISpecialItemDialogs &ADialogs, const QStringList &AGroups, QWidget *AParent)
    : QDialog(AParent), FDialogs(ADialogs)
{
    setObjectName(QStringLiteral("ScheduleWizFrm"));
    setWindowTitle(QStringLiteral("Scheduler Wizard"));
    // Default pickers, replaceable by callers; each returns empty text on cancel. AskProgram gives
    // the run dialog's edit text only when that dialog is accepted.
    AskFile = [this] { return QFileDialog::getOpenFileName(this); };
    AskFolder = [this] {
        QString folder;
        return SelectFolder(this, folder) ? folder : QString();
    };
    AskProgram = [this] {
        TFrmRun f(this);
        return f.exec() == QDialog::Accepted ? f.Edit1->text() : QString();
    };

    auto *main = new QVBoxLayout(this);
    PageControl1 = new QStackedWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    main->addWidget(PageControl1);
    QVBoxLayout *l;

    // RadioButton1 starts checked, so page 0 always has a choice set when Next reads it.
    page(PageControl1, QStringLiteral("Select action:"), &l);
    RadioButton1 = radio(l, "RadioButton1", QStringLiteral("Play a track or playlist"));
    RadioButton2 = radio(l, "RadioButton2", QStringLiteral("Play Internet stream"));
    RadioButton3 = radio(l, "RadioButton3", QStringLiteral("Play one track from a playlist or folder"));
    RadioButton4 = radio(l, "RadioButton4", QStringLiteral("Select random playlist a from folder"));
    RadioButton5 = radio(l, "RadioButton5", QStringLiteral("Perform an action"));
    RadioButton10 = radio(l, "RadioButton10", QStringLiteral("Play all tracks from a folder"));
    RadioButton11 = radio(l, "RadioButton11", QStringLiteral("Play \"Line Input\""));
    RadioButton12 = radio(l, "RadioButton12", QStringLiteral("Start a program"));
    RadioButton13 = radio(l, "RadioButton13", QStringLiteral("Automatic announcement"));
    RadioButton9 = radio(l, "RadioButton9", QStringLiteral("Generate a playlist"));
    RadioButton16 = radio(l, "RadioButton16", QStringLiteral("Download a file or podcast"));
    rbWizRelay = radio(l, "rbWizRelay", QStringLiteral("Relay"));
    RadioButton1->setChecked(true);

    page(PageControl1, RadioButton5->text(), &l);
    RadioButton6 = radio(l, "RadioButton6", QStringLiteral("Stop playback"));
    RadioButton7 = radio(l, "RadioButton7", QStringLiteral("Next track"));
    auto *vol = new QHBoxLayout;
    RadioButton8 = radio(vol, "RadioButton8", QStringLiteral("Set volume (0-100)"));
    UpDown1 = new QSpinBox;
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setRange(0, 100);
    UpDown2 = new QSpinBox;
    UpDown2->setObjectName(QStringLiteral("UpDown2"));
    UpDown2->setRange(0, 30000);
    vol->addWidget(UpDown1);
    vol->addWidget(new QLabel(QStringLiteral("fade")));
    vol->addWidget(UpDown2);
    vol->addWidget(new QLabel(QStringLiteral("ms")));
    vol->addStretch();
    l->addLayout(vol);
    auto *backup = new QHBoxLayout;
    rbSettingsBackup = radio(backup, "rbSettingsBackup", QStringLiteral("Create settings backup"));
    edBackupFN = new QLineEdit;
    edBackupFN->setObjectName(QStringLiteral("edBackupFN"));
    backup->addWidget(edBackupFN);
    l->addLayout(backup);
    auto *enc = new QHBoxLayout;
    rbChangeEncoderSrc = radio(enc, "rbChangeEncoderSrc", QStringLiteral("Change streaming encoder source"));
    cbEncSrc = new QComboBox;
    cbEncSrc->setObjectName(QStringLiteral("cbEncSrc"));
    cbEncSrc->addItems({QStringLiteral("Audio mix"), QStringLiteral("Input 1"), QStringLiteral("Input 2")});
    enc->addWidget(cbEncSrc);
    l->addLayout(enc);
    rbStopAllOverlays = radio(l, "rbStopAllOverlays", QStringLiteral("Stop all overlay playback events"));
    auto *grp = new QHBoxLayout;
    rbEventGroup = radio(grp, "rbEventGroup", QStringLiteral("Event group"));
    cbEvGroupAction = new QComboBox;
    cbEvGroupAction->setObjectName(QStringLiteral("cbEvGroupAction"));
    cbEvGroupAction->addItems({QStringLiteral("Enable"), QStringLiteral("Disable")});
    cbEvGroup = new QComboBox;
    cbEvGroup->setObjectName(QStringLiteral("cbEvGroup"));
    cbEvGroup->setEditable(true);
    cbEvGroup->addItems(AGroups);
    grp->addWidget(cbEvGroupAction);
    grp->addWidget(cbEvGroup);
    l->addLayout(grp);
    RadioButton6->setChecked(true);
    // Editing a value selects the radio button it belongs to, so Answers reports the action whose
    // value changed. These connections come after the ranges and items are set, so the combo box's
    // first item becoming current during construction does not select the encoder action.
    connect(UpDown1, &QSpinBox::valueChanged, RadioButton8, [this] { RadioButton8->setChecked(true); });
    connect(UpDown2, &QSpinBox::valueChanged, RadioButton8, [this] { RadioButton8->setChecked(true); });
    connect(cbEncSrc, &QComboBox::currentIndexChanged, rbChangeEncoderSrc, [this] { rbChangeEncoderSrc->setChecked(true); });

    page(PageControl1, RadioButton13->text(), &l);
    RadioButton14 = radio(l, "RadioButton14", QStringLiteral("Time announcement"));
    RadioButton15 = radio(l, "RadioButton15", QStringLiteral("Text-to-Speech"));
    rbTeaser = radio(l, "rbTeaser", QStringLiteral("Teaser"));
    RadioButton17 = radio(l, "RadioButton17", QStringLiteral("DTMF"));
    rbTeaser->setChecked(true);

    page(PageControl1, RadioButton3->text(), &l);
    rbTrackList = radio(l, "rbTrackList", RadioButton3->text() + QStringLiteral(" (Track List)"));
    rbGetFile = radio(l, "rbGetFile", QStringLiteral("Select one track from a folder"));
    rbTrackList->setChecked(true);
    auto *gf = new QFormLayout;
    cbGetFileMethod = new QComboBox;
    cbGetFileMethod->setObjectName(QStringLiteral("cbGetFileMethod"));
    cbGetFileMethod->addItems({QStringLiteral("Random"), QStringLiteral("Newest"), QStringLiteral("Oldest")});
    chGetFileDelete = new QCheckBox(QStringLiteral("Delete after playback"));
    chGetFileDelete->setObjectName(QStringLiteral("chGetFileDelete"));
    edGetFileFolder = new QLineEdit;
    edGetFileFolder->setObjectName(QStringLiteral("edGetFileFolder"));
    gf->addRow(QStringLiteral("Select track:"), cbGetFileMethod);
    gf->addRow(chGetFileDelete);
    gf->addRow(QStringLiteral("Folder"), edGetFileFolder);
    l->addLayout(gf);
    // The get-file settings are enabled only while rbGetFile is checked. toggled fires on both
    // check and uncheck. The direct call below sets the first state, because rbTrackList was
    // checked before this connection existed.
    auto enableGetFile = [this] {
        for (QWidget *w : {static_cast<QWidget *>(cbGetFileMethod), static_cast<QWidget *>(chGetFileDelete),
                           static_cast<QWidget *>(edGetFileFolder)})
            w->setEnabled(rbGetFile->isChecked());
    };
    connect(rbGetFile, &QRadioButton::toggled, this, enableGetFile);
    enableGetFile();

    page(PageControl1, RadioButton9->text(), &l);
    ComboBox1 = new QComboBox;
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->addItems(WizardTemplateNames());
    // An editable combo box with no current index shows empty text, so Template stays empty until
    // a template is picked or typed.
    ComboBox1->setCurrentIndex(-1);
    chGenOnly = new QCheckBox(QStringLiteral("Save genertated playlist to a file (do not start playback)"));
    chGenOnly->setObjectName(QStringLiteral("chGenOnly"));
    edGenFilename = new QLineEdit;
    edGenFilename->setObjectName(QStringLiteral("edGenFilename"));
    edGenFilename->setEnabled(false);
    connect(chGenOnly, &QCheckBox::toggled, edGenFilename, &QWidget::setEnabled);
    l->addWidget(new QLabel(QStringLiteral("Select template:")));
    l->addWidget(ComboBox1);
    l->addWidget(chGenOnly);
    auto *gn = new QHBoxLayout;
    gn->addWidget(new QLabel(QStringLiteral("File name")));
    gn->addWidget(edGenFilename);
    l->addLayout(gn);

    page(PageControl1, QString(), &l);
    auto *dl = new QFormLayout;
    edDownloadUrl = new QLineEdit;
    edDownloadUrl->setObjectName(QStringLiteral("edDownloadUrl"));
    chDownloadPodcast = new QCheckBox(QStringLiteral("Podcast"));
    chDownloadPodcast->setObjectName(QStringLiteral("chDownloadPodcast"));
    edDownloadSave = new QLineEdit;
    edDownloadSave->setObjectName(QStringLiteral("edDownloadSave"));
    dl->addRow(QStringLiteral("URL"), edDownloadUrl);
    dl->addRow(chDownloadPodcast);
    dl->addRow(QStringLiteral("Save to"), edDownloadSave);
    l->addLayout(dl);

    page(PageControl1, QStringLiteral("Relay"), &l);
    rbRelayStart = radio(l, "rbRelayStart", QStringLiteral("Start relay"));
    edRelayURL = new QLineEdit;
    edRelayURL->setObjectName(QStringLiteral("edRelayURL"));
    l->addWidget(edRelayURL);
    rbRelayStop = radio(l, "rbRelayStop", QStringLiteral("Stop relay"));
    rbRelayStart->setChecked(true);
    // The URL field is usable only while Start relay is checked.
    connect(rbRelayStart, &QRadioButton::toggled, edRelayURL, &QWidget::setEnabled);
    // Runs once every page exists. The cast holds because page() gives every page a QVBoxLayout,
    // and the stretch keeps each page's controls at its top.
    for (int i = 0; i < PageControl1->count(); ++i)
        static_cast<QVBoxLayout *>(PageControl1->widget(i)->layout())->addStretch();

    auto *buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("< Prev"));
    Button1->setObjectName(QStringLiteral("Button1"));
    // Prev starts disabled because the wizard opens on page 0. Next is the default button, so
    // Enter advances.
    Button1->setEnabled(false);
    Button2 = new QPushButton(QStringLiteral("Next >"));
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setDefault(true);
    Button3 = new QPushButton(QStringLiteral("Cancel"));
    Button3->setObjectName(QStringLiteral("Button3"));
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    main->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TScheduleWizFrm::Prev);
    connect(Button2, &QPushButton::clicked, this, &TScheduleWizFrm::Next);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
    TranslateCaptions(this, QStringLiteral("ScheduleWizard.Captions"), false);
}

void TScheduleWizFrm::SetGenerateOnly()
{
    // Checking the box also enables edGenFilename through the toggled connection, and disabling
    // the box keeps it from being unchecked.
    chGenOnly->setChecked(true);
    chGenOnly->setEnabled(false);
}

int TScheduleWizFrm::Page() const
{
    return PageControl1->currentIndex();
}

TWizardAnswers TScheduleWizFrm::Answers() const
{
    // Reads every detail control, whatever page is shown, along with the current page index.
    TWizardAnswers a;
    a.Page = Page();
    // Page 1's radio buttons exclude each other, so at most one test matches; when none of these
    // is checked, RadioButton6 is the one left, giving waStop.
    a.Action = RadioButton7->isChecked()          ? waNext
               : RadioButton8->isChecked()        ? waSetVolume
               : rbSettingsBackup->isChecked()    ? waBackup
               : rbChangeEncoderSrc->isChecked()  ? waEncoderSource
               : rbStopAllOverlays->isChecked()   ? waStopOverlays
               : rbEventGroup->isChecked()        ? waEventGroup
                                                  : waStop;
    a.Volume = UpDown1->value();
    a.FadeMs = UpDown2->value();
    a.BackupFile = edBackupFN->text();
    a.EncoderSource = cbEncSrc->currentIndex();
    a.GroupAction = cbEvGroupAction->currentIndex();
    a.Group = cbEvGroup->currentText();
    a.GetFileMethod = cbGetFileMethod->currentIndex();
    a.GetFileDelete = chGetFileDelete->isChecked();
    a.GetFileFolder = edGetFileFolder->text();
    a.GenOnly = chGenOnly->isChecked();
    a.Template = ComboBox1->currentText();
    a.GenFileName = edGenFilename->text();
    a.Podcast = chDownloadPodcast->isChecked();
    a.Url = edDownloadUrl->text();
    a.SaveTo = edDownloadSave->text();
    a.RelayStart = rbRelayStart->isChecked();
    a.RelayUrl = edRelayURL->text();
    return a;
}

bool TScheduleWizFrm::page0(int &ANext)
{
    // ANext must come in as 0, as Next passes it. A choice with a detail page sets ANext and
    // returns false, so Next moves there. Any other choice opens its picker now and returns true
    // only for non-empty Res; after a cancel, ANext stays 0 and the wizard stays on page 0.
    QString name, title;
    if (RadioButton3->isChecked())
        ANext = 3;
    else if (RadioButton5->isChecked())
        ANext = 1;
    else if (RadioButton13->isChecked())
        ANext = 2;
    else if (RadioButton9->isChecked())
        ANext = 4;
    else if (RadioButton16->isChecked())
        ANext = 5;
    else if (rbWizRelay->isChecked())
        ANext = 6;
    if (ANext != 0)
        return false;
    if (RadioButton1->isChecked())
        Res = AskFile();
    else if (RadioButton2->isChecked())
        Res = FDialogs.AddUrl(name, title, Profile ? Profile->UrlHistory : QString(), true, QString(), QString())
                  ? name
                  : QString();
    else if (RadioButton4->isChecked())
        Res = [&] { const QString f = AskFolder(); return f.isEmpty() ? f : RandomPlaylistCommand(f); }();
    else if (RadioButton10->isChecked())
        Res = AskFolder();
    else if (RadioButton11->isChecked())
        Res = FDialogs.AddLineIn(name, title, true, QString(), QString()) ? LineInputResult(name) : QString();
    else if (RadioButton12->isChecked())
        Res = [&] { const QString p = AskProgram(); return p.isEmpty() ? p : RunProgramCommand(p); }();
    return !Res.isEmpty();
}

void TScheduleWizFrm::Next()
{
    // next = -1 keeps a detail page shown after its dialog is cancelled. Any other value goes to
    // showPage, which on success is page 0 just before accept, so Page() reads 0 after the wizard
    // closes.
    int next = 0;
    bool done = false;
    QString name, title;
    switch (Page()) {
    case 0:
        done = page0(next);
        break;
    case 2: {
        bool ok = false;
        // When none of the first three announcement buttons is checked, RadioButton17 is the one
        // left, so the DTMF dialog opens.
        if (RadioButton14->isChecked())
            ok = ShowAddSayTimeDialog(name);
        else if (RadioButton15->isChecked())
            ok = FDialogs.AddTts(name, QString());
        else if (rbTeaser->isChecked())
            ok = FDialogs.Teaser(name, title, QString(), QString());
        else
            ok = FDialogs.DtmfGen(name, QString());
        if (ok) {
            Res = name;
            done = true;
        } else {
            next = -1;
        }
        break;
    }
    case 3:
        if (rbTrackList->isChecked()) {
            if (FDialogs.AddTrackList(name, QString())) {
                Res = name;
                done = true;
            } else {
                next = -1;
            }
            break;
        }
        // Answers is read before showPage below returns to page 0, so the page index it records is
        // the detail page.
        Res = ComposeWizardText(Answers());
        done = true;
        break;
    default:
        Res = ComposeWizardText(Answers());
        done = true;
        break;
    }
    if (next != -1)
        showPage(next);
    if (done)
        accept();
}

void TScheduleWizFrm::Prev()
{
    // Every detail page is entered from page 0, so Prev goes straight back there.
    showPage(0);
}

void TScheduleWizFrm::showPage(int APage)
{
    PageControl1->setCurrentIndex(APage);
    Button1->setEnabled(APage != 0);
}

} // namespace orvanta::scheduler
