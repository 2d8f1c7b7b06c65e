// The main DSP chain on a ":decode" graph: equaliser and compressor gains asserted on rendered sines.

#include "dsp_test_util.h"

#include "audio/dsp/ov_dspmanager.h"
#include "audio/dsp/ov_intdsp.h"
#include "audio/dsp/ov_plugins.h"
#include "test_env.h"
#include "core/settings/com_dspitems.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace dsptest;

namespace {

constexpr int kEq = 0;
constexpr int kComp = 1;

struct Chain : ChainGraph {
    TDSPManager dsp{QStringLiteral("Main")};
    Chain()
    {
        dsp.DSPList = player.DSPList;
        dsp.WorkChannel = audio->MainMixerDSPChan();
        // The main window hands the plug-in support the system settings; here the test's own.
        ini->AllowVstPlugins = false;
        InitPluginSupport(ini.get(), orvanta::test::makeScratchDir(QStringLiteral("dsp")), QString(), {}, {},
                          QString(), nullptr);
    }
    ~Chain() { DonePluginSupport(); }
    TDSPItemC &item(int i) { return *player.DSPList->Items(i); }
    void eqGains(const QList<int> &gains)
    {
        item(kEq).Params.clear();
        for (int g : gains)
            item(kEq).Params << QString::number(g);
    }
    // The compressor's five values, switched on.
    void compressor(const char *gain, const char *threshold, const char *ratio, const char *attack,
                    const char *release)
    {
        item(kComp).Params.clear();
        for (const char *v : {gain, threshold, ratio, attack, release})
            item(kComp).Params << QString::fromLatin1(v);
        item(kComp).State = TDSPItemC::psActive;
    }
    // Output level of a sine at `hz`, `inDb` full scale, after the chain has settled.
    double levelDb(double hz, double inDb = -20.0)
    {
        tone(hz, float(std::pow(10.0, inDb / 20.0)));
        const auto out = render(48000 + 4096, 4096);
        return sineDb(out, 24000);
    }
};

QList<int> oneBand(int band, int gain, int count = 10)
{
    QList<int> g(count, 0);
    g[band] = gain;
    return g;
}

} // namespace

TEST(DspChain, EqualiserBandsShapeASweep)
{
    struct Case {
        int band;
        int gain;
        double hz;
        double expectDb; // change against the input
        double tol;
    };
    // Band 5 is 1 kHz and band 7 4 kHz of the default centres; a band reaches its full gain at its centre
    // and leaves frequencies four octaves away almost untouched.
    const Case cases[] = {
        {5, 6, 1000, 6.0, 0.3},  {5, 6, 62, 0.0, 0.5},    {5, 6, 16000, 0.0, 0.5},
        {7, -12, 4000, -12.0, 0.3}, {7, -12, 250, 0.0, 0.5}, {0, 9, 31, 9.0, 0.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "band " << c.band << " at " << c.hz << " Hz");
        Chain g;
        g.eqGains(oneBand(c.band, c.gain));
        g.item(kEq).State = TDSPItemC::psActive;
        g.dsp.StartAllDSPs();
        ASSERT_TRUE(g.dsp.IsRunning(kEq));
        EXPECT_FALSE(g.dsp.IsRunning(kComp));
        EXPECT_NEAR(g.levelDb(c.hz) + 20.0, c.expectDb, c.tol);
    }
}

TEST(DspChain, CompressorFollowsThresholdAndRatio)
{
    struct Case {
        double inDb;
        double expectOutDb;
    };
    // Threshold -20 dB, ratio 4, 3 dB make-up: above the threshold a quarter of the excess remains.
    const Case cases[] = {{0.0, -20.0 + 20.0 / 4 + 3}, {-8.0, -20.0 + 12.0 / 4 + 3}, {-32.0, -32.0 + 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.inDb);
        Chain g;
        g.compressor("3", "-20", "4", "0.5", "300");
        g.dsp.StartAllDSPs();
        EXPECT_NEAR(g.levelDb(1000, c.inDb), c.expectOutDb, 0.6);
    }
}

