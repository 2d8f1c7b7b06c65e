// LV2 plug-ins from the system's folder in the main chain: listed, started, heard, parameters kept; code in
// folders others may write is refused.

#include "dsp_test_util.h"

#include "audio/dsp/lv2_host.h"
#include "audio/dsp/ov_dspmanager.h"
#include "audio/dsp/ov_plugins.h"
#include "audio/dsp/trusted_path.h"
#include "core/settings/com_dspitems.h"
#include "test_env.h"
#include "require_service.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Every test depends on this system bundle; SetUp skips the test through ORVANTA_REQUIRE_SERVICE
// when its manifest is missing.
const QString kLv2Folder = QStringLiteral("/usr/lib/lv2");
const QString kAmpBundle = QStringLiteral("/usr/lib/lv2/amp-swh.lv2");
const QString kAmpUri = QStringLiteral("http://plugin.org.uk/swh-plugins/amp");

// The amplifier's one parameter spans -70..+70 dB.
float ampGain(double db) { return float((db + 70.0) / 140.0); }

// ini, player, audio, tone and render used below come from dsptest::ChainGraph, not from this
// fixture.
struct Lv2Chain : testing::Test, dsptest::ChainGraph {
    TDSPManager dsp{QStringLiteral("Main")};
    void SetUp() override
    {
        ORVANTA_REQUIRE_SERVICE(QFile::exists(kAmpBundle + QStringLiteral("/manifest.ttl")),
                                "swh-lv2 is not installed");
        // Plug-ins must be allowed and the folder listed before InitPluginSupport runs; the later
        // test that clears AllowVstPlugins and refreshes gets a null plug-in list. TearDown's
        // DonePluginSupport pairs with this call.
        ini->AllowVstPlugins = true;
        ini->VSTFolder = QStringList{kLv2Folder};
        InitPluginSupport(ini.get(), orvanta::test::makeScratchDir(QStringLiteral("lv2")), kLv2Folder, {}, {},
                          QString(), nullptr);
        // The manager shares the player's list, so items that addAmp appends to player.DSPList are
        // the ones StartAllDSPs and StopDSP act on.
        dsp.DSPList = player.DSPList;
        dsp.WorkChannel = audio->MainMixerDSPChan();
    }
    void TearDown() override { DonePluginSupport(); }
    // Adds the amplifier from the available list to the chain, switched on.
    int addAmp()
    {
        const auto available = TDSPManager::CreateAvailableDSPList();
        for (int i = 0; i < available->Count(); ++i) {
            const TDSPItemC *a = available->Items(i);
            // The match is on the plug-in path built from bundle and URI, so changes to display
            // names do not affect the lookup.
            if (a->PluginPath == lv2::MakePluginPath(kAmpBundle, kAmpUri)) {
                TDSPItemC *d = player.DSPList->Add();
                // AssignTo copies the available entry into the new chain item; psActive is what
                // makes StartAllDSPs start it.
                a->AssignTo(*d);
                d->State = TDSPItemC::psActive;
                return d->Index();
            }
        }
        // The test is marked failed but this function still returns -1, and the caller's ASSERT_GE
        // ends the test.
        ADD_FAILURE() << "the amplifier is not in the available list";
        return -1;
    }
    double levelDb()
    {
        // A tone of amplitude 0.1 peaks at 20·log10(0.1) = -20 dB, which is the baseline that the
        // level expectations start from.
        tone(1000, 0.1f);
        return dsptest::peakDb(render(9600 + 1, 441), 4800);
    }
};

} // namespace

TEST_F(Lv2Chain, AvailableListShowsBuiltInsThenPlugins)
{
    const auto available = TDSPManager::CreateAvailableDSPList();
    // Items 0 and 1 are the built-in effects and every later entry is a plug-in. Each plug-in is
    // reported as ptVST even when it is LV2, and each starts switched off.
    ASSERT_GT(available->Count(), 2);
    EXPECT_EQ(available->Items(0)->DispName, QStringLiteral("Equalizer"));
    EXPECT_EQ(available->Items(1)->DispName, QStringLiteral("Compressor"));
    bool amp = false;
    for (int i = 2; i < available->Count(); ++i) {
        const TDSPItemC *d = available->Items(i);
        EXPECT_EQ(d->T, TDSPItemC::dspPlugin);
        EXPECT_EQ(d->PluginType, TDSPItemC::ptVST);
        EXPECT_EQ(d->State, TDSPItemC::psOff);
        if (d->PluginPath == lv2::MakePluginPath(kAmpBundle, kAmpUri)) {
            amp = true;
            EXPECT_TRUE(d->DispName.startsWith(QStringLiteral("(LV2) "))) << qPrintable(d->DispName);
            EXPECT_TRUE(d->DispName.contains(QStringLiteral("Simple amplifier [amp-swh.lv2]"))) << qPrintable(d->DispName);
        }
    }
    EXPECT_TRUE(amp);
}

