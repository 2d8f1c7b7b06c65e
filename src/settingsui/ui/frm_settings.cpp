/*
 * Builds the settings dialog. A category tree on the left picks a page in a stack; most pages are
 * generated from the settings binding table, and a few are built by hand (file types, style,
 * start-up options, device rows, broadcast and control pages). Every show reloads all pages: a
 * binding session reads the stored values from the player, system and profile objects,
 * SetControlValue puts them into the generated widgets, and the session records what the widgets
 * show. OK validates, reads the widgets back through ControlValues, writes the session and the
 * extra files, saves the ini objects, reinitialises changed output devices and may ask for a
 * restart. ShowSettingsDialog copies a run record in, and copies it back out only on OK.
 */
#include "settingsui/ui/frm_settings.h"

#include "core/items/ov_audiohelpers.h"
#include "core/settings/broadcast_outputs.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_lang.h"
#include "core/ui/com_translate.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "core/ui/mz_dialogs.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/mz_utils_process.h"
#include "audio/device/audio_device.h"
#include "audio/device/mz_input.h"
#include "core/settings/help_pages.h"
#include "player/core/guard_process.h"
#include "player/core/player_globals.h"
#include "core/settings/com_filetypes.h"
#include "settingsui/dialog/device_labels.h"
#include "settingsui/dialog/settings_checks.h"
#include "settingsui/dialog/settings_tree.h"
#include "settingsui/dialog/startup_files.h"
#include "services/settingsui/settings_subdialogs.h"
#include "settingsui/ui/broadcast_pages.h"
#include "settingsui/ui/control_pages.h"
#include "settingsui/ui/style_page.h"
#include "settingsui/ui/file_types_page.h"
#include "settingsui/ui/form_rows.h"
#include "settingsui/ui/wheel_guard.h"
#include "core/items/basetype.h"
#include "core/items/ov_filetypes.h"
#include "platform/soundlib/sl_config.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <unistd.h>

#include <stdexcept>

namespace {

// Number of pages in pcSettings. Stack index k is the page number used by the bindings and by each
// category's K value, and FInner holds one entry per page.
constexpr int kPageCount = 15;

// One device row: its group caption and the object names of its label and its Change button. The
// row's position in its table is the slot or input index passed to the click handler.
struct TDeviceRow
{
    const char *Group, *Label, *Button;
};
// Table order is the output slot order: 0 main, 1 monitor, 2 pre-listen, 3 jingles, 4 cart, 5 and
// 6 the AUX outputs. OutputDeviceClick tests slots by these numbers.
const TDeviceRow kOutputs[] = {{"Main soundcard", "lbMixerDev", "Button16"},
                               {"Monitor soundcard", "lbMonitorDev", "Button22"},
                               {"Pre-listen", "lbPrelistenDev", "Button21"},
                               {"Jingles output", "lbJingleDev", "btJinDev"},
                               {"Cart wall output", "lbCartDev", "btCartDev"},
                               {"AUX 1", "lbAUX1Dev", "btAUX1"},
                               {"AUX 2", "lbAUX2Dev", "btAUX2"}};
const TDeviceRow kInputs[] = {{"MIC button", "lbMicBtnDev", "btMicInput"},
                              {"Input 1 (Line.In)", "lbInput1Dev", "btLine1Input"},
                              {"Input 2 (Line2.In)", "lbInput2Dev", "btLine2Input"},
                              {"Input 3 (Line3.In)", "lbInput3Dev", "btLine3Input"}};

// Built afresh on each call, so a session or a write always gets the objects the globals point to
// at that moment.
TSettingsTargets CurrentTargets()
{
    return {static_cast<QObject *>(PlayerIni), static_cast<QObject *>(SystemIni),
            static_cast<QObject *>(Profile)};
}

// The device dialogs edit the device object in place and answer true after OK. They are not in this build
// yet: the choice stays as it is.
// Main and monitor may choose no device; the low-latency driver is offered to main and monitor only.
bool RunOutputDeviceDialog(TOutputDevice &ADevice, int ASlot, QWidget *AOwner)
{
    ISettingsSubDialogs *dialogs = orvanta::SettingsSubDialogs();
    // Slots 0 and 1 (main and monitor) pass true for both flags. When no sub-dialog provider
    // exists, the answer is false, so callers skip their follow-up steps.
    return dialogs && dialogs->ShowOutputDevice(ADevice, ASlot <= 1, ASlot <= 1, AOwner);
}

bool RunInputDeviceDialog(TInputDevice &ADevice, int, QWidget *AOwner)
{
    ISettingsSubDialogs *dialogs = orvanta::SettingsSubDialogs();
    return dialogs && dialogs->ShowInputDevice(ADevice, AOwner);
}

void ErrorBox(const QString &AText)
{
    MyMessageBox(AText, QStringLiteral("Error"), orvanta::MB_OK | orvanta::MB_ICONERROR);
}

// Combo kinds that are stored as a position instead of as text. SetControlValue and ControlValues
// both branch on this, which keeps loading and saving in step.
bool ByIndex(TBindKind AKind)
{
    return AKind == TBindKind::Index || AKind == TBindKind::StorageChoice;
}

// One entry per line, CR LF between them as the other Windows programs of the station write it; empty
// lines dropped.
QString MemoText(const QPlainTextEdit *AMemo)
{
    // For example, "a\n\nb\n" becomes "a\r\nb".
    return AMemo->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QStringLiteral("\r\n"));
}

