/*
 * Runs the AutoAmp dialog, of which at most one instance is tracked at a time through aaWindow.
 * The controls write straight into the global AutoAmpParams and push the values with PushAutoAmp.
 * FPresetLoaded stays false while LoadControls or Reset fill the controls from code, so the
 * handlers push nothing partial, and each of those two methods ends with a single Apply.
 * Translation, font, values and the preset manager are set up on the first show. Presets are files
 * in GetAutoAmpPresetsFolder, written with EncodeAutoAmp and read back with DecodeAutoAmp in the
 * order target, quiet, rate, delay.
 */
#include "frames/ui/frm_autoamp.h"

#include "controls/bar.h"
#include "controls/frm_myinputquery.h"
#include "core/settings/com_fxparams.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/ui/com_translate.h"
#include "core/util/mz_utils_msgbox.h"
#include "frames/dsp/dsp_presets.h"
#include "frames/dsp/dsp_values.h"
#include "frames/ui/dsp_window_parts.h"
#include "player/core/player_globals.h"
#include "player/ui/items/preset_manager.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>

namespace {

QPointer<TAutoAmpFrm> &aaWindow()
{
    // Because the window deletes itself on close, the QPointer becomes null, and the next
    // ShowAutoAmp builds a new window.
    static QPointer<TAutoAmpFrm> w;
    return w;
}

} // namespace

TAutoAmpFrm::TAutoAmpFrm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("FX"));
    setWindowTitle(QStringLiteral("AutoAmp AGC"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    chOn = new QCheckBox(QStringLiteral("On"), this);
    chOn->setObjectName(QStringLiteral("chOn"));
    chOn->setGeometry(12, 10, 200, 22);
    // Every bar change calls Apply. The returned y lies below the bars and positions the controls
    // that follow.
    int y = AddValueBars(this,
                         {
                             {&datarg, "datarg", "Target level", -15, 0, 1, "dB"},
                             {&daquiet, "daquiet", "Silence level", -60, 0, 1, "dB"},
                             {&darate, "darate", "Change Amount", 0.01f, 1, 2, ""},
                             {&dadelay, "dadelay", "Change Delay", 0.1f, 10, 1, "sec"},
                         },
                         110, 42, 40, [this] { Apply(); });
    chAutoAmpPrescan = new QCheckBox(QStringLiteral("Enable pre-scanning (recommended)"), this);
    chAutoAmpPrescan->setObjectName(QStringLiteral("chAutoAmpPrescan"));
    chAutoAmpPrescan->setGeometry(12, y, 320, 22);
    y += 34;
    btReset = AddWindowButton(this, "btReset", QStringLiteral("Reset"), 12, y);
    btPreset = AddWindowButton(this, "btPreset", QStringLiteral("Preset"), 100, y);
    btOK = AddWindowButton(this, "btOK", QStringLiteral("OK"), 328, y);
    // The height follows y, so the buttons sit at the bottom edge.
    setFixedSize(420, y + 40);
    Preset = MakeDspPresetMenu(this, btPreset);

    connect(chOn, &QCheckBox::toggled, this, [this](bool AOn) {
        // This also skips the setChecked inside LoadControls, which would otherwise push while the
        // values are only half loaded.
        if (!FPresetLoaded)
            return;
        AutoAmpParams.AutoAmpOn = AOn;
        PushAutoAmp();
    });
    // The option is read when files are scanned: nothing to push.
    connect(chAutoAmpPrescan, &QCheckBox::toggled, this, [](bool AOn) {
        if (Profile)
            Profile->AutoAmpUsePrescan = AOn;
    });
    connect(btReset, &QPushButton::clicked, this, [this] { Reset(); });
    connect(btOK, &QPushButton::clicked, this, &QDialog::close);
    connect(Preset.Save1, &QAction::triggered, this, [this] { Save1Click(); });
}

TAutoAmpFrm::~TAutoAmpFrm()
{
    // The registry is cleared only when it still points at this window.
    if (aaWindow() == this)
        aaWindow().clear();
}

void TAutoAmpFrm::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    // FPresetManager doubles as a first-show flag: later shows leave the controls as the user left
    // them.
    if (FPresetManager)
        return;
    TranslateCaptions(this, QStringLiteral("FX"), false);
    ApplyAuxFont(this);
    LoadControls();
    FPresetManager = new TPresetManager(
        GetAutoAmpPresetsFolder(), Preset.Load1, Preset.Delete1, this,
        [this](QObject *, const QString &AFile) { LoadPresetFile(AFile); }, QStringLiteral("prs"));
    FPresetManager->UpdateMenus();
}

