/*
 * Builds the Mic Bed dialog and fills it in the constructor from TMicBedValues loaded from
 * SystemIni. ShowMicBed runs it modally and writes the controls back to the same settings through
 * Store only when OK closes it; Cancel leaves the settings untouched.
 */
#include "settingsui/ui/frm_micbed.h"

#include "core/items/ov_filetypes.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "core/ui/com_translate.h"
#include "core/util/mz_files.h"
#include "settingsui/mic/mic_values.h"
#include "settingsui/ui/sub_dialog_parts.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

using orvanta::settingsui::named;

TMicBedFrm::TMicBedFrm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("MicBedFrm"));
    setWindowTitle(QStringLiteral("Mic Bed"));
    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    g->addWidget(named(new QLabel(QStringLiteral("Bed"), this), "Label1"), 0, 0);
    edMicBed = named(new QLineEdit(this), "edMicBed");
    edMicBed->setMinimumWidth(280);
    g->addWidget(edMicBed, 0, 1);
    btBrowse = named(new QPushButton(QStringLiteral("..."), this), "btBrowse");
    // Off so the browse button does not become the button that Enter presses when it has focus.
    btBrowse->setAutoDefault(false);
    g->addWidget(btBrowse, 0, 2);
    g->addWidget(named(new QLabel(QStringLiteral("Bed level"), this), "Label2"), 1, 0);
    auto *level = new QHBoxLayout;
    nbBedLevel = named(new QSpinBox(this), "nbBedLevel");
    // The spin box clamps any value outside the TMicBedValues limits, including a loaded one.
    nbBedLevel->setRange(TMicBedValues::kMinLevel, TMicBedValues::kMaxLevel);
    level->addWidget(nbBedLevel);
    level->addWidget(named(new QLabel(QStringLiteral("dB"), this), "Label3"));
    level->addStretch(1);
    g->addLayout(level, 1, 1);
    v->addLayout(g);
    chNoMusicOnly = named(new QCheckBox(QStringLiteral("Play the bed only when no music is playing"), this),
                          "chNoMusicOnly");
    v->addWidget(chNoMusicOnly);
    v->addLayout(orvanta::settingsui::dialogButtons(this, &btOK, &btCancel));

    const TMicBedValues values = TMicBedValues::Load(*SystemIni);
    edMicBed->setText(values.FileName);
    // The stored level goes through BedLevelDb before it is displayed.
    nbBedLevel->setValue(BedLevelDb(values.Level));
    chNoMusicOnly->setChecked(values.NoMusicOnly);
    connect(btBrowse, &QPushButton::clicked, this, [this] {
        // The dialog starts at the current text; filtering uses the playable-file filter converted
        // to Qt's form.
        const QString fn = QFileDialog::getOpenFileName(this, QString(), edMicBed->text(),
                                                           orvanta::QtNameFilter(BuildPlayableFileFilter()));
        // Cancelling the file dialog gives an empty name, which leaves the field unchanged.
        if (!fn.isEmpty())
            edMicBed->setText(fn);
    });
}

void TMicBedFrm::showEvent(QShowEvent *AEvent)
{
    // Captions and font are applied on each show.
    TranslateCaptions(this, QStringLiteral("MicBed.Captions"), false);
    ApplyStandardFont(this);
    QDialog::showEvent(AEvent);
}

void TMicBedFrm::Store() const
{
    TMicBedValues v;
    v.FileName = edMicBed->text();
    v.Level = nbBedLevel->value();
    v.NoMusicOnly = chNoMusicOnly->isChecked();
    v.Store(*SystemIni);
}

bool ShowMicBed(QWidget *AOwner)
{
    TMicBedFrm f(AOwner);
    // The values are written only after OK; the constructor had already loaded them.
    if (f.exec() != QDialog::Accepted)
        return false;
    f.Store();
    return true;
}