// The object name lets the later findChild lookups find the button.
QPushButton *NamedButton(const char *AName, const QString &ACaption)
{
    auto *b = new QPushButton(ACaption);
    b->setObjectName(QString::fromLatin1(AName));
    return b;
}

} // namespace

TfrmSettings::TfrmSettings(QWidget *AParent)
    : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("Settings"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // Created here so that a session exists before the first show; LoadPages replaces it with a
    // fresh one each time.
    FSession = std::make_unique<TBindingSession>(CurrentTargets());

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setIndentation(19);
    TreeView1->setFixedWidth(170);
    // A bold label above the stack; TreeChanged writes the current page's title into it.
    GroupBox8 = new QLabel(this);
    GroupBox8->setObjectName(QStringLiteral("GroupBox8"));
    QFont f = GroupBox8->font();
    f.setBold(true);
    GroupBox8->setFont(f);
    pcSettings = new QStackedWidget(this);
    pcSettings->setObjectName(QStringLiteral("pcSettings"));

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Button3"));
    auto *help = new QPushButton(QStringLiteral("?"), this);
    help->setObjectName(QStringLiteral("Button9"));
    connect(ok, &QPushButton::clicked, this, &TfrmSettings::OkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &TfrmSettings::HelpClick);

    auto *right = new QVBoxLayout;
    right->addWidget(GroupBox8);
    right->addWidget(pcSettings, 1);
    auto *top = new QHBoxLayout;
    top->addWidget(TreeView1);
    top->addLayout(right, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top, 1);
    main->addLayout(buttons);

    // BuildPages runs first so that the controls named after their bindings exist when the calls
    // after it, such as WirePageButtons, look them up by object name.
    BuildPages();
    BuildTree();
    PrepareControlPages(this);
    FBroadcast = new TBroadcastPages(this);
    WirePageButtons();
    InstallWheelGuard(this);
    // The microphone hears the amplifier while it moves; Cancel leaves that, the stored value stays.
    if (auto *amp = findChild<QSpinBox *>(QStringLiteral("tbMicAmp2")))
        connect(amp, &QSpinBox::valueChanged, this, [](int AValue) {
            if (TMzInput *mic = Audio ? Audio->GetMic(0) : nullptr)
                mic->SetAmp(AValue);
        });
    // Selecting a tree item switches both the stacked page and the title label.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *AItem) { TreeChanged(AItem); });
    resize(900, 600);
}

TfrmSettings::~TfrmSettings() = default;

void TfrmSettings::WirePageButtons()
{
    // Each block adds its button only when the bound control exists, so a binding missing from the
    // table also drops its button.
    if (auto *vt = findChild<QLineEdit *>(QStringLiteral("edVTFolder"))) {
        QPushButton *pick = NamedButton("btSelectVTfolder", QStringLiteral("..."));
        AppendToField(vt, pick);
        connect(pick, &QPushButton::clicked, this, [this, vt] {
            // An empty field starts the folder picker at the default voice-track folder; otherwise
            // it starts at the typed path, resolved against the data folder. The chosen folder is
            // written back with native separators.
            QString dir = vt->text().trimmed().isEmpty() ? GetVoiceTracksFolder() : ResolveDataFolderPath(vt->text().trimmed());
            if (SelectFolder(this, dir))
                vt->setText(QDir::toNativeSeparators(dir));
        });
    }
    if (auto *storage = findChild<QComboBox *>(QStringLiteral("cbAddInfoStorage"))) {
        QPushButton *params = NamedButton("btDBParams", QStringLiteral("Settings"));
        AppendToField(storage, params);
        connect(params, &QPushButton::clicked, this, [this, storage] {
            ISettingsSubDialogs *d = orvanta::SettingsSubDialogs();
            if (!d)
                return;
            // Storage index 2 opens the MySQL settings and any other index opens the SQLite
            // settings. Accepting either one flags a restart.
            if (storage->currentIndex() == 2 ? d->ShowMySql(this) : d->ShowSQLite(this))
                NeedRestart = true;
        });
    }
    if (auto *bed = findChild<QPlainTextEdit *>(QStringLiteral("mVTBed"))) {
        QPushButton *add = NamedButton("Button5", QStringLiteral("..."));
        AppendToField(bed, add);
        connect(add, &QPushButton::clicked, this, [this, bed] {
            const QStringList files = QFileDialog::getOpenFileNames(this, QString(), QString(), BuildPlayableFileFilter());
            for (const QString &f : files)
                bed->appendPlainText(QDir::toNativeSeparators(f));
        });
    }
    if (auto *sidechain = findChild<QCheckBox *>(QStringLiteral("chSidechain"))) {
        QPushButton *more = NamedButton("btSidechain", QStringLiteral("..."));
        AppendToField(sidechain, more);
        connect(more, &QPushButton::clicked, this, [this] {
            if (ISettingsSubDialogs *d = orvanta::SettingsSubDialogs()) {
                // Remembered so that OkClick asks the provider to store the sub-dialogs owned by
                // this window.
                FSidechainOpened = true;
                d->ShowSidechain(this);
            }
        });
    }
    if (auto *micBed = findChild<QCheckBox *>(QStringLiteral("chMicBed"))) {
        QPushButton *more = NamedButton("btSelectMicBed", QStringLiteral("..."));
        AppendToField(micBed, more);
        connect(more, &QPushButton::clicked, this, [this] {
            if (ISettingsSubDialogs *d = orvanta::SettingsSubDialogs())
                d->ShowMicBed(this);
        });
    }
    if (auto *ptt = findChild<QCheckBox *>(QStringLiteral("chPTT"))) {
        QPushButton *dsp = NamedButton("btDSPMic", QStringLiteral("DSP"));
        QPushButton *preview = NamedButton("btMicPreview", QStringLiteral("Preview"));
        preview->setCheckable(true);
        connect(dsp, &QPushButton::clicked, this, [] {
            if (ISettingsSubDialogs *d = orvanta::SettingsSubDialogs())
                d->ShowMicDSP();
        });
        // The main window's microphone button does the switching; the button shows where it ended.
        connect(preview, &QPushButton::clicked, this, [preview] {
            IPlayerForm *f = GetPlayerForm();
            if (f)
                f->SetMicButtonState(!f->GetMicButtonState());
            // The state is read back after the toggle, so the button stays unchecked when there is
            // no player form.
            preview->setChecked(f && f->GetMicButtonState());
        });
        auto *row = new QHBoxLayout;
        row->addWidget(dsp);
        row->addWidget(preview);
        row->addStretch(1);
        // FormRow reports the row of the PTT check box; the DSP and Preview buttons go into a new
        // row just below it, without a label.
        int at = -1;
        if (QFormLayout *form = FormRow(ptt, at))
            form->insertRow(at + 1, static_cast<QWidget *>(nullptr), row);
    }
    // The sound library converts rates at one fixed quality: a choice here would change nothing.
    if (auto *resample = findChild<QComboBox *>(QStringLiteral("chResampleQuality")))
        SetRowVisible(resample, false);
}