void TAutoAmpFrm::LoadControls()
{
    FPresetLoaded = false;
    const FX_AUTOAMPPRESET &p = AutoAmpParams.AutoAmpPreset;
    // Levels are stored as gain values while the bars show dB, and Apply converts them back with
    // AutoAmpDbToLevel.
    datarg->setValueF(AutoAmpLevelToDb(p.target_lev));
    daquiet->setValueF(AutoAmpLevelToDb(p.quiet_lev));
    darate->setValueF(p.rate);
    dadelay->setValueF(p.delay);
    chOn->setChecked(AutoAmpParams.AutoAmpOn);
    chAutoAmpPrescan->setChecked(Profile ? Profile->AutoAmpUsePrescan : false);
    FPresetLoaded = true;
    // A single push of the loaded state, which now passes through the bars' values.
    Apply();
}

void TAutoAmpFrm::Apply()
{
    if (!FPresetLoaded)
        return;
    FX_AUTOAMPPRESET &p = AutoAmpParams.AutoAmpPreset;
    p.target_lev = AutoAmpDbToLevel(datarg->Value());
    p.quiet_lev = AutoAmpDbToLevel(daquiet->Value());
    p.rate = darate->Value();
    p.delay = dadelay->Value();
    PushAutoAmp();
}

void TAutoAmpFrm::Reset()
{
    FPresetLoaded = false;
    // kAutoAmpDefaultsDb is read in bar order (target, silence, rate, delay). The On switch is
    // left as it is.
    TLBar *bars[] = {datarg, daquiet, darate, dadelay};
    for (std::size_t i = 0; i < 4; ++i)
        bars[i]->setValueF(kAutoAmpDefaultsDb[i]);
    FPresetLoaded = true;
    Apply();
}

bool TAutoAmpFrm::LoadPresetFile(const QString &AFileName)
{
    QByteArray block;
    QString err;
    if (!ReadDspPreset(TDspPresetKind::AutoAmp, AFileName, block, false, &err)) {
        // When the read fails, the error is shown and the parameters stay unchanged.
        ShowErrorBox(err);
        return false;
    }
    // Same order as EncodeAutoAmp in SavePreset; LoadControls then shows the values and pushes
    // them.
    const std::array<float, 4> v = DecodeAutoAmp(block);
    FX_AUTOAMPPRESET &p = AutoAmpParams.AutoAmpPreset;
    p.target_lev = v[0];
    p.quiet_lev = v[1];
    p.rate = v[2];
    p.delay = v[3];
    LoadControls();
    return true;
}

bool TAutoAmpFrm::SavePreset(const QString &AName)
{
    const FX_AUTOAMPPRESET &p = AutoAmpParams.AutoAmpPreset;
    // The preset is saved from the stored parameters, which Apply keeps equal to the bars.
    return SaveDspPreset(TDspPresetKind::AutoAmp, AName, EncodeAutoAmp({p.target_lev, p.quiet_lev, p.rate, p.delay}),
                         QStringLiteral("Unable to save preset: "), FPresetManager);
}

void TAutoAmpFrm::Save1Click()
{
    QString name;
    // Cancelling the name prompt saves nothing.
    if (!MyInputQuery(QStringLiteral("Save preset"), QStringLiteral("Name:"), name, this))
        return;
    SavePreset(name);
}

void ShowAutoAmp()
{
    TAutoAmpFrm *w = aaWindow();
    if (!w) {
        // The window has no parent, so it is a top-level window; raise brings an open one to the
        // front.
        w = new TAutoAmpFrm();
        aaWindow() = w;
    }
    w->show();
    w->raise();
}

TAutoAmpFrm *AutoAmpWindow() { return aaWindow(); }
