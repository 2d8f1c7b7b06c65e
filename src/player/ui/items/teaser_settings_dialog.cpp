/*
 * TTeaserSettingsFrm edits the global teaser settings held in a TPlayerIni. The constructor reads
 * them once through TTeaserSettings::From into the spin boxes and check box. Save collects the
 * controls into a fresh TTeaserSettings and writes it back with StoreTo, and only the OK path
 * calls Save. ShowTeaserSettingsDialog runs the dialog modally against the global PlayerIni.
 */
#include "player/ui/items/teaser_settings_dialog.h"

#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/ui/com_translate.h"
#include "core/ui/mz_dialogs.h"
#include "player/items/teaser_settings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Builds a seconds field with one decimal and 0.1 steps from 0 to AMax. For example, the
// short-track limit allows 0.0 to 600.0 s.
QDoubleSpinBox *secondsBox(const char *AName, double AMax)
{
    auto *b = new QDoubleSpinBox;
    b->setObjectName(QLatin1String(AName));
    b->setDecimals(1);
    b->setSingleStep(0.1);
    b->setRange(0, AMax);
    b->setSuffix(QStringLiteral(" s"));
    return b;
}

} // namespace

// FIni is a reference to the caller's settings, which must outlive the dialog because Save writes
// through it.
TTeaserSettingsFrm::TTeaserSettingsFrm(TPlayerIni &AIni, QWidget *AParent)
    : QDialog(AParent), uFadeIn(secondsBox("uFadeIn", 60)), uMix(secondsBox("uMix", 60)),
      uFadeOut(secondsBox("uFadeOut", 60)), uShort(secondsBox("uShort", 600)), uLong(secondsBox("uLong", 2000)),
      chExcludeFT(new QCheckBox(QStringLiteral("Exclude file types"))), nbMinRating(new QSpinBox), FIni(AIni)
{
    setObjectName(QStringLiteral("TeaserSettingsFrm"));
    setWindowTitle(QStringLiteral("Global Teaser Settings"));
    chExcludeFT->setObjectName(QStringLiteral("chExcludeFT"));
    nbMinRating->setObjectName(QStringLiteral("nbMinRating"));
    nbMinRating->setRange(0, 10);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Fade In"), uFadeIn);
    form->addRow(QStringLiteral("Mix"), uMix);
    form->addRow(QStringLiteral("Fade Out"), uFadeOut);
    form->addRow(QStringLiteral("Exclude tracks shorter than"), uShort);
    form->addRow(QStringLiteral("Exclude tracks longer than"), uLong);
    form->addRow(chExcludeFT);
    form->addRow(QStringLiteral("Min track rating"), nbMinRating);
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto *help = buttons->addButton(QStringLiteral("?"), QDialogButtonBox::HelpRole);
    v->addWidget(buttons);
    // OK stores the values before closing, while Cancel closes without writing, so an edit reaches
    // the settings only through OK.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        Save();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this,
            [] { ShowHtmlHelp(GetHelpFileName() + QStringLiteral("::/Teasers.htm")); });

    // The stored values are loaded after the ranges are set, so any out-of-range value is clamped
    // on display. For example, a stored fade-in of 75 shows as 60 and is saved as 60 if OK is
    // pressed.
    const TTeaserSettings s = TTeaserSettings::From(FIni);
    uFadeIn->setValue(s.FadeIn);
    uMix->setValue(s.Mix);
    uFadeOut->setValue(s.FadeOut);
    uShort->setValue(s.ExcludeShort);
    uLong->setValue(s.ExcludeLong);
    chExcludeFT->setChecked(s.ExFileTypes);
    nbMinRating->setValue(s.MinTrackRating);
}

void TTeaserSettingsFrm::showEvent(QShowEvent *AEvent)
{
    TranslateCaptions(this, QStringLiteral("TeaserSettings.Captions"), false);
    ApplyAuxFont(this);
    QDialog::showEvent(AEvent);
}

void TTeaserSettingsFrm::Save()
{
    // Every field is taken from the controls, so Save writes the full set of values, not only the
    // ones changed.
    TTeaserSettings s;
    s.FadeIn = uFadeIn->value();
    s.Mix = uMix->value();
    s.FadeOut = uFadeOut->value();
    s.ExcludeShort = uShort->value();
    s.ExcludeLong = uLong->value();
    s.ExFileTypes = chExcludeFT->isChecked();
    s.MinTrackRating = nbMinRating->value();
    s.StoreTo(FIni);
}

bool ShowTeaserSettingsDialog()
{
    // Without loaded player settings the dialog is not shown and false is returned.
    if (!PlayerIni)
        return false;
    TTeaserSettingsFrm d(*PlayerIni);
    return d.exec() == QDialog::Accepted;
}