void TfrmSettings::BuildTree()
{
    // Each child carries the same page number as its category, and TreeChanged tells children
    // apart by their position under the parent.
    for (const TSettingsCategory &c : SettingsCategories()) {
        auto *node = new QTreeWidgetItem(TreeView1, QStringList{c.Caption});
        node->setData(0, Qt::UserRole, c.K);
        for (int i = 0; i < c.Children.size(); ++i) {
            auto *child = new QTreeWidgetItem(node, QStringList{c.Children[i]});
            child->setData(0, Qt::UserRole, c.K);
        }
    }
    // The children carry the captions of the inner pages they show.
    QTreeWidgetItem *playback = TreeView1->topLevelItem(2);
    // This needs at least three categories, with the third having a child.
    playback->child(0)->setText(0, QStringLiteral("Miscellaneous"));
    TreeView1->expandAll();
}

// Builds one page from every binding whose Page and InnerPage match. An optional extra widget goes
// above the form and an optional footer below it. Each binding becomes one widget named after its
// Control, so later lookups by name find it. Check boxes take the whole row with their own
// caption, while other kinds get the caption as the row label. The page is returned inside a
// scroll area.
QWidget *TfrmSettings::BuildBoundPage(int APage, int AInner, QWidget *AExtra, QWidget *AFooter)
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    if (AExtra)
        v->addWidget(AExtra);
    auto *form = new QFormLayout;
    v->addLayout(form);
    if (AFooter)
        v->addWidget(AFooter);
    v->addStretch(1);
    for (const TBinding &b : SettingsBindings()) {
        if (b.Page != APage || b.InnerPage != AInner)
            continue;
        QWidget *w = nullptr;
        // For example, Unit "dB" gives the suffix " dB"; no unit gives no suffix.
        const QString suffix = b.Unit.isEmpty() ? QString() : QLatin1Char(' ') + b.Unit;
        switch (b.Kind) {
        case TBindKind::Check:
        case TBindKind::NotUsedSlot:
        case TBindKind::DelayAfter:
        case TBindKind::OneOrZero:
            w = new QCheckBox(b.Caption);
            // Every check box reruns UpdateEnabling, because any of them may be the EnabledBy
            // switch of another binding.
            connect(static_cast<QCheckBox *>(w), &QCheckBox::toggled, this, &TfrmSettings::UpdateEnabling);
            form->addRow(QString(), w);
            break;
        case TBindKind::Int:
        case TBindKind::WholeSeconds: {
            auto *s = new QSpinBox;
            s->setRange(int(b.Min), int(b.Max));
            s->setSuffix(suffix);
            w = s;
            break;
        }
        case TBindKind::Bar: {
            auto *s = new QSlider(Qt::Horizontal);
            s->setRange(int(b.Min), int(b.Max));
            w = s;
            break;
        }
        case TBindKind::MsAsSeconds:
        case TBindKind::DbLinear:
        case TBindKind::Real: {
            auto *s = new QDoubleSpinBox;
            // Milliseconds shown as seconds need three decimals so that 1 ms (0.001) is kept; the
            // other kinds show one decimal.
            s->setDecimals(b.Kind == TBindKind::MsAsSeconds ? 3 : 1);
            s->setSingleStep(0.1);
            s->setRange(b.Min, b.Max);
            s->setSuffix(suffix);
            w = s;
            break;
        }
        case TBindKind::Index:
        case TBindKind::StorageChoice:
        case TBindKind::Choice:
        case TBindKind::KnownChoice: {
            auto *c = new QComboBox;
            c->addItems(b.Items);
            w = c;
            break;
        }
        case TBindKind::Text:
        case TBindKind::DataPath:
            w = new QLineEdit;
            break;
        case TBindKind::Lines: {
            auto *memo = new QPlainTextEdit;
            memo->setLineWrapMode(QPlainTextEdit::NoWrap);
            // About four text lines tall, plus room for the frame.
            memo->setFixedHeight(memo->fontMetrics().lineSpacing() * 4 + 12);
            w = memo;
            break;
        }
        case TBindKind::Radio: {
            auto *box = new QGroupBox;
            auto *radios = new QVBoxLayout(box);
            for (int i = 0; i < b.Items.size(); ++i) {
                auto *r = new QRadioButton(b.Items[i]);
                // Radio i is named Control plus i; for example, Control "X" gives "X0" and "X1".
                // SetControlValue and ControlValues map the stored index through these names.
                r->setObjectName(b.Control + QString::number(i));
                radios->addWidget(r);
            }
            w = box;
            break;
        }
        }
        // The radio group box gets the plain Control name, so a lookup by that name finds the box
        // and not one of its radios.
        w->setObjectName(b.Control);
        // Check boxes were already added as rows without a label.
        if (!qobject_cast<QCheckBox *>(w))
            form->addRow(b.Caption, w);
    }
    // Long captions wrap and long choice lists shrink, so that a page never needs to scroll sideways.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    for (int r = 0; r < form->rowCount(); ++r)
        if (QLayoutItem *item = form->itemAt(r, QFormLayout::LabelRole))
            if (auto *label = qobject_cast<QLabel *>(item->widget()))
                label->setWordWrap(true);
    // This also covers combos in the extra and footer widgets, since they sit inside the page.
    for (QComboBox *combo : page->findChildren<QComboBox *>()) {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(16);
    }
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    return scroll;
}

