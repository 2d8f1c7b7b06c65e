#include "frames/ui/frm_dspcompressor.h"

#include "controls/bar.h"
#include "controls/frm_myinputquery.h"
#include "core/settings/com_dspitems.h"
#include "core/ui/mz_forms.h"
#include "core/util/mz_utils_msgbox.h"
#include "frames/dsp/dsp_presets.h"
#include "frames/dsp/dsp_values.h"
#include "player/ui/items/preset_manager.h"

#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

std::function<void(QWidget *)> CompressorShowHook;

namespace {

QPointer<TCompressorDSPFrm> &compWindow()
{
    static QPointer<TCompressorDSPFrm> w;
    return w;
}

constexpr int kRowHeight = 40;
constexpr int kBarLeft = 100;
constexpr int kBarWidth = 220;

} // namespace

TCompressorDSPFrm::TCompressorDSPFrm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("CompressorDSPFrm"));
    setWindowTitle(QStringLiteral("Compressor"));
    setAttribute(Qt::WA_DeleteOnClose);
    struct Row {
        TLBar **Bar;
        const char *Name;
        const char *Caption;
        float Min, Max;
        int Prec;
        const char *Unit;
    };
    const Row rows[] = {
        {&cpGain, "cpGain", "Gain", -30, 30, 0, "dB"},
        {&cpThres, "cpThres", "Threshold", -30, 0, 0, "dB"},
        {&cpRatio, "cpRatio", "Ratio", 1, 20, 1, ""},
        {&cpAttack, "cpAttack", "Attack", 1, 1000, 0, "ms"},
        {&cpRelease, "cpRelease", "Release", 1, 2000, 0, "ms"},
    };
    int y = 12;
    for (const Row &r : rows) {
        auto *b = new TLBar(this);
        b->setObjectName(QLatin1String(r.Name));
        b->setOrientation(Qt::Horizontal);
        b->setPrec(r.Prec);
        b->setMinValue(r.Min);
        b->setMaxValue(r.Max);
        b->setUnit(QLatin1String(r.Unit));
        b->setLabelSpacing(6);
        b->setGeometry(kBarLeft, y, kBarWidth, 26);
        b->setCaption(QLatin1String(r.Caption));
        b->Loaded();
        connect(b, &TLBar::OnValueChange, this, [this] { ValueChange(); });
        *r.Bar = b;
        y += kRowHeight;
    }
    auto button = [this](const char *AName, const QString &AText, int AX) {
        auto *b = new QPushButton(AText, this);
        b->setObjectName(QLatin1String(AName));
        b->setAutoDefault(false);
        b->setGeometry(AX, y_buttons(), 80, 28);
        return b;
    };
    btReset = button("btReset", QStringLiteral("Reset"), 12);
    btPreset = button("btPreset", QStringLiteral("Preset"), 100);
    btOK = button("btOK", QStringLiteral("OK"), 308);
    setFixedSize(400, y_buttons() + 40);

    pmPreset = new QMenu(this);
    pmPreset->setObjectName(QStringLiteral("pmPreset"));
    Load1 = pmPreset->addMenu(QStringLiteral("Load"));
    Load1->setObjectName(QStringLiteral("Load1"));
    Save1 = pmPreset->addAction(QStringLiteral("Save..."));
    Save1->setObjectName(QStringLiteral("Save1"));
    Delete1 = pmPreset->addMenu(QStringLiteral("Delete"));
    Delete1->setObjectName(QStringLiteral("Delete1"));

    connect(btReset, &QPushButton::clicked, this, [this] { Reset(); });
    connect(btPreset, &QPushButton::clicked, this, [this] { PopupMenuBelowControl(btPreset, pmPreset); });
    connect(btOK, &QPushButton::clicked, this, &QDialog::close);
    connect(Save1, &QAction::triggered, this, [this] { Save1Click(); });
}

int TCompressorDSPFrm::y_buttons() const { return 12 + 5 * kRowHeight + 4; }

TCompressorDSPFrm::~TCompressorDSPFrm()
{
    if (compWindow() == this)
        compWindow().clear();
}

void TCompressorDSPFrm::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    if (FInitFinished)
        return;
    if (CompressorShowHook)
        CompressorShowHook(this);
    if (D && D->Params.size() == 5)
        SetValues(CompressorValuesFromParams(D->Params));
    else
        Reset();
    FInitFinished = true;
    FPresetManager = new TPresetManager(
        GetCompressorPresetsFolder(), Load1, Delete1, this,
        [this](QObject *, const QString &AFile) { LoadPresetFile(AFile); }, QStringLiteral("cmp"));
    FPresetManager->UpdateMenus();
}

void TCompressorDSPFrm::SetValues(const std::array<double, 5> &AValues)
{
    TLBar *bars[] = {cpGain, cpThres, cpRatio, cpAttack, cpRelease};
    for (std::size_t i = 0; i < 5; ++i)
        bars[i]->setValueF(float(AValues[i]));
}

void TCompressorDSPFrm::ValueChange()
{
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
    if (D)
        D->PresetName = QFileInfo(AFileName).completeBaseName();
    return true;
}

bool TCompressorDSPFrm::SavePreset(const QString &AName)
{
    if (!D)
        return false;
    const QString file = DspPresetFileName(GetCompressorPresetsFolder(), AName, QStringLiteral("cmp"));
    if (file.isEmpty()) {
        ShowErrorBox(QStringLiteral("Unable to save preset: the name \"%1\" cannot name a preset.").arg(AName));
        return false;
    }
    if (D->Params.size() > 5)
        return false;
    QString err;
    const bool ok =
        WriteDspPreset(TDspPresetKind::Compressor, file, EncodeCompressor(CompressorValuesFromParams(D->Params)), &err);
    if (ok)
        D->PresetName = QFileInfo(file).completeBaseName();
    else
        MyMessageBox(QStringLiteral("Unable to save preset: ") + err, QStringLiteral("Error"), orvanta::MB_ICONERROR);
    if (FPresetManager)
        FPresetManager->UpdateMenus();
    return ok;
}

void TCompressorDSPFrm::Save1Click()
{
    QString name = D ? D->PresetName : QString();
    if (!MyInputQuery(QStringLiteral("Save"), QStringLiteral("Preset name"), name, this))
        return;
    SavePreset(name);
}

void ShowCompressorWindow(TDSPItemC *AItem)
{
    CloseCompressorWindow();
    auto *w = new TCompressorDSPFrm();
    w->D = AItem;
    compWindow() = w;
    w->show();
}

void CloseCompressorWindow()
{
    if (TCompressorDSPFrm *w = compWindow()) {
        compWindow().clear();
        w->close();
    }
}

TCompressorDSPFrm *CompressorWindow() { return compWindow(); }
