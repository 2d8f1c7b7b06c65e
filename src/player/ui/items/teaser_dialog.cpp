/*
 * TTeaserFrm lays out a grid of controls and moves their state through TTeaserFields.
 * ::GetTeaserString turns the fields into item text, and ::SetTeaserString parses item text back
 * into the fields. Presets are text files with the "prs" extension in the teaser preset folder. A
 * TPresetManager fills the Load and Delete submenus and calls LoadPreset when one is chosen.
 * ShowTeaserDialog seeds the dialog from the item, or from the profile's last teaser when the item
 * is empty, and stores the result back on OK.
 */
#include "player/ui/items/teaser_dialog.h"

#include "controls/frm_myinputquery.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/ui/com_translate.h"
#include "core/util/mz_utils_msgbox.h"
#include "player/items/preset_files.h"
#include "player/ui/items/preset_manager.h"
#include "player/ui/items/teaser_settings_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The range is set before the value, so the value is clamped against the intended bounds. For
// example, teaserSpin(1, 50, 10) gives 10 in 1..50. Setting the value first would clamp it against
// the spin box's default range instead.
QSpinBox *teaserSpin(int AMin, int AMax, int AValue)
{
    auto *s = new QSpinBox;
    s->setRange(AMin, AMax);
    s->setValue(AValue);
    return s;
}

} // namespace

// Static, so the preset folder is the same for every dialog instance and for the TPresetManager
// built in the constructor.
QString TTeaserFrm::GetPresetFolder()
{
    return TeaserPresetFolder();
}

TTeaserFrm::TTeaserFrm(QWidget *AParent)
    : QDialog(AParent), edStart(new QLineEdit), edTransition(new QLineEdit), edEnd(new QLineEdit),
      edTrackFolder(new QLineEdit), rbComingUp(new QRadioButton(QStringLiteral("Coming up next"))),
      rbFolder(new QRadioButton(QStringLiteral("Tracks from a folder or playlist"))), uTracksAhead(teaserSpin(1, 50, 10)),
      uTrackCnt(teaserSpin(1, 10, 4)), uAutoHookLen(teaserSpin(1, 20, 5)),
      chSubfolders(new QCheckBox(QStringLiteral("Include subfolders"))),
      chShuffle(new QCheckBox(QStringLiteral("Shuffle tracks"))),
      chAutoHook(new QCheckBox(QStringLiteral("AutoHook for tracks without hook points"))),
      chShuffleTransition(new QCheckBox(QStringLiteral("Shuffle tracks"))), btnOK(nullptr), btnSettings(nullptr),
      mnLoad(new QMenu(this)),
      mnDelete(new QMenu(this))
{
    setObjectName(QStringLiteral("TeaserFrm"));
    setWindowTitle(QStringLiteral("Teaser"));
    auto *g = new QGridLayout;
    int r = 0;
    g->addWidget(new QLabel(QStringLiteral("Start")), r, 0);
    // r++ sits on the last widget of each row, so the row index advances only after the whole row
    // is placed. Spans of 1, 2 let a single field cover both right-hand columns.
    g->addWidget(edStart, r++, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Transition")), r, 0);
    g->addWidget(edTransition, r, 1);
    g->addWidget(chShuffleTransition, r++, 2);
    g->addWidget(new QLabel(QStringLiteral("End")), r, 0);
    g->addWidget(edEnd, r++, 1, 1, 2);
    g->addWidget(rbComingUp, r, 0);
    g->addWidget(new QLabel(QStringLiteral("Max tracks to look ahead")), r, 1);
    g->addWidget(uTracksAhead, r++, 2);
    g->addWidget(rbFolder, r++, 0, 1, 3);
    g->addWidget(edTrackFolder, r, 0, 1, 2);
    g->addWidget(chSubfolders, r++, 2);
    g->addWidget(new QLabel(QStringLiteral("Track count")), r, 0);
    g->addWidget(uTrackCnt, r, 1);
    g->addWidget(chShuffle, r++, 2);
    g->addWidget(chAutoHook, r, 0, 1, 2);
    g->addWidget(uAutoHookLen, r++, 2);
    auto *v = new QVBoxLayout(this);
    v->addLayout(g);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto *preset = buttons->addButton(QStringLiteral("Preset"), QDialogButtonBox::ActionRole);
    // The Preset button carries a menu: Load and Delete submenus filled by TPresetManager, and a
    // Save action that asks for a name.
    auto *menu = new QMenu(this);
    mnLoad->setTitle(QStringLiteral("Load"));
    mnDelete->setTitle(QStringLiteral("Delete"));
    menu->addMenu(mnLoad);
    menu->addMenu(mnDelete);
    connect(menu->addAction(QStringLiteral("Save...")), &QAction::triggered, this, [this] { SavePreset(); });
    preset->setMenu(menu);
    btnSettings = buttons->addButton(QStringLiteral("Settings..."), QDialogButtonBox::ActionRole);
    btnSettings->setObjectName(QStringLiteral("btnSettings"));
    // The global settings dialog writes straight to the player settings; its result does not
    // change this dialog.
    connect(btnSettings, &QPushButton::clicked, this, [] { ShowTeaserSettingsDialog(); });
    btnOK = buttons->button(QDialogButtonBox::Ok);
    v->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Defaults are set before the toggled signals are connected, so UpdateEnabled does not run
    // once per default. It runs once at the end of the constructor instead.
    rbComingUp->setChecked(true);
    chShuffle->setChecked(true);
    chShuffleTransition->setChecked(true);
    chAutoHook->setChecked(true);
    // Only the two source radios and the AutoHook box change which controls are enabled. Checking
    // one radio unchecks the other, so both emit toggled.
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(rbComingUp), static_cast<QAbstractButton *>(rbFolder),
                               static_cast<QAbstractButton *>(chAutoHook)})
        connect(b, &QAbstractButton::toggled, this, [this] { UpdateEnabled(); });
    FPresets = new TPresetManager(GetPresetFolder(), mnLoad, mnDelete, this,
                                  [this](QObject *, const QString &AFileName) { LoadPreset(AFileName); },
                                  QStringLiteral("prs"));
    // The menus are built here from the files already in the preset folder. Save refreshes them
    // again later.
    FPresets->UpdateMenus();
    UpdateEnabled();
}

