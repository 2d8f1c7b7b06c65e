/*
 * Edits the microphone sidechain compressor's threshold and its four times as five value bars,
 * read from and written to the system settings through TSidechainValues. UpdateControls loads the
 * stored values into the bars, Reset puts the defaults in them without storing anything, and only
 * UpdateSettings writes the bars back. OK merely accepts the dialog, so whether the edits are kept
 * depends on whoever calls UpdateSettings.
 */
#include "settingsui/ui/frm_sidechain.h"

#include "controls/bar.h"
#include "core/settings/com_settingsglobals.h"
#include "core/ui/com_translate.h"
#include "frames/ui/dsp_window_parts.h"
#include "settingsui/mic/mic_values.h"

#include <QPushButton>

#include <cmath>

TSidechainFrm::TSidechainFrm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("SidechainFrm"));
    setWindowTitle(QStringLiteral("Sidechain compressor"));
    // The y that AddValueBars returns, plus a 4-pixel gap, becomes the top of the button row. The
    // fixed window height is that y plus 40 for the buttons.
    const int y = AddValueBars(this,
                               {
                                   {&cpThres, "cpThres", "Threshold", -30, 0, 1, "dB"},
                                   {&cpAttack, "cpAttack", "Attack", 1, 1000, 0, "ms"},
                                   {&cpRelease, "cpRelease", "Release", 1, 2000, 0, "ms"},
                                   {&cpFadein, "cpFadein", "Fade in", 1, 2000, 0, "ms"},
                                   {&cpFadeout, "cpFadeout", "Fade out", 1, 2000, 0, "ms"},
                               },
                               100, 12, 40, [] {}) +
                  4;
    btReset = AddWindowButton(this, "btReset", QStringLiteral("Reset"), 12, y);
    btOK = AddWindowButton(this, "btOK", QStringLiteral("OK"), 308, y);
    btOK->setDefault(true);
    setFixedSize(400, y + 40);
    connect(btReset, &QPushButton::clicked, this, &TSidechainFrm::Reset);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    TranslateCaptions(this, QStringLiteral("Sidechain.Captions"), false);
}

void TSidechainFrm::showEvent(QShowEvent *AEvent)
{
    ApplyAuxFont(this);
    QDialog::showEvent(AEvent);
}

void TSidechainFrm::Show(const TSidechainValues &AValues)
{
    // The stored values are doubles, narrowed to float for the bars.
    cpThres->setValueF(float(AValues.Threshold));
    cpAttack->setValueF(float(AValues.Attack));
    cpRelease->setValueF(float(AValues.Release));
    cpFadein->setValueF(float(AValues.FadeIn));
    cpFadeout->setValueF(float(AValues.FadeOut));
}

void TSidechainFrm::UpdateControls() { Show(TSidechainValues::Load(*SystemIni)); }

void TSidechainFrm::Reset() { Show(TSidechainValues::Defaults()); }

void TSidechainFrm::UpdateSettings()
{
    TSidechainValues v;
    // What the bar shows (tenths of a dB), not the float's binary tail.
    v.Threshold = std::round(double(cpThres->Value()) * 10.0) / 10.0;
    // The four times are stored as Value() returns them, with no rounding; only the threshold is
    // rounded.
    v.Attack = cpAttack->Value();
    v.Release = cpRelease->Value();
    v.FadeIn = cpFadein->Value();
    v.FadeOut = cpFadeout->Value();
    v.Store(*SystemIni);
}
