/*
 * Non-modal equaliser window that edits the gains of one TDSPItemC held in D. It always builds
 * kEqMaxBands vertical sliders, and LayoutBands shows only as many as the shared band count from
 * the plugins system ini. A slider's position is the negated gain, so every read and write flips
 * the sign. After the first show, each slider change rebuilds D->Params from the sliders and calls
 * UpdateItemDSP. The Bands dialog can change the layout, and when the item's chain is running its
 * DSP is restarted. eqWindow tracks the single open instance, and RefreshEqualizerWindow can point
 * it at another item.
 */
#include "frames/ui/frm_dspeq.h"

#include "audio/dsp/ov_dspmanager.h"
#include "audio/dsp/ov_intdsp.h"
#include "audio/dsp/ov_plugins.h"
#include "controls/frm_myinputquery.h"
#include "core/settings/basetype_settings.h"
#include "core/settings/com_dspitems.h"
#include "core/settings/eq_bands.h"
#include "core/ui/com_translate.h"
#include "core/util/mz_utils_msgbox.h"
#include "frames/dsp/dsp_presets.h"
#include "frames/dsp/dsp_values.h"
#include "frames/ui/dsp_window_parts.h"
#include "frames/ui/frm_dspeqbands.h"
#include "player/ui/items/preset_manager.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

std::function<void(QWidget *)> EqualizerShowHook;

namespace {

// Function-local static, created on first use and shared by every function in this file.
TSingleWindow<TEqDSPFrm> &eqWindow()
{
    static TSingleWindow<TEqDSPFrm> w;
    return w;
}

// The shared band count clamped to 0..kEqMaxBands, or 0 when there is no ini. For example, a
// stored -3 gives 0, so no sliders are shown.
int bandsNum()
{
    const TSystemIniBase *ini = GetPluginsSystemIni();
    return ini ? std::clamp(ini->BandsNum, 0, kEqMaxBands) : 0;
}

} // namespace