TEST_F(Lv2Chain, PluginChangesTheSoundAndKeepsItsParameters)
{
    const int idx = addAmp();
    ASSERT_GE(idx, 0);
    TDSPItemC &d = *player.DSPList->Items(idx);
    dsp.StartAllDSPs();
    ASSERT_NE(d.H, 0u);
    ASSERT_TRUE(dsp.IsRunning(idx));
    // The amplifier has exactly one parameter, which is index 0 in every SetParam below.
    ASSERT_EQ(lv2::GetParamCount(d.H), 1);
    // Its default is 0 dB: the sound passes unchanged.
    EXPECT_NEAR(levelDb(), -20.0, 0.1);
    // ampGain(6.0) = (6 + 70) / 140 ≈ 0.543, and +6 dB raises the -20 dB tone to -14 dB.
    ASSERT_TRUE(lv2::SetParam(d.H, 0, ampGain(6.0)));
    EXPECT_NEAR(levelDb(), -14.0, 0.1);
    lv2::ParamInfo info;
    ASSERT_TRUE(lv2::GetParamInfo(d.H, 0, info));
    EXPECT_EQ(info.Name, QStringLiteral("Amps gain (dB)"));
    // The host turns the normalized value back into the displayed dB text "6".
    EXPECT_EQ(info.Display, QStringLiteral("6"));

    // Stopping keeps the live value in Params; the next start sets it again.
    dsp.StopDSP(idx);
    // A stopped item has no handle, Params keeps the value it had while running, and the level
    // goes back to -20 dB because nothing processes the tone.
    EXPECT_EQ(d.H, 0u);
    ASSERT_EQ(d.Params.size(), 1);
    EXPECT_NEAR(d.Params.at(0).toDouble(), ampGain(6.0), 1e-6);
    EXPECT_NEAR(levelDb(), -20.0, 0.1);
    dsp.StartDSP(idx);
    ASSERT_NE(d.H, 0u);
    EXPECT_NEAR(levelDb(), -14.0, 0.1);

    // Through the settings file, as at the next program start.
    lv2::SetParam(d.H, 0, ampGain(-6.0));
    // SaveAllVSTParams copies the live -6 dB value into Params before Save writes the file. A
    // fresh TPlayerIni read from that file then plays at -20 - 6 = -26 dB.
    dsp.SaveAllVSTParams();
    const QString file = orvanta::test::makeScratchDir(QStringLiteral("lv2ini")) + QStringLiteral("/player.ini");
    ASSERT_TRUE(player.Save(file));
    dsp.StopDSP(idx);
    TPlayerIni again;
    again.Read(file);
    ASSERT_EQ(again.DSPList->Count(), player.DSPList->Count());
    EXPECT_EQ(again.DSPList->Items(idx)->Params, d.Params);
    EXPECT_EQ(again.DSPList->Items(idx)->PluginPath, d.PluginPath);
    dsp.DSPList = again.DSPList;
    dsp.StartAllDSPs();
    EXPECT_NEAR(levelDb(), -26.0, 0.1);
    // StopDSP acts on the list the manager currently holds, so the list is switched to stop the
    // original instance and then the reloaded one.
    dsp.DSPList = player.DSPList;
    dsp.StopDSP(idx);
    dsp.DSPList = again.DSPList;
    dsp.StopDSP(idx);
}

TEST_F(Lv2Chain, StoredParametersOfAnotherCountAreIgnored)
{
    const int idx = addAmp();
    ASSERT_GE(idx, 0);
    TDSPItemC &d = *player.DSPList->Items(idx);
    // Two stored values for a one-parameter plug-in are ignored, so the amplifier starts at its 0
    // dB default and the level stays at -20 dB.
    d.Params = {QStringLiteral("0.9"), QStringLiteral("0.1")};
    dsp.StartAllDSPs();
    ASSERT_NE(d.H, 0u);
    EXPECT_NEAR(levelDb(), -20.0, 0.1);
    // Switched off, its stored parameters are not touched.
    dsp.StopDSP(idx);
    d.State = TDSPItemC::psOff;
    d.Params = {QStringLiteral("0.75")};
    // For an item that is off, SaveAllVSTParams leaves the stored values as they were.
    dsp.SaveAllVSTParams();
    EXPECT_EQ(d.Params, QStringList{QStringLiteral("0.75")});
}

