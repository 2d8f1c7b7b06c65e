/*
 * Implements one TItemDialog subclass for each special item kind: URL stream, line input,
 * text-to-speech, say time, DTMF sequence and timed pause. Each constructor fills FForm and, when
 * given an existing item string, loads the fields from it. BuildName turns the fields back into an
 * item string through the matching Build function. The Show functions run a dialog modally through
 * runDialog. TSpecialItemDialogs forwards to them and adds the track-list and teaser dialogs and
 * an input query.
 */
#include "player/ui/items/special_item_dialogs.h"

#include "player/ui/items/teaser_dialog.h"
#include "player/ui/items/tracklist_dialog.h"

#include "audio/prelisten/prelisten.h"
#include "controls/frm_myinputquery.h"
#include "core/items/ov_specialitems.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/ui/mz_dialogs.h"
#include "core/util/mz_utils_msgbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

QSpinBox *itemSpin(const QString &AName, int AMin, int AMax, int AValue)
{
    auto *s = new QSpinBox;
    s->setObjectName(AName);
    s->setRange(AMin, AMax);
    // The value is set after the range, so it is clamped into it.
    s->setValue(AValue);
    return s;
}

// Edits with their unit labels right after them.
QWidget *unitRow(const QList<QPair<QSpinBox *, QString>> &AParts)
{
    auto *w = new QWidget;
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    for (const auto &p : AParts) {
        h->addWidget(p.first);
        auto *l = new QLabel(p.second);
        // Each unit label is named after its edit plus "Unit", e.g. "edMinutesUnit", so every
        // label gets its own object name.
        l->setObjectName(p.first->objectName() + QStringLiteral("Unit"));
        h->addWidget(l);
    }
    // The stretch keeps the edits and labels packed to the left.
    h->addStretch();
    return w;
}

} // namespace

TStringQryFrm::TStringQryFrm(const QString &AHistory, bool AHideTitle, const QString &AItem, const QString &AItemTitle,
                             QWidget *AParent)
    : TItemDialog(QStringLiteral("StringQryFrm"), QStringLiteral("Enter URL"), QStringLiteral("AddURL.Captions"), AParent)
{
    cbURL = new QComboBox;
    cbURL->setObjectName(QStringLiteral("cbURL"));
    cbURL->setEditable(true);
    cbURL->addItems(UrlHistoryList(AHistory));
    FForm->addRow(new QLabel(QStringLiteral("Enter http, ftp or mms stream URL.")));
    FForm->addRow(cbURL);
    // Each part of the duration allows 0 to 6000. All three at zero means an infinite stream.
    edHours = itemSpin(QStringLiteral("edHours"), 0, 6000, 0);
    edMinutes = itemSpin(QStringLiteral("edMinutes"), 0, 6000, 0);
    edSeconds = itemSpin(QStringLiteral("edSeconds"), 0, 6000, 0);
    FForm->addRow(QStringLiteral("Stream duration, 0=infinite"),
                  unitRow({{edHours, QStringLiteral("hour")}, {edMinutes, QStringLiteral("min")},
                           {edSeconds, QStringLiteral("sec")}}));
    chPodcast = new QCheckBox(QStringLiteral("Podcast"));
    chPodcast->setObjectName(QStringLiteral("chPodcast"));
    FForm->addRow(chPodcast);
    AddTitleRow(AHideTitle, AItemTitle);
    // A new item starts with an empty URL and a zero duration; an existing one is split into its
    // fields by UrlFieldsOf.
    if (!AItem.isEmpty()) {
        const TUrlFields f = UrlFieldsOf(AItem);
        cbURL->setEditText(f.Url);
        chPodcast->setChecked(f.Podcast);
        edHours->setValue(f.Hours);
        edMinutes->setValue(f.Minutes);
        edSeconds->setValue(f.Seconds);
    } else {
        cbURL->setEditText(QString());
    }
    // Typed after the fields were filled: a duration written after the URL sets the minutes.
    connect(cbURL, &QComboBox::editTextChanged, this, [this](const QString &T) { edMinutes->setValue(UrlTextMinutes(T)); });
}