// The start-up group at the top of the General page. Its check boxes are not bindings: LoadPages
// and OkClick read and write them directly, through the autostart entry and autoexec.ini.
QWidget *TfrmSettings::BuildGeneralExtras()
{
    auto *box = new QGroupBox(QStringLiteral("On program start:"));
    auto *v = new QVBoxLayout(box);
    cbAutostart = new QCheckBox(QStringLiteral("Start with the desktop session"));
    cbAutostart->setObjectName(QStringLiteral("cbAutostart"));
    auto *options = new QPushButton(QStringLiteral("Startup options"));
    options->setObjectName(QStringLiteral("lStartupOptions"));
    cbStartPlay = new QCheckBox(QStringLiteral("Start playlist"));
    cbStartPlay->setObjectName(QStringLiteral("cbStartPlay"));
    cbResumePlay = new QCheckBox(QStringLiteral("Resume playback"));
    cbResumePlay->setObjectName(QStringLiteral("cbResumePlay"));
    auto *autoexec = new QPushButton(QStringLiteral("..."));
    autoexec->setObjectName(QStringLiteral("btAutoexec"));
    auto *advanced = new QPushButton(QStringLiteral("Advanced configuration..."));
    advanced->setObjectName(QStringLiteral("btAdvancedSettings"));
    auto *row = new QHBoxLayout;
    row->addWidget(cbAutostart);
    row->addWidget(options);
    row->addStretch(1);
    v->addLayout(row);
    v->addWidget(cbStartPlay);
    v->addWidget(cbResumePlay);
    auto *row2 = new QHBoxLayout;
    row2->addWidget(new QLabel(QStringLiteral("Start-up commands")));
    row2->addWidget(autoexec);
    row2->addStretch(1);
    row2->addWidget(advanced);
    v->addLayout(row2);
    // Starting and resuming the playlist exclude each other.
    connect(cbStartPlay, &QCheckBox::clicked, this, [this](bool AOn) {
        if (AOn)
            cbResumePlay->setChecked(false);
    });
    // Both handlers are tied to clicked, not toggled, so a setChecked call (here or in LoadPages)
    // does not set off the other handler.
    connect(cbResumePlay, &QCheckBox::clicked, this, [this](bool AOn) {
        if (AOn)
            cbStartPlay->setChecked(false);
    });
    connect(options, &QPushButton::clicked, this, [this] {
        if (ISettingsSubDialogs *d = orvanta::SettingsSubDialogs()) {
            FStartupOptionsOpened = true;
            d->ShowStartupOptions(this);
        }
    });
    connect(autoexec, &QPushButton::clicked, this, [this] {
        if (ISettingsSubDialogs *d = orvanta::SettingsSubDialogs())
            d->ShowAutoexecCommands(this);
    });
    connect(advanced, &QPushButton::clicked, this, [this] {
        if (ISettingsWindows *w = orvanta::SettingsWindows())
            w->ShowAdvancedSettings(this);
    });
    return box;
}

// Builds one row per table entry, with a Change button that calls AClick with the row index. The
// labels are appended to ALabels in the same order, so RefreshDeviceLabels can index them by slot.
// AExtra, if given, goes into a last row with no label.
template <typename TRow>
QWidget *TfrmSettings::BuildDeviceRows(const TRow &ARows, QList<QLabel *> &ALabels, void (TfrmSettings::*AClick)(int),
                                       QPushButton *AExtra)
{
    auto *box = new QWidget;
    auto *grid = new QFormLayout(box);
    for (int i = 0; i < int(std::size(ARows)); ++i) {
        auto *label = new QLabel;
        label->setObjectName(QString::fromLatin1(ARows[i].Label));
        auto *button = new QPushButton(QStringLiteral("Change..."));
        button->setObjectName(QString::fromLatin1(ARows[i].Button));
        // i is captured by value, so each button keeps its own index.
        connect(button, &QPushButton::clicked, this, [this, i, AClick] { (this->*AClick)(i); });
        auto *row = new QHBoxLayout;
        row->addWidget(label, 1);
        row->addWidget(button);
        grid->addRow(QString::fromUtf8(ARows[i].Group) + QLatin1Char(':'), row);
        ALabels << label;
    }
    if (AExtra)
        grid->addRow(QString(), AExtra);
    return box;
}

