/*
 * Edits the start-up delay and the "Start minimized" flag, kept in the player settings through
 * TStartupOptionsValues. UpdateControls loads both into the spin box and the check box, and
 * UpdateSettings writes the controls back. Closing the dialog stores nothing by itself.
 */
#include "settingsui/ui/frm_startupoptions.h"

#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/ui/com_translate.h"
#include "settingsui/startup/startup_values.h"
#include "settingsui/ui/sub_dialog_parts.h"

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

using orvanta::settingsui::named;

TStartupOptionsFrm::TStartupOptionsFrm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("StartupOptionsFrm"));
    setWindowTitle(QStringLiteral("Startup Options"));
    auto *v = new QVBoxLayout(this);
    auto *delay = new QHBoxLayout;
    delay->addWidget(named(new QLabel(QStringLiteral("Delay startup"), this), "Label1"));
    uDelay = named(new QSpinBox(this), "uDelay");
    // QSpinBox clamps to 0..kMaxDelay. A stored delay outside that range is therefore shown
    // clamped on load, and the clamped value is what UpdateSettings writes.
    uDelay->setRange(0, TStartupOptionsValues::kMaxDelay);
    delay->addWidget(uDelay);
    delay->addWidget(named(new QLabel(QStringLiteral("seconds"), this), "Label2"));
    delay->addStretch(1);
    v->addLayout(delay);
    chMinimized = named(new QCheckBox(QStringLiteral("Start minimized"), this), "chMinimized");
    v->addWidget(chMinimized);
    // One button, both default and cancel: Esc closes as OK does; the settings dialog decides what stays.
    v->addLayout(orvanta::settingsui::dialogButtons(this, &btOK));
}

void TStartupOptionsFrm::showEvent(QShowEvent *AEvent)
{
    // Captions are translated on every show, so each showing uses the current translation.
    TranslateCaptions(this, QStringLiteral("StartupOptions.Captions"), false);
    ApplyAuxFont(this);
    QDialog::showEvent(AEvent);
}

void TStartupOptionsFrm::UpdateControls()
{
    const TStartupOptionsValues v = TStartupOptionsValues::Load(*PlayerIni);
    uDelay->setValue(v.StartupDelay);
    chMinimized->setChecked(v.StartMinimized);
}

void TStartupOptionsFrm::UpdateSettings()
{
    TStartupOptionsValues v;
    v.StartupDelay = uDelay->value();
    v.StartMinimized = chMinimized->isChecked();
    v.Store(*PlayerIni);
}