bool TStringQryFrm::Validate()
{
    // Only a completely empty URL is refused. The message box appears, and OK leaves the dialog
    // open.
    if (!cbURL->currentText().isEmpty())
        return true;
    MyMessageBox(QStringLiteral("URL required."), QStringLiteral("Error"), orvanta::MB_ICONERROR);
    return false;
}

QString TStringQryFrm::BuildName() const
{
    TUrlFields f;
    // The combo box's current text is used, so a typed URL counts as much as a history entry.
    f.Url = cbURL->currentText();
    f.Podcast = chPodcast->isChecked();
    f.Hours = edHours->value();
    f.Minutes = edMinutes->value();
    f.Seconds = edSeconds->value();
    return BuildUrlItem(f);
}

TFrmAddLineIn::TFrmAddLineIn(bool AHideTitle, const QString &AItem, const QString &AItemTitle, QWidget *AParent)
    : TItemDialog(QStringLiteral("FrmAddLineIn"), QStringLiteral("Line Input"), QStringLiteral("AddLineIn.Captions"),
                  AParent)
{
    cbInput = new QComboBox;
    cbInput->setObjectName(QStringLiteral("cbInput"));
    cbInput->addItems({QStringLiteral("Input 1"), QStringLiteral("Input 2"), QStringLiteral("Input 3")});
    FForm->addRow(cbInput);
    edMinutes = itemSpin(QStringLiteral("edMinutes"), 0, 6000, 0);
    edSeconds = itemSpin(QStringLiteral("edSeconds"), 0, 6000, 0);
    FForm->addRow(QStringLiteral("Enter duration, 0 = infinite"),
                  unitRow({{edMinutes, QStringLiteral("min")}, {edSeconds, QStringLiteral("sec")}}));
    AddTitleRow(AHideTitle, AItemTitle);
    if (!AItem.isEmpty()) {
        const TLineInFields f = LineInFieldsOf(AItem);
        // The input is stored by index, so "Input 1" is 0 and "Input 3" is 2.
        cbInput->setCurrentIndex(f.Input);
        edMinutes->setValue(f.Minutes);
        edSeconds->setValue(f.Seconds);
    }
}

QString TFrmAddLineIn::BuildName() const
{
    TLineInFields f;
    f.Input = cbInput->currentIndex();
    f.Minutes = edMinutes->value();
    f.Seconds = edSeconds->value();
    return BuildLineInItem(f);
}

TAddTTSFrm::TAddTTSFrm(const QString &AItem, QWidget *AParent)
    : TItemDialog(QStringLiteral("AddTTSFrm"), QStringLiteral("Text-to-Speech"), QStringLiteral("AddTTS.Captions"), AParent)
{
    mmText = new QPlainTextEdit;
    mmText->setObjectName(QStringLiteral("mmText"));
    // The filter lets eventFilter see this box's keys before the box does.
    mmText->installEventFilter(this);
    FForm->addRow(new QLabel(QStringLiteral("Text to say:")));
    FForm->addRow(mmText);
    cbSpeed = new QComboBox;
    cbSpeed->setObjectName(QStringLiteral("cbSpeed"));
    // Speeds run from -9 to 9, and BuildName parses the chosen text back into an integer.
    for (int i = -9; i <= 9; ++i)
        cbSpeed->addItem(QString::number(i));
    cbSpeed->setCurrentText(QStringLiteral("0"));
    FForm->addRow(QStringLiteral("Speed"), cbSpeed);
    auto *select = new QPushButton(QStringLiteral("Select file"));
    select->setObjectName(QStringLiteral("btnSelectFile"));
    auto *test = new QPushButton(QStringLiteral("Test"));
    test->setObjectName(QStringLiteral("btnTest"));
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(select);
    h->addWidget(test);
    h->addStretch();
    FForm->addRow(row);
    connect(select, &QPushButton::clicked, this, [this] {
        const QString fn = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                        QStringLiteral("Text files (*.txt);;All files (*)"));
        // The chosen file's path, not its contents, goes into the text. A cancelled file dialog
        // leaves the text as it was.
        if (!fn.isEmpty())
            mmText->setPlainText(fn);
    });
    connect(test, &QPushButton::clicked, this, [this] {
        try {
            // Builds the item from the current fields and prelistens it. A std::exception from
            // either step is shown in an error box and does not escape the handler.
            ShowPrelisten(BuildName(), nullptr);
        } catch (const std::exception &e) {
            MyMessageBox(QString::fromUtf8(e.what()), QStringLiteral("Error"), orvanta::MB_ICONERROR);
        }
    });
    if (!AItem.isEmpty()) {
        mmText->setPlainText(GetTTSText(AItem));
        // On a combo box that is not editable, a speed with no matching entry leaves the selection
        // at "0".
        cbSpeed->setCurrentText(QString::number(TtsSpeedOf(AItem)));
    }
}