// Looks up pavucontrol once each time the button is built. Whether it was found travels in a
// dynamic property, so the caller can set visibility after placing the button. A click starts the
// program with no arguments.
static QPushButton *SoundPropertiesButton()
{
    auto *sound = new QPushButton(QStringLiteral("Sound properties"));
    sound->setObjectName(QStringLiteral("Button18"));
    const QString mixer = QStandardPaths::findExecutable(QStringLiteral("pavucontrol"));
    QObject::connect(sound, &QPushButton::clicked, sound, [mixer] { StartProgramThrd(mixer, {}); });
    sound->setProperty("available", !mixer.isEmpty());
    return sound;
}

// Fills the stack in page order, so the stack index equals the page number. Pages 2, 5 and 7 get
// an inner stack of sub-pages, recorded in FInner. Page 3 falls to the default case and is an
// empty widget.
void TfrmSettings::BuildPages()
{
    for (int k = 0; k < kPageCount; ++k) {
        QWidget *page = nullptr;
        QStackedWidget *inner = nullptr;
        switch (k) {
        case 0:
            page = BuildBoundPage(0, 0, BuildGeneralExtras());
            break;
        case 1:
            // Also kept in FFileTypes, which LoadPages and OkClick use.
            page = FFileTypes = new TFileTypesPage;
            break;
        case 2:
            inner = new QStackedWidget;
            inner->setObjectName(QStringLiteral("PageControl1"));
            inner->addWidget(BuildBoundPage(2, 0, BuildDeviceRows(kOutputs, FOutputLabels, &TfrmSettings::OutputDeviceClick)));
            inner->addWidget(BuildBoundPage(2, 1));
            inner->addWidget(BuildBoundPage(2, 2));
            break;
        case 4:
        {
            QPushButton *sound = SoundPropertiesButton();
            page = BuildBoundPage(4, 0, BuildDeviceRows(kInputs, FInputLabels, &TfrmSettings::InputDeviceClick, sound));
            // Without pavucontrol the button has nothing to start.
            sound->setVisible(sound->property("available").toBool());
        }
            break;
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
            // Pages 10 to 14 are bound pages with a footer from ControlPageFooter.
            page = BuildBoundPage(k, 0, nullptr, ControlPageFooter(k, this));
            break;
        case 5:
            inner = new QStackedWidget;
            inner->setObjectName(QStringLiteral("MzPageControl1"));
            inner->addWidget(BuildBoundPage(5, 0));
            // The style editor sits above the bound fields of page 5's second sub-page and is kept
            // in FStyle.
            inner->addWidget(BuildBoundPage(5, 1, FStyle = new TStylePage(this)));
            break;
        case 6:
        case 8:
        case 9:
            page = BuildBoundPage(k, 0);
            break;
        case 7:
            inner = new QStackedWidget;
            inner->setObjectName(QStringLiteral("MzPageControl2"));
            inner->addWidget(BuildBoundPage(7, 0));
            inner->addWidget(BuildBoundPage(7, 1));
            break;
        default:
            page = new QWidget;
            break;
        }
        // Appended even when null, so the index into FInner stays equal to the page number.
        FInner << inner;
        pcSettings->addWidget(inner ? inner : page);
    }
}

// Maps a tree item to a page. A category shows its page and, if it has an inner stack, sub-page 0.
// Child n shows sub-page n+1, so the first child selects inner index 1, and the title becomes the
// category caption, " - ", then the child caption.
void TfrmSettings::TreeChanged(QTreeWidgetItem *AItem)
{
    if (!AItem)
        return;
    QTreeWidgetItem *category = AItem->parent() ? AItem->parent() : AItem;
    const int k = category->data(0, Qt::UserRole).toInt();
    QString title = category->text(0);
    // value() returns null for a page without an inner stack or for an index out of range.
    if (QStackedWidget *inner = FInner.value(k)) {
        const int innerPage = AItem->parent() ? category->indexOfChild(AItem) + 1 : 0;
        inner->setCurrentIndex(innerPage);
    }
    if (AItem->parent())
        title += QStringLiteral(" - ") + AItem->text(0);
    GroupBox8->setText(title);
    pcSettings->setCurrentIndex(k);
}

int TfrmSettings::CurrentPage() const
{
    return pcSettings->currentIndex();
}

int TfrmSettings::CurrentInnerPage() const
{
    // 0 for pages without sub-pages, which matches what TreeChanged selects for them.
    const QStackedWidget *inner = FInner.value(CurrentPage());
    return inner ? inner->currentIndex() : 0;
}

void TfrmSettings::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    // Reloads on every show, so a dialog shown again drops edits that were never confirmed.
    LoadPages();
}

