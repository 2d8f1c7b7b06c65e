/*
 * Non-modal compressor window that edits the five Params of one TDSPItemC held in D. Each bar
 * change rewrites D->Params as text in a fixed order (gain, threshold, ratio, attack, release) and
 * calls UpdateItemDSP. compWindow tracks the single open instance. The window deletes itself on
 * close, and its destructor removes it from compWindow. The first show reads D's values or resets
 * them, then turns on change handling and creates the preset manager, whose loads decode into the
 * bars.
 */
#include "frames/ui/frm_dspcompressor.h"

#include "controls/bar.h"
#include "controls/frm_myinputquery.h"
#include "core/settings/com_dspitems.h"
#include "core/ui/com_translate.h"
#include "core/util/mz_utils_msgbox.h"
#include "frames/dsp/dsp_presets.h"
#include "frames/dsp/dsp_values.h"
#include "frames/ui/dsp_window_parts.h"
#include "player/ui/items/preset_manager.h"

#include <QFileInfo>
#include <QPushButton>

// When set, this is called once, on the window's first show, before any values are read.
std::function<void(QWidget *)> CompressorShowHook;

namespace {

TSingleWindow<TCompressorDSPFrm> &compWindow()
{
    // Function-local static, created on first use and shared by every function in this file.
    static TSingleWindow<TCompressorDSPFrm> w;
    return w;
}

} // namespace

TCompressorDSPFrm::TCompressorDSPFrm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("CompressorDSPFrm"));
    setWindowTitle(QStringLiteral("Compressor"));
    setAttribute(Qt::WA_DeleteOnClose);
    // AddValueBars returns the y below the last bar. The buttons are placed 4 pixels under it, and
    // the window's height is that y plus 40.
    const int y = AddValueBars(this,
                               {
                                   {&cpGain, "cpGain", "Gain", -30, 30, 0, "dB"},
                                   {&cpThres, "cpThres", "Threshold", -30, 0, 0, "dB"},
                                   {&cpRatio, "cpRatio", "Ratio", 1, 20, 1, ""},
                                   {&cpAttack, "cpAttack", "Attack", 1, 1000, 0, "ms"},
                                   {&cpRelease, "cpRelease", "Release", 1, 2000, 0, "ms"},
                               },
                               100, 12, 40, [this] { ValueChange(); }) +
                  4;
    btReset = AddWindowButton(this, "btReset", QStringLiteral("Reset"), 12, y);
    btPreset = AddWindowButton(this, "btPreset", QStringLiteral("Preset"), 100, y);
    btOK = AddWindowButton(this, "btOK", QStringLiteral("OK"), 308, y);
    setFixedSize(400, y + 40);
    Preset = MakeDspPresetMenu(this, btPreset);

    connect(btReset, &QPushButton::clicked, this, [this] { Reset(); });
    connect(btOK, &QPushButton::clicked, this, &QDialog::close);
    connect(Preset.Save1, &QAction::triggered, this, [this] { Save1Click(); });
    TranslateCaptions(this, QStringLiteral("Compressor.Captions"), false);
}

// Because WA_DeleteOnClose is set, closing the window ends up here, and compWindow stops returning
// a deleted window.
TCompressorDSPFrm::~TCompressorDSPFrm()
{
    compWindow().Forget(this);
}

void TCompressorDSPFrm::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    // The window is filled only on its first show; later shows, such as after a restore, keep the
    // values the user set.
    if (FInitFinished)
        return;
    if (CompressorShowHook)
        CompressorShowHook(this);
    // The item's params are used only when there are exactly five; any other count falls back to
    // the defaults.
    if (D && D->Params.size() == 5)
        SetValues(CompressorValuesFromParams(D->Params));
    else
        Reset();
    // This is set before the preset manager is built, so preset loads and later bar changes reach
    // D.
    FInitFinished = true;
    FPresetManager = new TPresetManager(
        GetCompressorPresetsFolder(), Preset.Load1, Preset.Delete1, this,
        [this](QObject *, const QString &AFile) { LoadPresetFile(AFile); }, QStringLiteral("cmp"));
    FPresetManager->UpdateMenus();
}

void TCompressorDSPFrm::SetValues(const std::array<double, 5> &AValues)
{
    // The order of the bars matches the order of the values in the array, the defaults and the
    // params.
    TLBar *bars[] = {cpGain, cpThres, cpRatio, cpAttack, cpRelease};
    for (std::size_t i = 0; i < 5; ++i)
        bars[i]->setValueF(float(AValues[i]));
}

void TCompressorDSPFrm::ValueChange()
{
    // Ignores changes made while the window is being built and filled, and changes made when no
    // item is attached.
    if (!FInitFinished || !D)
        return;
    D->Params.clear();
    for (TLBar *b : {cpGain, cpThres, cpRatio, cpAttack, cpRelease})
        D->Params << CompressorParamText(b->Value());
    UpdateItemDSP(D);
}

void TCompressorDSPFrm::Reset()
{
    SetValues(kCompressorDefaults);
    UpdateItemDSP(D);
}

bool TCompressorDSPFrm::LoadPresetFile(const QString &AFileName)
{
    QByteArray block;
    QString err;
    // A file without the value loads as all zeros, which the controls raise to their minimums.
    if (!ReadDspPreset(TDspPresetKind::Compressor, AFileName, block, true, &err)) {
        ShowErrorBox(err);
        return false;
    }
    SetValues(DecodeCompressor(block));
    // PresetName is stored without path and extension, e.g. "Soft.cmp" becomes "Soft", and
    // Save1Click then offers it as the default name.
    if (D)
        D->PresetName = QFileInfo(AFileName).completeBaseName();
    return true;
}

bool TCompressorDSPFrm::SavePreset(const QString &AName)
{
    // A null item or more than five params refuses to save.
    if (!D || D->Params.size() > 5)
        return false;
    return SaveDspPreset(TDspPresetKind::Compressor, AName, EncodeCompressor(CompressorValuesFromParams(D->Params)),
                         QStringLiteral("Unable to save preset: "), FPresetManager, &D->PresetName);
}

void TCompressorDSPFrm::Save1Click()
{
    QString name = D ? D->PresetName : QString();
    // A cancelled name prompt saves nothing.
    if (!MyInputQuery(QStringLiteral("Save"), QStringLiteral("Preset name"), name, this))
        return;
    SavePreset(name);
}

void ShowCompressorWindow(TDSPItemC *AItem)
{
    // A new window is made for each call and recorded in compWindow before it is shown.
    auto *w = new TCompressorDSPFrm();
    w->D = AItem;
    compWindow().Set(w);
    w->show();
}

void CloseCompressorWindow() { compWindow().Close(); }

TCompressorDSPFrm *CompressorWindow() { return compWindow().Get(); }
