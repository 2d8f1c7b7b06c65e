/*
 * Exposes the main DSP chain's built-in compressor to the remote interface as getcompressor and
 * setcompressor. Both find the chain named "Main" and use its item at kCompressorIndex only when
 * that item is the integrated compressor; the chain is read and changed inside RunInMainThread.
 * getcompressor answers empty text when there is no such compressor. Otherwise it returns a DSP
 * document with the on state and five values, using built-in defaults when the stored list does
 * not hold exactly five. setcompressor validates all five values before touching the chain, then
 * stores them and starts, stops or updates the effect to match.
 */
#include "remote/server/rs_actions.h"
#include "remote/server/rs_dispatch.h"

#include "audio/dsp/ov_dspmanager.h"
#include "audio/dsp/ov_intdsp.h"
#include "core/settings/com_dspitems.h"
#include "core/util/mz_text.h"
#include "core/util/mz_utils_thread.h"

#include <array>
#include <cmath>

namespace orvanta::remote {

namespace {

// Zero-based, so this is the chain's second item.
constexpr int kCompressorIndex = 1;
constexpr int kCompressorValues = 5;
// Given in the order value0..value4, as text, matching what the stored Params hold.
const std::array<const char *, kCompressorValues> kCompressorDefaults = {"3", "-16", "5", "10", "200"};

// The main chain, created by the main window over the player settings' list; nullptr before.
TDSPManager *mainChain()
{
    for (TDSPManager *m : DSPManagers())
        if (m->Name == QLatin1String("Main"))
            return m;
    return nullptr;
}

// The second item of the main chain when it is the built-in compressor.
TDSPItemC *compressorItem(TDSPManager *AChain)
{
    if (!AChain || !AChain->DSPList || AChain->DSPList->Count() <= kCompressorIndex)
        return nullptr;
    TDSPItemC *d = AChain->DSPList->Items(kCompressorIndex);
    return d->T == TDSPItemC::dspIntegrated && d->IntDSPKind == TDSPItemC::dspCompressor ? d : nullptr;
}

TRemoteReply getCompressor(const TRemoteParams &)
{
    QString line;
    RunInMainThread([&] {
        const TDSPItemC *d = compressorItem(mainChain());
        if (!d)
            return;
        line = QStringLiteral("<Compressor On=\"%1\"").arg(BoolToText(d->State == TDSPItemC::psActive));
        // All or nothing: a stored list of any other length shows all five defaults rather than
        // mixing stored and default values.
        const bool stored = d->Params.size() == kCompressorValues;
        for (int i = 0; i < kCompressorValues; ++i) {
            const QString v = stored ? d->Params.at(i) : QString::fromLatin1(kCompressorDefaults[size_t(i)]);
            line += QStringLiteral(" Value%1=\"%2\"").arg(QString::number(i), EscapeXml(v));
        }
        line += QStringLiteral(" />");
    });
    // An empty line means no compressor was found; the reply is empty text rather than an error.
    if (line.isEmpty())
        return TRemoteReply::Text(QString());
    TXmlLines x = XmlDocument(QStringLiteral("DSP"));
    x << line << QStringLiteral("</DSP>");
    return x.Reply();
}

// Gain, threshold, ratio, attack and release as the effect takes them: finite numbers written with ".",
// a ratio of at least 1, times not below 0. Empty when one is missing or out of range.
QStringList compressorValues(const TRemoteParams &P)
{
    QStringList values;
    for (int i = 0; i < kCompressorValues; ++i) {
        const QString name = QStringLiteral("value%1").arg(i);
        bool ok = false;
        const double v = P.Value(name).toDouble(&ok);
        if (!P.Has(name) || !ok || !std::isfinite(v))
            return {};
        // Example: value2=0.5 or value3=-1 empties the list, while a negative value0 or value1
        // passes.
        if ((i == 2 && v < 1) || (i >= 3 && v < 0))
            return {};
        // The text as sent is stored, not the parsed double, so it keeps the client's formatting.
        values << P.Value(name);
    }
    return values;
}

TRemoteReply setCompressor(const TRemoteParams &P)
{
    const QStringList values = compressorValues(P);
    bool refused = false;
    RunInMainThread([&] {
        TDSPManager *chain = mainChain();
        TDSPItemC *d = compressorItem(chain);
        if (!d)
            return;
        // refused is set only after the compressor is found, so with no compressor even bad values
        // are answered OK.
        if (values.isEmpty()) {
            refused = true;
            return;
        }
        const TDSPItemC::TPluginState was = d->State;
        // Only the exact text "True" turns the effect on; "true" or a missing parameter turns it
        // off.
        d->State = P.Value(QStringLiteral("on")) == QLatin1String("True") ? TDSPItemC::psActive : TDSPItemC::psOff;
        d->Params = values;
        // With the state unchanged, a running effect just rereads its parameters through
        // UpdateDSP. A change of state starts or stops the effect instead.
        if (d->State == was) {
            if (TIntegratedDSP *fx = chain->IntDsp(kCompressorIndex))
                fx->UpdateDSP();
        } else if (d->State == TDSPItemC::psActive) {
            chain->StartDSP(kCompressorIndex);
        } else {
            chain->StopDSP(kCompressorIndex);
        }
        chain->Changed();
    });
    return TRemoteReply::Text(refused ? kE102 : QStringLiteral("OK"));
}

} // namespace

void RegisterCompressorRemoteActions()
{
    RegisterRemoteAction(QStringLiteral("getcompressor"), getCompressor);
    RegisterRemoteAction(QStringLiteral("setcompressor"), setCompressor);
}

} // namespace orvanta::remote