void TfrmSettings::LoadPages()
{
    // Remembered so that OkClick can flag a restart when the result differs after the changes.
    Prv_NoRealOutDevices = NoRealOutDevices();
    // Restores the tree position. node->Node counts items in the tree's top-down order with
    // children included, so 3 selects the fourth item listed. A count past the end selects
    // nothing.
    if (const auto node = SelectSettingsNode(Run.ItemSel, Run.ItemSelSub)) {
        QTreeWidgetItemIterator it(TreeView1);
        for (int i = 0; *it && i < node->Node; ++i)
            ++it;
        if (*it)
            TreeView1->setCurrentItem(*it);
    }
    // Kept so that OkClick also writes the entry when the box has been unchecked, and not only
    // when it is checked.
    FAutostartLoaded = AutostartEnabled(AutostartFolder(), InstallationUID);
    cbAutostart->setChecked(FAutostartLoaded);
    const TAutoexecFlags flags = ReadAutoexecFlags(QDir(DataFolder).filePath(QStringLiteral("autoexec.ini")));
    cbStartPlay->setChecked(flags.StartPlaylist);
    cbResumePlay->setChecked(flags.ResumePlaylist);
    FFileTypes->LoadList(true);
    FStyle->Load();
    // A new session on each load: the stored values are read again, so its baseline matches what
    // is stored now.
    FSession = std::make_unique<TBindingSession>(CurrentTargets());
    // Only controls that have a loaded value are set; the others keep the value they were built
    // with.
    const TControlValues values = FSession->Load();
    for (const TBinding &b : SettingsBindings())
        if (values.contains(b.Control))
            SetControlValue(b, values.value(b.Control));
    // Records the values as the widgets hold them after loading. These can differ from the stored
    // ones; for example, a spin box clamps to its range, and a combo gains an unknown entry.
    FSession->SetShown(ControlValues());
    UpdateEnabling();
    FBroadcast->Load();
    RefreshDeviceLabels();
    // Reset on each showing, so only changes made during this showing ask for a restart.
    NeedRestart = false;
    Run.NeedReinitDtmf = false;
}

// Puts one stored value into the widget named by the binding, picking the setter from the widget's
// type. For combos, the binding's kind decides between text and index. Memo text is stored with CR
// LF line breaks and is converted to LF for the editor; MemoText reverses this.
void TfrmSettings::SetControlValue(const TBinding &ARow, const QVariant &AValue)
{
    QWidget *w = findChild<QWidget *>(ARow.Control);
    if (auto *c = qobject_cast<QCheckBox *>(w))
        c->setChecked(AValue.toBool());
    else if (auto *s = qobject_cast<QSpinBox *>(w))
        s->setValue(AValue.toInt());
    else if (auto *bar = qobject_cast<QSlider *>(w))
        bar->setValue(AValue.toInt());
    else if (auto *d = qobject_cast<QDoubleSpinBox *>(w))
        d->setValue(AValue.toDouble());
    else if (auto *cb = qobject_cast<QComboBox *>(w); cb && !ByIndex(ARow.Kind)) {
        // A stored text outside the list stays what it is: shown as its own entry, kept at OK.
        if (cb->findText(AValue.toString()) < 0)
            cb->addItem(AValue.toString());
        // For example, a stored "Custom" that is not in the list is added as the last entry and
        // then selected.
        cb->setCurrentIndex(cb->findText(AValue.toString()));
    } else if (auto *cb = qobject_cast<QComboBox *>(w))
        cb->setCurrentIndex(AValue.toInt());
    else if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setText(AValue.toString());
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
        memo->setPlainText(AValue.toString().split(QStringLiteral("\r\n")).join(QLatin1Char('\n')));
    else if (auto *g = qobject_cast<QGroupBox *>(w))
        for (QRadioButton *r : g->findChildren<QRadioButton *>()) {
            // Unchecking needs the group's exclusivity off for a moment: a stored value outside the items
            // checks none.
            r->setAutoExclusive(false);
            // For example, value 1 checks the radio named Control plus "1"; value -1 checks none.
            r->setChecked(r->objectName() == ARow.Control + QString::number(AValue.toInt()));
            r->setAutoExclusive(true);
        }
}

// Reads every bound widget back into a map keyed by Control, as the inverse of SetControlValue,
// with the same kind test for combos. A binding whose widget does not exist is left out of the
// map.
TControlValues TfrmSettings::ControlValues() const
{
    TControlValues values;
    for (const TBinding &b : SettingsBindings()) {
        const QWidget *w = findChild<QWidget *>(b.Control);
        if (auto *c = qobject_cast<const QCheckBox *>(w))
            values.insert(b.Control, c->isChecked());
        else if (auto *s = qobject_cast<const QSpinBox *>(w))
            values.insert(b.Control, s->value());
        else if (auto *bar = qobject_cast<const QSlider *>(w))
            values.insert(b.Control, bar->value());
        else if (auto *d = qobject_cast<const QDoubleSpinBox *>(w))
            values.insert(b.Control, d->value());
        else if (auto *cb = qobject_cast<const QComboBox *>(w))
            values.insert(b.Control, !ByIndex(b.Kind) ? QVariant(cb->currentText()) : QVariant(cb->currentIndex()));
        else if (auto *memo = qobject_cast<const QPlainTextEdit *>(w))
            values.insert(b.Control, MemoText(memo));
        else if (auto *e = qobject_cast<const QLineEdit *>(w))
            values.insert(b.Control, e->text());
        else if (auto *g = qobject_cast<const QGroupBox *>(w)) {
            // -1 when no radio is checked, which matches a loaded value outside the items.
            int checked = -1;
            for (int i = 0; i < b.Items.size(); ++i)
                if (auto *r = g->findChild<QRadioButton *>(b.Control + QString::number(i)); r && r->isChecked())
                    checked = i;
            values.insert(b.Control, checked);
        }
    }
    return values;
}