TEqDSPFrm::TEqDSPFrm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("EqDSPFrm"));
    setWindowTitle(QStringLiteral("Equalizer"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout();
    g->setHorizontalSpacing(4);
    for (int i = 0; i < kEqMaxBands; ++i) {
        leq[i] = new QLabel(QStringLiteral("0"), this);
        leq[i]->setObjectName(QStringLiteral("leq%1").arg(i));
        leq[i]->setAlignment(Qt::AlignCenter);
        // Wide enough for every read-out and label ("-20", "999", "16K").
        const int width = leq[i]->fontMetrics().horizontalAdvance(QStringLiteral("-20")) + 10;
        leq[i]->setMinimumWidth(width);
        TrackBar[i] = new QSlider(Qt::Vertical, this);
        TrackBar[i]->setObjectName(QStringLiteral("TrackBar%1").arg(i));
        // TrackBarChange reads this tag to find which read-out label belongs to the slider that
        // moved.
        TrackBar[i]->setProperty("Tag", i);
        TrackBar[i]->setPageStep(1);
        TrackBar[i]->setSingleStep(1);
        TrackBar[i]->setTickPosition(QSlider::NoTicks);
        // The top end is the minimum: a position of -g shows a gain of +g above the middle.
        TrackBar[i]->setInvertedAppearance(true);
        TrackBar[i]->setInvertedControls(true);
        TrackBar[i]->setMinimumHeight(150);
        l_eq[i] = new QLabel(QStringLiteral("---"), this);
        l_eq[i]->setObjectName(QStringLiteral("l_eq%1").arg(i));
        l_eq[i]->setAlignment(Qt::AlignCenter);
        l_eq[i]->setMinimumWidth(std::max(width, l_eq[i]->fontMetrics().horizontalAdvance(QStringLiteral("999")) + 10));
        g->addWidget(leq[i], 0, i, Qt::AlignHCenter);
        g->addWidget(TrackBar[i], 1, i, Qt::AlignHCenter);
        g->addWidget(l_eq[i], 2, i, Qt::AlignHCenter);
        QSlider *s = TrackBar[i];
        connect(s, &QSlider::valueChanged, this, [this, s] { TrackBarChange(s); });
    }
    v->addLayout(g, 1);
    auto *buttons = new QHBoxLayout();
    SpeedButton2 = new QPushButton(QStringLiteral("Reset"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton1 = new QPushButton(QStringLiteral("Bands"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    btPreset = new QPushButton(QStringLiteral("Preset"), this);
    btPreset->setObjectName(QStringLiteral("btPreset"));
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Only OK keeps auto-default, so pressing Enter cannot trigger Reset, Bands or the preset
    // menu.
    for (QPushButton *b : {SpeedButton2, SpeedButton1, btPreset})
        b->setAutoDefault(false);
    buttons->addWidget(SpeedButton2);
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(btPreset);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    v->addLayout(buttons);

    Preset = MakeDspPresetMenu(this, btPreset);

    connect(SpeedButton2, &QPushButton::clicked, this, [this] { Reset(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { ShowBandsDialog(); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);
    connect(Preset.Save1, &QAction::triggered, this, [this] { Save1Click(); });
    TranslateCaptions(this, QStringLiteral("Equalizer.Captions"), false);
}

TEqDSPFrm::~TEqDSPFrm()
{
    eqWindow().Forget(this);
}

void TEqDSPFrm::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    if (FInitFinished)
        return;
    if (EqualizerShowHook)
        EqualizerShowHook(this);
    // LayoutBands sets the slider ranges before LoadFromItem sets their values. QSlider clamps a
    // value to its range, and the default range would turn any negative position into 0.
    LayoutBands();
    LoadFromItem();
    FInitFinished = true;
    FPresetManager = new TPresetManager(
        GetEqPresetsFolder(), Preset.Load1, Preset.Delete1, this,
        [this](QObject *, const QString &AFile) { LoadPresetFile(AFile); }, QStringLiteral("eqp"));
    FPresetManager->UpdateMenus();
}

// EQRange is clamped to 0..20, and is 10 when there is no ini. A range of 12 gives sliders from
// -12 to 12. A frequency label is set only for a shown band with an entry in EQBands; other labels
// keep their text ("---" at first).
void TEqDSPFrm::LayoutBands()
{
    const TSystemIniBase *ini = GetPluginsSystemIni();
    const int bands = bandsNum();
    const int range = ini ? std::clamp(ini->EQRange, 0, 20) : 10;
    for (int i = 0; i < kEqMaxBands; ++i) {
        if (i < bands && ini && i < ini->EQBands->Count())
            l_eq[i]->setText(EqFreqText(ini->EQBands->Items(i)->CenterFreq));
        const bool visible = i < bands;
        leq[i]->setVisible(visible);
        l_eq[i]->setVisible(visible);
        TrackBar[i]->setVisible(visible);
        // Hidden sliders get the range too. Narrowing the range clamps their values, and QSlider
        // then emits valueChanged, which after the first show rewrites D->Params.
        TrackBar[i]->setRange(-range, range);
    }
}

// Only the shown bands are set from the item; hidden sliders keep their positions. Any setValue
// that changes a slider already triggers TrackBarChange. The explicit call at the end covers the
// case where nothing changed, and after the first show it writes Params from the sliders.
void TEqDSPFrm::LoadFromItem()
{
    if (!D)
        return;
    const std::array<int, kEqMaxBands> gains = EqGainsFromParams(D->Params);
    for (int i = 0; i < bandsNum(); ++i)
        TrackBar[i]->setValue(-gains[std::size_t(i)]);
    TrackBarChange(TrackBar[0]);
}

bool TEqDSPFrm::SlidersMatchItem() const
{
    // With no item there is nothing to differ from, so this counts as a match.
    if (!D)
        return true;
    const std::array<int, kEqMaxBands> gains = EqGainsFromParams(D->Params);
    for (int i = 0; i < bandsNum(); ++i)
        if (TrackBar[i]->value() != -gains[std::size_t(i)])
            return false;
    return true;
}

// Updates the read-out of the slider that moved, e.g. a position of -5 shows a gain of +5. Then it
// rebuilds the item's params from all sliders. EqParamsFromGains receives the shown band count, so
// the hidden sliders' gains are passed in but the count limits them.
void TEqDSPFrm::TrackBarChange(QSlider *ASender)
{
    const int tag = ASender->property("Tag").toInt();
    if (tag >= 0 && tag < kEqMaxBands)
        leq[tag]->setText(EqGainText(-ASender->value()));
    if (!FInitFinished || !D)
        return;
    std::array<int, kEqMaxBands> gains{};
    for (int i = 0; i < kEqMaxBands; ++i)
        gains[std::size_t(i)] = -TrackBar[i]->value();
    D->Params = EqParamsFromGains(gains, bandsNum());
    UpdateItemDSP(D);
}

void TEqDSPFrm::Reset()
{
    // Each slider that moves to 0 fires TrackBarChange, which rewrites Params before
    // UpdateItemDSP.
    for (int i = 0; i < bandsNum(); ++i)
        TrackBar[i]->setValue(0);
    UpdateItemDSP(D);
}

// The bands dialog is modal and writes the shared ini itself. Only on OK are the sliders laid out
// again and the item updated.
void TEqDSPFrm::ShowBandsDialog()
{
    TDSPEqBandsFrm dlg(this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    LayoutBands();
    if (!D)
        return;
    // The running equaliser is rebuilt on the new bands at once, with the gains the sliders show.
    TrackBarChange(TrackBar[0]);
    int idx = -1;
    // ChainOfItem finds the manager holding D and its index there. The DSP is restarted only when
    // it is running, so a stopped chain stays stopped.
    if (TDSPManager *m = ChainOfItem(D, &idx); m && m->IsRunning(idx))
        m->StartDSP(idx);
}

bool TEqDSPFrm::LoadPresetFile(const QString &AFileName)
{
    QByteArray block;
    QString err;
    if (!ReadDspPreset(TDspPresetKind::Equalizer, AFileName, block, false, &err)) {
        ShowErrorBox(err);
        return false;
    }
    // The decoded block always holds twelve gains, and only the first bandsNum of them are
    // applied.
    const std::array<qint32, 12> gains = DecodeEqGains(block);
    for (int i = 0; i < bandsNum(); ++i)
        TrackBar[i]->setValue(-gains[std::size_t(i)]);
    // Before the first show only the sliders move; showEvent's LoadFromItem then replaces them
    // from the item.
    if (FInitFinished)
        TrackBarChange(TrackBar[0]);
    if (D)
        D->PresetName = QFileInfo(AFileName).completeBaseName();
    return true;
}

bool TEqDSPFrm::SavePreset(const QString &AName)
{
    // Saves from the item's params, not from the sliders. More than kEqMaxBands entries refuses to
    // save, and unused slots stay 0.
    if (!D || D->Params.size() > kEqMaxBands)
        return false;
    std::array<qint32, 12> gains{};
    for (int i = 0; i < D->Params.size(); ++i)
        gains[std::size_t(i)] = ParamToInt(D->Params.at(i));
    return SaveDspPreset(TDspPresetKind::Equalizer, AName, EncodeEqGains(gains), QStringLiteral("An error occurred: "),
                         FPresetManager, &D->PresetName);
}

void TEqDSPFrm::Save1Click()
{
    QString name = D ? D->PresetName : QString();
    if (!MyInputQuery(QStringLiteral("Save"), QStringLiteral("Preset name"), name, this))
        return;
    SavePreset(name);
}

void ShowEqualizerWindow(TDSPItemC *AItem)
{
    auto *w = new TEqDSPFrm();
    w->D = AItem;
    eqWindow().Set(w);
    w->show();
}

void RefreshEqualizerWindow(TDSPItemC *AItem)
{
    // Does nothing when no equaliser window is open. Otherwise it rebinds the window to AItem and
    // reloads the sliders from it.
    if (TEqDSPFrm *w = eqWindow().Get()) {
        w->D = AItem;
        w->LoadFromItem();
    }
}

void CloseEqualizerWindow() { eqWindow().Close(); }

TEqDSPFrm *EqualizerWindow() { return eqWindow().Get(); }