bool TAddTTSFrm::eventFilter(QObject *AObject, QEvent *AEvent)
{
    // Enter does not add a line: the text is one item line.
    if (AObject == mmText && AEvent->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(AEvent)->key();
        // Returning true consumes the key, so it neither breaks the line nor reaches the dialog's
        // default button.
        if (k == Qt::Key_Return || k == Qt::Key_Enter)
            return true;
    }
    return TItemDialog::eventFilter(AObject, AEvent);
}

QString TAddTTSFrm::BuildName() const
{
    return BuildTtsItem(cbSpeed->currentText().toInt(), mmText->toPlainText());
}

TAddSayTimeFrm::TAddSayTimeFrm(QWidget *AParent)
    : TItemDialog(QStringLiteral("AddSayTimeFrm"), QStringLiteral("Say time"), QStringLiteral("AddSayTime.Captions"),
                  AParent)
{
    // The folder starts as the profile's last one, or empty when there is no profile.
    edFolder = new QLineEdit(Profile ? Profile->LastTimeFolder : QString());
    edFolder->setObjectName(QStringLiteral("edFolder"));
    FForm->addRow(new QLabel(QStringLiteral("Select folder where sound files are located:")));
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(edFolder);
    auto *browse = new QPushButton(QStringLiteral("..."));
    browse->setObjectName(QStringLiteral("btnBrowse"));
    auto *help = new QPushButton(QStringLiteral("?"));
    help->setObjectName(QStringLiteral("btnHelp"));
    h->addWidget(browse);
    h->addWidget(help);
    FForm->addRow(row);
    connect(browse, &QPushButton::clicked, this, [this] {
        QString folder = edFolder->text();
        // SelectFolder updates folder in place, and the edit changes only when it returns true.
        if (SelectFolder(this, folder))
            edFolder->setText(folder);
    });
    connect(help, &QPushButton::clicked, this,
            [] { ShowHtmlHelp(GetHelpFileName() + QStringLiteral("::/automatic_time_announcements.htm")); });
}

bool TAddSayTimeFrm::Validate()
{
    // Used for its side effect: it stores the folder in the profile on OK and never refuses.
    if (Profile)
        Profile->LastTimeFolder = edFolder->text();
    return true;
}

QString TAddSayTimeFrm::BuildName() const
{
    return BuildSayTimeItem(edFolder->text());
}

TDTMFGenFrm::TDTMFGenFrm(const QString &AItem, QWidget *AParent)
    : TItemDialog(QStringLiteral("DTMFGenFrm"), QStringLiteral("DTMF Tone Generator"), QStringLiteral("DtmfGen.Captions"),
                  AParent)
{
    // The DTMF dialog keeps its normal font, because showEvent skips ApplyAuxFont when FAuxFont is
    // false.
    FAuxFont = false;
    edSequence = new QLineEdit(AItem.isEmpty() ? QString() : GetDTMFSequence(AItem));
    edSequence->setObjectName(QStringLiteral("edSequence"));
    FForm->addRow(QStringLiteral("Sequence"), edSequence);
}

QString TDTMFGenFrm::BuildName() const
{
    return BuildDtmfItem(edSequence->text());
}