void TTeaserFrm::showEvent(QShowEvent *AEvent)
{
    TranslateCaptions(this, QStringLiteral("Teaser.Captions"), false);
    // Both shuffle boxes carry the same caption. Copying the already-translated caption keeps the
    // transition box in step, so this must run after TranslateCaptions.
    chShuffleTransition->setText(chShuffle->text());
    ApplyAuxFont(this);
    QDialog::showEvent(AEvent);
}

void TTeaserFrm::UpdateEnabled()
{
    // Each dependent control is enabled only while its owning option is selected. Values of
    // disabled controls are still read by Fields.
    uAutoHookLen->setEnabled(chAutoHook->isChecked());
    uTracksAhead->setEnabled(rbComingUp->isChecked());
    edTrackFolder->setEnabled(rbFolder->isChecked());
}

TTeaserFields TTeaserFrm::Fields() const
{
    TTeaserFields f;
    f.Start = edStart->text();
    f.Transition = edTransition->text();
    f.End = edEnd->text();
    // Derived from the folder radio, so the teaser counts as "coming up next" unless the folder
    // option is checked.
    f.ComingUpNext = !rbFolder->isChecked();
    f.TracksAhead = uTracksAhead->value();
    f.TrackFolder = edTrackFolder->text();
    f.Subfolders = chSubfolders->isChecked();
    f.TrackCount = uTrackCnt->value();
    f.Shuffle = chShuffle->isChecked();
    f.AutoHook = chAutoHook->isChecked();
    f.AutoHookSec = uAutoHookLen->value();
    f.ShuffleTransition = chShuffleTransition->isChecked();
    return f;
}

QString TTeaserFrm::GetTeaserString() const
{
    return ::GetTeaserString(Fields());
}

void TTeaserFrm::SetTeaserString(const QString &S)
{
    // f starts from the current controls, so ::SetTeaserString gets the present state as its
    // starting point. When parsing fails the controls are left exactly as they were.
    TTeaserFields f = Fields();
    if (!::SetTeaserString(S, f))
        return;
    edStart->setText(f.Start);
    edTransition->setText(f.Transition);
    edEnd->setText(f.End);
    (f.ComingUpNext ? rbComingUp : rbFolder)->setChecked(true);
    uTracksAhead->setValue(f.TracksAhead);
    edTrackFolder->setText(f.TrackFolder);
    chSubfolders->setChecked(f.Subfolders);
    uTrackCnt->setValue(f.TrackCount);
    chShuffle->setChecked(f.Shuffle);
    chAutoHook->setChecked(f.AutoHook);
    uAutoHookLen->setValue(f.AutoHookSec);
    chShuffleTransition->setChecked(f.ShuffleTransition);
    // Called directly because setChecked with an unchanged state emits no toggled signal, so the
    // enabled state might otherwise not be refreshed.
    UpdateEnabled();
}

void TTeaserFrm::SavePreset(const QString &AName)
{
    QString name = AName;
    // A name is asked for only when none is given; cancelling the question saves nothing.
    if (name.isEmpty() && !MyInputQuery(QStringLiteral("Save preset"), QStringLiteral("Name:"), name))
        return;
    // SavePresetText reports failure as message text; an empty result means it saved.
    const QString err = SavePresetText(GetPresetFolder(), name, QStringLiteral("prs"), GetTeaserString());
    if (!err.isEmpty())
        MyMessageBox(err, QStringLiteral("Error"), orvanta::MB_ICONERROR);
    // The menus are refreshed even after an error, so they always match the folder contents.
    FPresets->UpdateMenus();
}

void TTeaserFrm::LoadPreset(const QString &AFileName)
{
    QString text, err;
    // On a read error the message is shown and the text is cleared, so no partial content is
    // applied. The cleared text is still passed on to SetTeaserString.
    if (!LoadPresetText(AFileName, text, err)) {
        MyMessageBox(err, QStringLiteral("Error"), orvanta::MB_ICONERROR);
        text.clear();
    }
    SetTeaserString(text);
}

// Title is always cleared and ItemTitle is ignored. An empty Item with a profile present reopens
// the last teaser, and an accepted result becomes the new last teaser.
bool ShowTeaserDialog(QString &Name, QString &Title, const QString &Item, const QString &ItemTitle)
{
    Q_UNUSED(ItemTitle);
    Title.clear();
    TTeaserFrm d;
    d.SetTeaserString(Item.isEmpty() && Profile ? Profile->TeaserLast : Item);
    if (d.exec() != QDialog::Accepted)
        return false;
    Name = d.GetTeaserString();
    if (Profile)
        Profile->TeaserLast = Name;
    return true;
}
