// getcompressor and setcompressor on the main DSP chain of a ":decode" graph: the reply, the round trip
// heard on the rendered mix, refused values, and a chain whose second item is no compressor.

#include "remote_test_util.h"

#include "dsp_test_util.h"

#include "audio/dsp/ov_dspmanager.h"
#include "audio/dsp/ov_plugins.h"
#include "core/settings/com_dspitems.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace remotetest;

namespace {

constexpr int kCompItem = 1;

QByteArray compressorXml(const char *AOn, const QStringList &AValues)
{
    QByteArray line = QByteArray("<Compressor On=\"") + AOn + "\"";
    for (int i = 0; i < AValues.size(); ++i)
        line += QStringLiteral(" Value%1=\"%2\"").arg(i).arg(AValues[i]).toUtf8();
    return "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<DSP>\r\n" + line + " />\r\n</DSP>\r\n";
}

class RemoteCompressorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_GT(FServer.Port(), 0);
        FGraph.ini->AllowVstPlugins = false;
        InitPluginSupport(FGraph.ini.get(), orvanta::test::makeScratchDir(QStringLiteral("remote_dsp")), QString(), {}, {},
                          QString(), nullptr);
        FChain = std::make_unique<TDSPManager>(QStringLiteral("Main"));
        FChain->DSPList = FGraph.player.DSPList;
        FChain->WorkChannel = FGraph.audio->MainMixerDSPChan();
        FChain->OnChange = [this](TDSPManager *) { ++FChanges; };
    }
    void TearDown() override
    {
        FChain.reset();
        DonePluginSupport();
    }
    TDSPItemC &comp() { return *FGraph.player.DSPList->Items(kCompItem); }
    QByteArray set(const QByteArray &AParams) { return FServer.Ask("action=setcompressor&" + AParams); }
    QByteArray getXml() { return FServer.Ask("action=getcompressor"); }
    // A 1 kHz sine at -20 dBFS through the main mix, in dBFS once the chain has settled.
    double levelDb()
    {
        FGraph.tone(1000, float(std::pow(10.0, -20.0 / 20.0)));
        return dsptest::sineDb(FGraph.render(48000 + 4096, 441), 24000);
    }

    TSettingsScope FScope{QStringLiteral("remote_compressor")};
    TRemoteServerScope FServer;
    dsptest::ChainGraph FGraph;
    std::unique_ptr<TDSPManager> FChain;
    int FChanges = 0;
};

TEST_F(RemoteCompressorTest, RoundTripIsHeard)
{
    // Without five stored values the defaults are shown.
    comp().Params = {QStringLiteral("1"), QStringLiteral("2")};
    EXPECT_EQ(getXml(), compressorXml("False", {"3", "-16", "5", "10", "200"}));
    EXPECT_NEAR(levelDb(), -20.0, 0.2);

    // Switched on with 6 dB of make-up gain and no compression at this level.
    EXPECT_EQ(set("on=True&value0=6&value1=0&value2=1&value3=10.5&value4=200"), QByteArray("OK"));
    EXPECT_EQ(comp().State, TDSPItemC::psActive);
    EXPECT_TRUE(FChain->IsRunning(kCompItem));
    EXPECT_NEAR(levelDb(), -14.0, 0.3);
    EXPECT_EQ(getXml(), compressorXml("True", {"6", "0", "1", "10.5", "200"}));
    EXPECT_GT(FChanges, 0);

    // Still on: the running compressor takes the new values.
    const int changes = FChanges;
    EXPECT_EQ(set("ON=True&VALUE0=-6&value1=0&value2=1&value3=10&value4=200"), QByteArray("OK"));
    EXPECT_TRUE(FChain->IsRunning(kCompItem));
    EXPECT_NEAR(levelDb(), -26.0, 0.3);
    EXPECT_GT(FChanges, changes);

    // "true" in lower case is off.
    EXPECT_EQ(set("on=true&value0=-6&value1=0&value2=1&value3=10&value4=200"), QByteArray("OK"));
    EXPECT_EQ(comp().State, TDSPItemC::psOff);
    EXPECT_FALSE(FChain->IsRunning(kCompItem));
    EXPECT_NEAR(levelDb(), -20.0, 0.2);
    EXPECT_EQ(getXml(), compressorXml("False", {"-6", "0", "1", "10", "200"}));

    // Values that came from elsewhere (a settings file) are escaped.
    comp().Params = {QStringLiteral("1\"<x"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")};
    EXPECT_EQ(getXml(), compressorXml("False", {"1&quot;&lt;x", "2", "3", "4", "5"}));
}

TEST_F(RemoteCompressorTest, BadValuesChangeNothing)
{
    EXPECT_EQ(set("on=True&value0=3&value1=-20&value2=4&value3=10&value4=200"), QByteArray("OK"));
    const QByteArray before = getXml();
    const int changes = FChanges;
    const char *const bad[] = {
        "on=False&value0=3&value1=-20&value2=4&value3=10",             // value4 missing
        "on=False&value0=3&value1=-20&value2=4&value3=10&value4=",     // empty
        "on=False&value0=loud&value1=-20&value2=4&value3=10&value4=200",
        "on=False&value0=3,5&value1=-20&value2=4&value3=10&value4=200", // decimal comma
        "on=False&value0=3&value1=1e999&value2=4&value3=10&value4=200", // not finite
        "on=False&value0=3&value1=-20&value2=0.5&value3=10&value4=200", // ratio below 1
        "on=False&value0=3&value1=-20&value2=4&value3=-1&value4=200",   // negative attack
        "on=False&value0=3&value1=-20&value2=4&value3=10&value4=-0.1",  // negative release
        "on=False&value0=3&value1=-20&value2=4&value3=10&value4=nan",
    };
    for (const char *q : bad)
        EXPECT_EQ(set(q), QByteArray("E102: incorrect parameter")) << q;
    EXPECT_EQ(getXml(), before);
    EXPECT_EQ(comp().State, TDSPItemC::psActive);
    EXPECT_TRUE(FChain->IsRunning(kCompItem));
    EXPECT_EQ(FChanges, changes);
}

TEST_F(RemoteCompressorTest, NoCompressorInSecondPlace)
{
    const QStringList stored = comp().Params;
    comp().T = TDSPItemC::dspPlugin;
    const CurlReply r = get(FServer.Port(), "pass=pw&action=getcompressor");
    EXPECT_EQ(r.Status, 200);
    EXPECT_TRUE(r.Body.isEmpty()) << r.Body.toStdString();
    EXPECT_EQ(set("on=True&value0=3&value1=-20&value2=4&value3=10&value4=200"), QByteArray("OK"));
    EXPECT_EQ(comp().Params, stored);
    EXPECT_EQ(comp().State, TDSPItemC::psOff);

    // An equaliser in second place, or no main chain at all.
    comp().T = TDSPItemC::dspIntegrated;
    comp().IntDSPKind = TDSPItemC::dspEqualizer;
    EXPECT_TRUE(getXml().isEmpty());
    comp().IntDSPKind = TDSPItemC::dspCompressor;
    FChain->Name = QStringLiteral("Mic");
    EXPECT_TRUE(getXml().isEmpty());
    EXPECT_EQ(set("on=True&value0=3&value1=-20&value2=4&value3=10&value4=200"), QByteArray("OK"));
    EXPECT_EQ(comp().State, TDSPItemC::psOff);
}

} // namespace