TEST(DspChain, OnlySwitchedOnItemsAndMatchingParametersApply)
{
    // Equaliser off with a stored boost, compressor on: only the compressor works on the channel.
    {
        Chain g;
        g.eqGains(oneBand(5, 12));
        g.compressor("0", "-40", "2", "1", "300");
        g.dsp.StartAllDSPs();
        EXPECT_FALSE(g.dsp.IsRunning(kEq));
        EXPECT_NEAR(g.levelDb(1000, -20.0), -30.0, 0.6);
    }
    // Twelve gains for ten bands: ignored, the bands stay flat until the counts match.
    {
        Chain g;
        g.eqGains(oneBand(5, 12, 12));
        g.item(kEq).State = TDSPItemC::psActive;
        g.dsp.StartAllDSPs();
        ASSERT_TRUE(g.dsp.IsRunning(kEq));
        EXPECT_NEAR(g.levelDb(1000), -20.0, 0.2);
        g.item(kEq).Params.removeLast();
        g.item(kEq).Params.removeLast();
        g.dsp.UpdateDSP(kEq);
        EXPECT_NEAR(g.levelDb(1000), -8.0, 0.3);
    }
}

TEST(DspChain, StoppingAndReorderingTakeEffectOnTheChannel)
{
    Chain g;
    // Equaliser +12 dB at 1 kHz, compressor -20 dB threshold, ratio 4; a -20 dB sine.
    g.eqGains(oneBand(5, 12));
    g.compressor("0", "-20", "4", "0.5", "300");
    g.item(kEq).State = TDSPItemC::psActive;
    g.dsp.StartAllDSPs();
    // Equaliser first: -8 dB reaches the compressor, 12 dB over the threshold leave 3.
    EXPECT_NEAR(g.levelDb(1000), -17.0, 0.6);

    // Swapping the two items changes nothing until the chain is restarted.
    TDSPItemsC tmp;
    TDSPItemC *saved = tmp.Add();
    saved->Assign(&g.item(0));
    g.item(0).Assign(&g.item(1));
    g.item(1).Assign(saved);
    EXPECT_NEAR(g.levelDb(1000), -17.0, 0.6);
    g.dsp.StartAllDSPs();
    // Compressor first: the sine sits at its threshold and the equaliser then adds 12 dB.
    EXPECT_NEAR(g.levelDb(1000), -8.0, 0.6);

    // Switching one item off leaves the other running.
    g.item(1).State = TDSPItemC::psOff; // the equaliser, now second
    g.dsp.StopDSP(1);
    EXPECT_FALSE(g.dsp.IsRunning(1));
    EXPECT_TRUE(g.dsp.IsRunning(0));
    EXPECT_NEAR(g.levelDb(1000), -20.0, 0.6);
    g.dsp.StopDSP(0);
    EXPECT_NEAR(g.levelDb(1000), -20.0, 0.2);
}

TEST(DspChain, ParameterTextsReadWithADotWhateverTheLocale)
{
    struct Case {
        const char *text;
        double value;
    };
    const Case cases[] = {{"2.5", 2.5}, {" -0.75 ", -0.75}, {"2,5", 0.0}, {"abc", 0.0}, {"", 0.0}, {"nan", 0.0}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(ParamToFloat(QString::fromLatin1(c.text)), c.value) << c.text;
    EXPECT_EQ(FloatToParam(0.3f), QStringLiteral("0.3"));
    EXPECT_EQ(FloatToParam(1.0f), QStringLiteral("1"));
    EXPECT_EQ(float(ParamToFloat(FloatToParam(0.123456789f))), 0.123456789f);
    EXPECT_EQ(ParamToInt(QStringLiteral("-7")), -7);
    EXPECT_EQ(ParamToInt(QStringLiteral("1.5")), 0);
}