TEST_F(Lv2Chain, SwitchingPluginsOffStopsThemButNotTheBuiltIns)
{
    TDSPItemC &eq = *player.DSPList->Items(0);
    // The equalizer's band 5 is set to 6 and the amplifier to -10 dB; the expected -24 dB matches
    // -20 + 6 - 10.
    eq.Params = QStringList(10, QStringLiteral("0"));
    eq.Params[5] = QStringLiteral("6");
    eq.State = TDSPItemC::psActive;
    const int idx = addAmp();
    ASSERT_GE(idx, 0);
    player.DSPList->Items(idx)->Params = {QString::number(ampGain(-10.0))};
    dsp.StartAllDSPs();
    EXPECT_NEAR(levelDb(), -24.0, 0.3);
    ini->AllowVstPlugins = false;
    // Refreshing while plug-ins are disallowed drops the plug-in list and stops the amplifier. The
    // built-in equalizer keeps running, so the level is -20 + 6 = -14 dB.
    RefreshPluginList();
    EXPECT_EQ(VSTPluginList(), nullptr);
    EXPECT_FALSE(dsp.IsRunning(idx));
    EXPECT_TRUE(dsp.IsRunning(0));
    EXPECT_NEAR(levelDb(), -14.0, 0.3);
    // Not allowed: a start does nothing.
    dsp.StartAllDSPs();
    EXPECT_FALSE(dsp.IsRunning(idx));
}

TEST_F(Lv2Chain, CodeInFoldersOthersMayWriteIsRefused)
{
    // A copy of the bundle in a folder of our own passes; any part of its path made writable by others
    // fails, and such a folder is never read (lilv never sees the copy, whose plug-in URI is taken).
    const QString folder = orvanta::test::makeScratchDir(QStringLiteral("plugins"));
    const QString bundle = folder + QStringLiteral("/amp-swh.lv2");
    const QString so = bundle + QStringLiteral("/plugin-linux.so");
    QDir().mkpath(bundle);
    for (const QString &f : QDir(kAmpBundle).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(kAmpBundle + QLatin1Char('/') + f, bundle + QLatin1Char('/') + f));
    QString why;
    // A copy in the test's own scratch folder and the system bundle both pass, and a path that
    // does not exist fails.
    ASSERT_TRUE(IsTrustedPath(so, &why)) << qPrintable(why);
    EXPECT_TRUE(IsTrustedPath(kAmpBundle, &why)) << qPrintable(why);
    EXPECT_FALSE(IsTrustedPath(folder + QStringLiteral("/missing"), &why));

    // Owner rwx and others r-x is the baseline. Each case adds write access for others (and for
    // the group in one case) to a single level of the path.
    const QFile::Permissions dirOk = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                     | QFile::ExeOther;
    struct Case {
        QString target;
        QFile::Permissions perms;
        bool listed; // a folder or bundle refusal, seen by the list and the start alike
    };
    // The cases cover the folder, the bundle and the library file. Only the first two are expected
    // to block the list and ChannelSetDSP as well; for the library file only IsTrustedPath is
    // checked.
    const Case cases[] = {
        {folder, dirOk | QFile::WriteOther, true},
        {bundle, dirOk | QFile::WriteGroup | QFile::WriteOther, true},
        {so, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.target));
        // The old permissions are saved here and put back at the end of each pass, so every case
        // starts from a tree that passes the check.
        const QFile::Permissions before = QFile::permissions(c.target);
        ASSERT_TRUE(QFile::setPermissions(c.target, c.perms));
        why.clear();
        EXPECT_FALSE(IsTrustedPath(so, &why));
        EXPECT_TRUE(why.contains(QStringLiteral("writable by other users"))) << qPrintable(why);
        if (c.listed) {
            // A refused plug-in yields a zero handle, and the same reason text is written into
            // why.
            EXPECT_EQ(lv2::ChannelSetDSP(audio->MainMixerDSPChan(), lv2::MakePluginPath(bundle, kAmpUri), 49, &why),
                      0u);
            EXPECT_TRUE(why.contains(QStringLiteral("writable by other users"))) << qPrintable(why);
            QStringList refused;
            // The whole folder is skipped, so nothing is listed and exactly one refusal is
            // recorded.
            EXPECT_TRUE(lv2::ListPlugins(folder, &refused).isEmpty());
            EXPECT_EQ(refused.size(), 1);
        }
        QFile::setPermissions(c.target, before);
    }
    // A path that is not a plug-in path, and one naming a plug-in its bundle does not hold.
    EXPECT_EQ(lv2::ChannelSetDSP(audio->MainMixerDSPChan(), kAmpBundle, 49, &why), 0u);
    EXPECT_EQ(lv2::ChannelSetDSP(audio->MainMixerDSPChan(),
                                 lv2::MakePluginPath(kAmpBundle, QStringLiteral("urn:nothing")), 49, &why),
              0u);
    // A failed start always leaves a reason in why.
    EXPECT_FALSE(why.isEmpty());
}
