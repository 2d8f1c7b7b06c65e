#pragma once

// The built-in effects of a DSP chain: a multi-band peaking equaliser and a compressor, applied to the
// chain's work channel through the sound library's effects. Main thread only; the effects themselves run
// in the channel's pull.

#include <QStringList>

#include <memory>
#include <vector>

class TDSPItemC;
class TSystemIniBase;

// Priority of every effect of a chain on its work channel: equal priorities keep the list order.
constexpr int kDSPChainPriority = 49;

class TIntegratedDSP
{
public:
    TIntegratedDSP(TDSPItemC *AItem, quint32 AChan, const TSystemIniBase *ASystemIni);
    virtual ~TIntegratedDSP();
    TIntegratedDSP(const TIntegratedDSP &) = delete;
    TIntegratedDSP &operator=(const TIntegratedDSP &) = delete;

    // Applies (true, once) or removes (false) the effect on the channel.
    virtual void SetDSP(bool A);
    // Copies the item's parameters into the applied effect.
    virtual void UpdateDSP() = 0;

    TDSPItemC *D() const { return FD; }
    quint32 Chan() const { return FChan; }
    bool Applied() const { return !FHFX.empty(); }

protected:
    void RemoveAll();
    // Sets the effect's handles on the channel (FHFX is empty).
    virtual void Apply() = 0;

    TDSPItemC *FD;
    quint32 FChan;
    const TSystemIniBase *FSystemIni;
    // Effect handles on the channel; empty when not applied. The equaliser holds one per band.
    std::vector<quint32> FHFX;
};

// One peaking band per configured band (BandsNum, EQBands, Bandwidth of the system settings); Params are
// the bands' gains in whole dB.
class TIntegratedDSPEq : public TIntegratedDSP
{
public:
    using TIntegratedDSP::TIntegratedDSP;
    ~TIntegratedDSPEq() override;
    void UpdateDSP() override;

protected:
    void Apply() override;
};

// Params: output gain (dB), threshold (dB), ratio, attack (ms), release (ms).
class TIntegratedDSPCompressor : public TIntegratedDSP
{
public:
    using TIntegratedDSP::TIntegratedDSP;
    ~TIntegratedDSPCompressor() override;
    void UpdateDSP() override;

protected:
    void Apply() override;
};

// The effect object for an item of kind AKind; nullptr for a kind without one.
std::unique_ptr<TIntegratedDSP> CreateIntegratedDSP(int AKind, TDSPItemC *AItem, quint32 AChan,
                                                    const TSystemIniBase *ASystemIni);

// Quality factor of a peaking band AOctaves wide.
double BandwidthToQ(double AOctaves);
// A stored parameter: "." decimal separator whatever the locale, 0 when unreadable.
double ParamToFloat(const QString &S);
int ParamToInt(const QString &S);
// The invariant text of a parameter value.
QString FloatToParam(float V);