TTimedPauseFrm::TTimedPauseFrm(const QString &AItem, const QString &AItemTitle, QWidget *AParent)
    : TItemDialog(QStringLiteral("TimedPauseFrm"), QStringLiteral("Timed pause"), QStringLiteral("AddPause.Captions"),
                  AParent)
{
    // Pauses run from 1 to 30000 seconds, and a new item starts at 1.
    edSeconds = itemSpin(QStringLiteral("edSeconds"), 1, 30000, AItem.isEmpty() ? 1 : PauseSecondsOf(AItem));
    FForm->addRow(QStringLiteral("Enter duration"), unitRow({{edSeconds, QStringLiteral("sec")}}));
    // The title row is never hidden here.
    AddTitleRow(false, AItemTitle);
}

QString TTimedPauseFrm::BuildName() const
{
    return BuildPauseItem(edSeconds->value());
}

namespace {

template <typename D>
bool runDialog(D &ADialog, QString &AName, QString *ATitle)
{
    // The outputs are cleared first, so a cancel leaves them empty rather than holding old values.
    AName.clear();
    if (ATitle)
        ATitle->clear();
    if (ADialog.exec() != QDialog::Accepted)
        return false;
    AName = ADialog.Name();
    // Dialogs without a title pass nullptr and get no title back.
    if (ATitle)
        *ATitle = ADialog.Title();
    return true;
}

} // namespace

bool ShowAddUrlDialog(QString &Name, QString &Title, const QString &History, bool HideTitle, const QString &Item,
                      const QString &ItemTitle)
{
    TStringQryFrm d(History, HideTitle, Item, ItemTitle);
    return runDialog(d, Name, &Title);
}

bool ShowAddLineInDialog(QString &Name, QString &Title, bool HideTitle, const QString &Item, const QString &ItemTitle)
{
    TFrmAddLineIn d(HideTitle, Item, ItemTitle);
    return runDialog(d, Name, &Title);
}

bool ShowAddTtsDialog(QString &Name, const QString &Item)
{
    TAddTTSFrm d(Item);
    return runDialog(d, Name, nullptr);
}

bool ShowAddSayTimeDialog(QString &Name)
{
    TAddSayTimeFrm d;
    return runDialog(d, Name, nullptr);
}

bool ShowDtmfGenDialog(QString &Name, const QString &Item)
{
    TDTMFGenFrm d(Item);
    return runDialog(d, Name, nullptr);
}

bool ShowAddPauseDialog(QString &Name, QString &Title, const QString &Item, const QString &ItemTitle)
{
    TTimedPauseFrm d(Item, ItemTitle);
    return runDialog(d, Name, &Title);
}

bool TSpecialItemDialogs::AddUrl(QString &Name, QString &Title, const QString &History, bool HideTitle,
                                 const QString &Item, const QString &ItemTitle)
{
    return ShowAddUrlDialog(Name, Title, History, HideTitle, Item, ItemTitle);
}

bool TSpecialItemDialogs::AddLineIn(QString &Name, QString &Title, bool HideTitle, const QString &Item,
                                    const QString &ItemTitle)
{
    return ShowAddLineInDialog(Name, Title, HideTitle, Item, ItemTitle);
}

bool TSpecialItemDialogs::AddTts(QString &Name, const QString &Item)
{
    return ShowAddTtsDialog(Name, Item);
}

bool TSpecialItemDialogs::DtmfGen(QString &Name, const QString &Item)
{
    return ShowDtmfGenDialog(Name, Item);
}

bool TSpecialItemDialogs::AddPause(QString &Name, QString &Title, const QString &Item, const QString &ItemTitle)
{
    return ShowAddPauseDialog(Name, Title, Item, ItemTitle);
}

bool TSpecialItemDialogs::AddTrackList(QString &Name, const QString &Item)
{
    return ShowAddTrackListDialog(Name, Item);
}

bool TSpecialItemDialogs::Teaser(QString &Name, QString &Title, const QString &Item, const QString &ItemTitle)
{
    return ShowTeaserDialog(Name, Title, Item, ItemTitle);
}

bool TSpecialItemDialogs::InputQuery(const QString &Caption, const QString &Prompt, QString &Value)
{
    return MyInputQuery(Caption, Prompt, Value);
}