// A binding with EnabledBy is enabled only while that check box exists and is checked; a missing
// switch leaves the binding disabled.
void TfrmSettings::UpdateEnabling()
{
    for (const TBinding &b : SettingsBindings()) {
        if (b.EnabledBy.isEmpty())
            continue;
        const auto *check = findChild<QCheckBox *>(b.EnabledBy);
        if (QWidget *w = findChild<QWidget *>(b.Control))
            w->setEnabled(check && check->isChecked());
    }
    // Jingles and cart through the main card have no device of their own.
    const auto *jin = findChild<QCheckBox *>(QStringLiteral("chJinMixer"));
    const auto *cart = findChild<QCheckBox *>(QStringLiteral("chCartMixer"));
    // Checking the mixer box disables both the jingle device label and its Change button.
    for (const char *name : {"lbJingleDev", "btJinDev"})
        if (QWidget *w = findChild<QWidget *>(QString::fromLatin1(name)))
            w->setEnabled(!(jin && jin->isChecked()));
    for (const char *name : {"lbCartDev", "btCartDev"})
        if (QWidget *w = findChild<QWidget *>(QString::fromLatin1(name)))
            w->setEnabled(!(cart && cart->isChecked()));
}

// Labels are written only up to the shorter of the label list and the device list, so any extra
// rows keep their old text.
void TfrmSettings::RefreshDeviceLabels()
{
    if (!SystemIni)
        return;
    // The device list is read once and shared by all labels.
    const TSoundDeviceList devices = CurrentSoundDevices();
    for (int slot = 0; slot < FOutputLabels.size() && slot < SystemIni->OutputDevice->Count(); ++slot)
        FOutputLabels[slot]->setText(DeviceLabelText(*SystemIni->OutputDevice->Items(slot), devices));
    for (int input = 0; input < FInputLabels.size() && input < SystemIni->Inputs->Count(); ++input)
        FInputLabels[input]->setText(DeviceLabelText(*SystemIni->Inputs->Items(input), devices));
}

// The dialog edits the SystemIni entry in place, so the choice is held in memory straight away;
// writing it to the file happens in OkClick.
void TfrmSettings::OutputDeviceClick(int ASlot)
{
    // A missing SystemIni or an out-of-range slot throws std::invalid_argument instead of
    // returning.
    if (!SystemIni || ASlot < 0 || ASlot >= SystemIni->OutputDevice->Count())
        throw std::invalid_argument("DeviceFRM Invalid input parameter");
    // Slots 2, 5 and 6 are pre-listen, AUX 1 and AUX 2, following the order of kOutputs.
    TOutputDevice &dev = *SystemIni->OutputDevice->Items(ASlot);
    // Pre-listen and the auxiliary outputs are always separate devices.
    if (ASlot == 2 || ASlot == 5 || ASlot == 6)
        dev.DevType = TSoundDevice::odRegular;
    if (RunOutputDeviceDialog(dev, ASlot, this)) {
        // Pre-listen opens on demand.
        if (ASlot != 2)
            RestartDevicesIdx << ASlot;
        // The main card's sample rate also becomes the mixer frequency.
        if (ASlot == 0)
            SystemIni->MixerFreq = dev.SampleFreq;
    }
    RefreshDeviceLabels();
}

void TfrmSettings::InputDeviceClick(int AInput)
{
    if (!SystemIni || AInput < 0 || AInput >= SystemIni->Inputs->Count())
        throw std::invalid_argument("InputFRM Invalid input parameter");
    // The flag reaches the caller through Run, and only when the dialog is accepted.
    if (RunInputDeviceDialog(*SystemIni->Inputs->Items(AInput), AInput, this))
        Run.FInputChanged = true;
    RefreshDeviceLabels();
}

// Validation comes first and returns without closing: the control pages, then blank file-type
// entries. After that come the storage choice, autoexec.ini, the owned sub-dialogs, autostart, the
// bound values and style, the effects of written controls, the ini saves and the device reinits.
// accept comes last, followed by the restart question.
void TfrmSettings::OkClick()
{
    if (!CheckControlPages(this)) {
        // Selects the category whose page number is 12.
        for (int i = 0; i < TreeView1->topLevelItemCount(); ++i)
            if (TreeView1->topLevelItem(i)->data(0, Qt::UserRole).toInt() == 12)
                TreeView1->setCurrentItem(TreeView1->topLevelItem(i));
        return;
    }
    if (Profile) {
        // A non-negative result names an entry; the file-types page (tree item 1) opens with that
        // entry selected.
        const int blank = FirstBlankFileTypeId(*Profile->FileTypes);
        if (blank >= 0) {
            MyMessageBox(LangStrings[48], QStringLiteral("Error"), orvanta::MB_OK | orvanta::MB_ICONWARNING);
            TreeView1->setCurrentItem(TreeView1->topLevelItem(1));
            FFileTypes->SelectFileType(blank);
            return;
        }
    }
    const TControlValues values = ControlValues();
    // Always written: a storage never chosen becomes the file tag, as shown.
    if (const TBinding *storage = FindBinding(QStringLiteral("cbAddInfoStorage")); storage && values.contains(storage->Control)) {
        WriteBinding(*storage, values.value(storage->Control), values, CurrentTargets());
        // Compared with the value the session loaded; a changed storage flags a restart.
        if (values.value(storage->Control) != FSession->Loaded().value(storage->Control))
            NeedRestart = true;
    }
    TAutoexecFlags flags{cbStartPlay->isChecked(), cbResumePlay->isChecked()};
    // When both are set, resuming wins and the start box is cleared.
    if (flags.StartPlaylist && flags.ResumePlaylist) {
        cbStartPlay->setChecked(false);
        flags.StartPlaylist = false;
    }
    const QString autoexecError = WriteAutoexecFile(QDir(DataFolder).filePath(QStringLiteral("autoexec.ini")), flags);
    // A failed write is reported, but OK carries on.
    if (!autoexecError.isEmpty())
        ErrorBox(QStringLiteral("Unable to save autoexec.ini: ") + autoexecError);
    if (FStartupOptionsOpened || FSidechainOpened)
        if (ISettingsSubDialogs *d = orvanta::SettingsSubDialogs())
            d->StoreOwnedSubDialogs(this);
    // Written when autostart is wanted now or was on at load, so switching it off is written too.
    // When both are off, nothing is written.
    if (cbAutostart->isChecked() || FAutostartLoaded) {
        const QString error =
            WriteAutostart(AutostartFolder(), InstallationUID, cbAutostart->isChecked(),
                           QCoreApplication::applicationFilePath(), PlayerIni ? PlayerIni->StartupDelay : 0);
        if (!error.isEmpty())
            ErrorBox(QStringLiteral("Error setting the autostart entry: %1.").arg(error));
    }
    // Compared with the value loaded at show time; a watchdog change flags a restart.
    if (values.value(QStringLiteral("chWatchdog")) != FSession->Loaded().value(QStringLiteral("chWatchdog")))
        NeedRestart = true;
    // Write returns the Control names it wrote, and the steps that follow act only on those.
    const QStringList written = FSession->Write(values);
    FStyle->Write();
    ApplyControlPages(written, values, Run);
    FBroadcast->Apply(written, Run);
    if (written.contains(QStringLiteral("chFileExplorerTree")) || written.contains(QStringLiteral("cbControlsStyle")))
        NeedRestart = true;
    if (written.contains(QStringLiteral("edPlaylistTitleFormat")))
        Run.PlaylistTitleFormatChanged = true;
    // Sends the volume curve to the sound library at once: 1 when Lg is set, otherwise 0.
    if (written.contains(QStringLiteral("cbVolumeType")) && SystemIni)
        sl::setConfig(sl::Option::VolumeCurveLog, SystemIni->Lg ? 1 : 0);
    if (written.contains(QStringLiteral("cbPriority")) && SystemIni && !ApplyProcessNice(NiceForPriority(SystemIni->GetPriority()))) {
        // Reported once per run; the choice is kept for the next start.
        static bool reported = false;
        // The flag is function-static: one report per process, however many times the dialog runs.
        if (!reported)
            ErrorBox(QStringLiteral("The system refused the process priority; it is kept for the next start."));
        reported = true;
    }
    if (SystemIni && !SystemIni->Save())
        ErrorBox(QStringLiteral("Unable to save system.ini"));
    if (PlayerIni) {
        // The lock lasts only for the player.ini save.
        const orvanta::BroadcastLocker lock;
        if (!PlayerIni->Save())
            ErrorBox(QStringLiteral("Unable to save player.ini"));
    }
    // Each recorded slot is reinitialised. A failure is reported for that slot, and the loop goes
    // on.
    for (int slot : RestartDevicesIdx) {
        try {
            if (Audio)
                Audio->InitMainOutputs(slot);
        } catch (const std::exception &e) {
            ErrorBox(QStringLiteral("Unable to reinit the output device: ") + QString::fromUtf8(e.what()));
        }
    }
    if (!RestartDevicesIdx.isEmpty()) {
        // The main volume is reapplied once after any reinit, if the caller set the callback.
        if (Run.ReapplyMainVolume)
            Run.ReapplyMainVolume();
        ReportDeviceInitErrors(-1);
    }
    // Compared with the value taken in LoadPages.
    if (NoRealOutDevices() != Prv_NoRealOutDevices)
        NeedRestart = true;
    if (Audio)
        Audio->UpdateMixerFlags();
    // Accepted before the restart question, so the settings dialog is already hidden when it
    // appears.
    accept();
    if (NeedRestart)
        AskRestart();
}

// Goes on only after Yes. If the guard fails to start, the error is shown and the program keeps
// running.
void TfrmSettings::AskRestart()
{
    if (MyMessageBox(LangStrings[33], QStringLiteral("Restart required"), orvanta::MB_YESNO | orvanta::MB_ICONWARNING) !=
        orvanta::IDYES)
        return;
    const QString error = StartRestartGuard();
    if (!error.isEmpty()) {
        ErrorBox(QStringLiteral("Unable to restart Orvanta: ") + error);
        return;
    }
    // A close the program asked for: no minimising, no question. The opener saves the profile first; the
    // guard starts the program again once it has ended.
    ExitMode = 1;
    // Queued, so the main window closes from the event loop and not inside this click handler.
    if (QWidget *main = parentWidget() ? parentWidget()->window() : nullptr)
        QMetaObject::invokeMethod(main, &QWidget::close, Qt::QueuedConnection);
}

void TfrmSettings::HelpClick()
{
    // The help topic is chosen from the current page and sub-page.
    ShowHtmlHelp(orvanta::HelpTopicFile(GetHelpFileName(), SettingsHelpTopic(CurrentPage(), CurrentInnerPage())));
}

// Runs the dialog modally on a copy of ARun. Changes reach ARun only on OK; for example, an input
// change made before Cancel leaves ARun.FInputChanged untouched.
bool ShowSettingsDialog(TSettingsDialogRun &ARun, QWidget *AParent)
{
    TfrmSettings dlg(AParent);
    // Translated once, before the first show loads the values.
    TranslateCaptions(&dlg, QStringLiteral("Settings.Captions"), true);
    dlg.Run = ARun;
    if (dlg.exec() != QDialog::Accepted)
        return false;
    ARun = dlg.Run;
    return true;
}
