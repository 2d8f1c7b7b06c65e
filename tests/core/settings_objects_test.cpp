// Loading and saving of the settings objects: round trips, mended empty values, damaged files, permissions,
// and the rules applied while reading.
#include "settings_test_util.h"
#include "test_files.h"

#include "core/settings/com_baseini.h"
#include "core/settings/com_colors.h"
#include "core/settings/com_font.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_ovstyle.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "core/settings/com_trackdb.h"
#include "core/components/component_stream.h"
#include "core/settings/settings_env.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <memory>

namespace {

using orvanta::test::firstDifference;

// Screen values handed out by testScreen. SetUp resets them to 96 ppi and 1920 by 1080, and tests
// change them before constructing an object, since the objects below take SavedDPI, font heights
// and layout sizes from the screen when built.
int g_ppi = 96;
int g_screenW = 1920;
int g_screenH = 1080;
orvanta::ScreenMetrics testScreen() { return {g_ppi, g_screenW, g_screenH}; }

// Each report is stored as caption|text, so one string check covers both parts, as
// SaveFailureIsReportedNotRaised does with "Error|...".
QStringList g_reported;
void recordError(const QString &caption, const QString &text) { g_reported << caption + QLatin1Char('|') + text; }

// Truncate replaces any longer old content; a failed ASSERT here returns from this helper only.
void writeAll(const QString &fn, const QByteArray &data)
{
    QFile f(fn);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Each test gets a data folder named after itself, fixed screen metrics and a recording error
// reporter; TearDown unhooks both, so no later test calls into this file's functions.
class SettingsFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // File names are appended to dir directly (dir + "player.ini"), so dir ends with a
        // separator.
        dir = orvanta::test::useScratchDataFolder(QString::fromLatin1(
            ::testing::UnitTest::GetInstance()->current_test_info()->name()));
        g_ppi = 96;
        g_screenW = 1920;
        g_screenH = 1080;
        orvanta::setScreenMetricsProvider(testScreen);
        // Cleared for each test, so counts such as the single report expected in
        // SaveFailureIsReportedNotRaised start from zero.
        g_reported.clear();
        orvanta::setSettingsErrorReporter(recordError);
    }
    void TearDown() override
    {
        orvanta::setScreenMetricsProvider(nullptr);
        orvanta::setSettingsErrorReporter(nullptr);
    }
    QString dir;
};

TEST_F(SettingsFiles, DefaultPlayerIniRoundTrips)
{
    TPlayerIni saved;
    ASSERT_TRUE(saved.Save());
    const QByteArray text = readAll(dir + QStringLiteral("player.ini"));
    EXPECT_TRUE(text.startsWith("object TPlayerIni\r\n")) << text.left(40).constData();
    EXPECT_EQ(readAll(dir + QStringLiteral("player.ini.bak")), text);

    TPlayerIni loaded;
    loaded.Read();
    EXPECT_TRUE(loaded.ReadSuccessful()) << loaded.ReadErrorText().toStdString();
    // An empty string from firstDifference is what the test takes to mean every compared value
    // matches.
    EXPECT_EQ(firstDifference(saved, loaded).toStdString(), "");
}

TEST_F(SettingsFiles, ChangedPlayerIniRoundTrips)
{
    // The values use text that needs care when written: a quote inside a name, CR LF inside a
    // string, a non-ASCII list entry, fractions, and items in several collections.
    TPlayerIni saved;
    saved.bEnableBroadcast = true;
    TBroadcastOutput *out = saved.BOutputs->Add();
    out->sServer = QStringLiteral("127.0.0.1:8000/live");
    out->sPassword = QStringLiteral("hackme");
    saved.CustomEncoders->Add()->Name = QStringLiteral("opus 'hq'");
    THTTPRequest *req = saved.HTTPReq->Add();
    req->Enabled = false;
    req->URL = QStringLiteral("http://127.0.0.1/notify?t=%title");
    saved.CrossfadeCurve = csLine;
    saved.NowPlayingVis = visWave;
    saved.EmailService = esSMTP;
    saved.ArtistSeparator = QStringList{QStringLiteral("x"), QStringLiteral("Café")};
    saved.AutostartCommands = QStringList{QStringLiteral("play"), QStringLiteral("stop")};
    saved.MicPrebuffer = 0.25;
    saved.Threshold = 0.5;
    // AddIntegratedItems fills the list, so Items(1) exists to be changed.
    saved.MicDSPList->AddIntegratedItems();
    saved.MicDSPList->Items(1)->Params = QStringList{QStringLiteral("0.0"), QStringLiteral("-12.5")};
    saved.MicDSPList->Items(1)->State = TDSPItemC::psActive;
    saved.UserTrayText = QStringLiteral("line one\r\nline two");
    ASSERT_TRUE(saved.Save());

    TPlayerIni loaded;
    loaded.Read();
    EXPECT_TRUE(loaded.ReadSuccessful()) << loaded.ReadErrorText().toStdString();
    EXPECT_EQ(firstDifference(saved, loaded).toStdString(), "");
}

// Keys whose default is not empty or not zero keep an empty or zero value over a save and a load.
TEST_F(SettingsFiles, EmptyAndZeroValuesSurvive)
{
    TPlayerIni saved;
    saved.TimeZoneS.clear();
    saved.VoiceTracksFolder.clear();
    saved.sStreamTitle.clear();
    saved.ArtistSeparator.clear();
    saved.Threshold = 0;
    saved.MicPrebuffer = 0;
    saved.RelaySilenceThreshold = 0;
    saved.NetBuffer = 0;
    saved.Preload = false;
    // A list emptied on purpose must load with zero items, not be filled again with its defaults.
    saved.DSPList->Clear();
    ASSERT_TRUE(saved.Save());

    TPlayerIni loaded;
    loaded.Read();
    EXPECT_EQ(loaded.TimeZoneS, QString());
    EXPECT_EQ(loaded.VoiceTracksFolder, QString());
    EXPECT_EQ(loaded.sStreamTitle, QString());
    EXPECT_TRUE(loaded.ArtistSeparator.isEmpty());
    EXPECT_EQ(loaded.Threshold, 0.0);
    EXPECT_EQ(loaded.MicPrebuffer, 0.0);
    EXPECT_EQ(loaded.NetBuffer, 0);
    EXPECT_EQ(loaded.DSPList->Count(), 0);
    EXPECT_EQ(firstDifference(saved, loaded).toStdString(), "");

    // The same rule is checked for system.ini, with Bandwidth and MixerFreq set to 0.
    TSystemIni sys;
    sys.StreamUserAgent.clear();
    sys.Bandwidth = 0;
    sys.MixerFreq = 0;
    ASSERT_TRUE(sys.Save());
    TSystemIni sysLoaded;
    sysLoaded.Read();
    EXPECT_EQ(sysLoaded.StreamUserAgent, QString());
    EXPECT_EQ(sysLoaded.Bandwidth, 0.0);
    EXPECT_EQ(sysLoaded.MixerFreq, 0);
}

// Files holding passwords and keys sent to servers are readable by the owner only, also when an older file
// was readable by others.
TEST_F(SettingsFiles, SecretFilesAreOwnerOnly)
{
    // An older player.ini that others can read (ReadOther) is put in place first, so the test
    // shows that the save removes those bits, not just that new files start private.
    writeAll(dir + QStringLiteral("player.ini"), "object TPlayerIni\r\nend\r\n");
    QFile::setPermissions(dir + QStringLiteral("player.ini"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    TPlayerIni ini;
    ini.sFTPPassword = QStringLiteral("secret");
    ASSERT_TRUE(ini.Save());
    TSystemIni sys;
    sys.MySqlPass = QStringLiteral("secret");
    ASSERT_TRUE(sys.Save());
    // Both files and both backups are checked; only the group and other bits must be clear, and
    // the owner's bits are not tested.
    for (const char *name : {"player.ini", "player.ini.bak", "system.ini", "system.ini.bak"}) {
        const QFile::Permissions p = QFile::permissions(dir + QLatin1String(name));
        EXPECT_EQ(p & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                  QFile::Permissions())
            << name;
    }
    // The lookup goes by metaobject and property name. TSystemIni's "Settings" counts as secret,
    // while the FTP user name and the server do not.
    EXPECT_TRUE(orvanta::isSecretSettingsKey(TPlayerIni::staticMetaObject, "sFTPPassword"));
    EXPECT_TRUE(orvanta::isSecretSettingsKey(TPlayerIni::staticMetaObject, "EmailServiceKey"));
    EXPECT_TRUE(orvanta::isSecretSettingsKey(TSystemIni::staticMetaObject, "MySqlPass"));
    EXPECT_TRUE(orvanta::isSecretSettingsKey(TSystemIni::staticMetaObject, "Settings"));
    EXPECT_TRUE(orvanta::isSecretSettingsKey(TBroadcastOutput::staticMetaObject, "sPassword"));
    EXPECT_TRUE(orvanta::isSecretSettingsKey(TBroadcastOutput::staticMetaObject, "sAdminPassword"));
    EXPECT_FALSE(orvanta::isSecretSettingsKey(TPlayerIni::staticMetaObject, "sFTPUser"));
    EXPECT_FALSE(orvanta::isSecretSettingsKey(TBroadcastOutput::staticMetaObject, "sServer"));
    // The masked form must not carry the plain text along.
    EXPECT_FALSE(orvanta::maskedSecret(QStringLiteral("secret")).contains(QStringLiteral("secret")));
}

TEST_F(SettingsFiles, ReadOutcomes)
{
    // The blocks run in order on the same file. The second writes NetBuffer 777 and its ".bak",
    // which the third and fourth fall back on, and the fifth removes that backup.
    const QString fn = dir + QStringLiteral("player.ini");
    {
        SCOPED_TRACE("missing file: defaults, success");
        TPlayerIni ini;
        ini.Read();
        EXPECT_TRUE(ini.ReadSuccessful());
        EXPECT_EQ(ini.NetBuffer, 5000);
    }
    {
        SCOPED_TRACE("unknown key: skipped, the others load");
        writeAll(fn, "object TPlayerIni\r\n  NoSuchKey = 5\r\n  NetBuffer = 777\r\nend\r\n");
        TPlayerIni ini;
        ini.Read();
        EXPECT_TRUE(ini.ReadSuccessful());
        EXPECT_EQ(ini.NetBuffer, 777);
        ASSERT_TRUE(ini.Save());
        // An unknown key is dropped on the next save, not carried along.
        EXPECT_FALSE(readAll(fn).contains("NoSuchKey"));
    }
    {
        SCOPED_TRACE("empty file: restored from the backup");
        // An empty file brings back the 777 that the block before saved to the backup.
        writeAll(fn, "");
        TPlayerIni ini;
        ini.Read();
        EXPECT_EQ(ini.NetBuffer, 777);
    }
    {
        SCOPED_TRACE("malformed text with a backup: the backup's values, and the fault reported");
        // Nothing after "=" and no closing "end" make the text malformed.
        writeAll(fn, "object TPlayerIni\r\n  NetBuffer = \r\n");
        TPlayerIni ini;
        ini.Read();
        EXPECT_FALSE(ini.ReadSuccessful());
        EXPECT_TRUE(ini.ReadRestoredFromBackup());
        EXPECT_TRUE(ini.ReadErrorText().endsWith(QStringLiteral("was restored from its backup.")))
            << ini.ReadErrorText().toStdString();
        EXPECT_EQ(ini.NetBuffer, 777);
    }
    {
        SCOPED_TRACE("malformed text without a backup: defaults, and the fault reported");
        QFile::remove(fn + QStringLiteral(".bak"));
        // The value is fine, but the closing "end" is missing, and that alone makes the file
        // damaged.
        writeAll(fn, "object TPlayerIni\r\n  NetBuffer = 1\r\n");
        TPlayerIni ini;
        ini.Read();
        EXPECT_FALSE(ini.ReadSuccessful());
        EXPECT_FALSE(ini.ReadRestoredFromBackup());
        EXPECT_TRUE(ini.ReadErrorText().endsWith(QStringLiteral("Loading default settings.")))
            << ini.ReadErrorText().toStdString();
        // 5000 is the default NetBuffer, as in the first block.
        EXPECT_EQ(ini.NetBuffer, 5000);
        // The only copy of the station's settings survives the next save.
        ASSERT_TRUE(ini.Save());
        EXPECT_EQ(readAll(fn + QStringLiteral(".damaged")), QByteArray("object TPlayerIni\r\n  NetBuffer = 1\r\n"));
    }
}

// One damaged byte must never load as success with most keys back at their defaults: keys after the first
// "end" make the file damaged, so the backup is loaded, the damaged bytes kept and the fault reported.
TEST_F(SettingsFiles, KeysAfterTheEndAreNeverReadAsSuccess)
{
    const QString fn = dir + QStringLiteral("player.ini");
    // The first "end" closes the object after AskOnExit = False, so StartupDelay = 77 lies after
    // it.
    const QByteArray damaged = "object TPlayerIni\r\n  AskOnExit = False\r\nend\r\n  StartupDelay = 77\r\nend\r\n";
    {
        SCOPED_TRACE("with a backup");
        TPlayerIni good;
        good.StartupDelay = 12;
        // A good save with StartupDelay 12 leaves the ".bak" that the damaged read falls back on.
        ASSERT_TRUE(good.Save());
        writeAll(fn, damaged);
        TPlayerIni ini;
        ini.Read();
        EXPECT_FALSE(ini.ReadSuccessful());
        EXPECT_TRUE(ini.ReadErrorText().contains(QStringLiteral("after the end"))) << ini.ReadErrorText().toStdString();
        // 12 and AskOnExit true both come from the backup: none of the damaged file's values are
        // applied, not even those before the end.
        EXPECT_EQ(ini.StartupDelay, 12);
        EXPECT_TRUE(ini.AskOnExit);
        EXPECT_EQ(readAll(fn + QStringLiteral(".damaged")), damaged);
    }
    {
        SCOPED_TRACE("without a backup");
        QFile::remove(fn + QStringLiteral(".bak"));
        writeAll(fn, damaged);
        TPlayerIni ini;
        ini.Read();
        EXPECT_FALSE(ini.ReadSuccessful());
        // Without a backup every value is the default, including StartupDelay, which is compared
        // with a fresh TPlayerIni.
        EXPECT_EQ(ini.StartupDelay, TPlayerIni().StartupDelay);
        EXPECT_TRUE(ini.AskOnExit);
    }
}

// The switch for system commands from playlist items is off by default and written only when on.
TEST_F(SettingsFiles, PlaylistSystemCommandsAreOffUnlessSwitchedOn)
{
    const QString fn = dir + QStringLiteral("player.ini");
    TPlayerIni ini;
    EXPECT_FALSE(ini.AllowPlaylistSystemCommands);
    ASSERT_TRUE(ini.Save());
    // At its default of false the key is not written at all; once switched on it appears as "=
    // True" and reads back.
    EXPECT_FALSE(readAll(fn).contains("AllowPlaylistSystemCommands"));
    ini.AllowPlaylistSystemCommands = true;
    ASSERT_TRUE(ini.Save());
    EXPECT_TRUE(readAll(fn).contains("AllowPlaylistSystemCommands = True"));
    TPlayerIni back;
    back.Read();
    EXPECT_TRUE(back.AllowPlaylistSystemCommands);
}

TEST_F(SettingsFiles, SaveFailureIsReportedNotRaised)
{
    TPlayerIni ini;
    // The folder "no/such/folder" does not exist under dir, so the save fails; Save returns false
    // instead of throwing.
    EXPECT_FALSE(ini.Save(dir + QStringLiteral("no/such/folder/player.ini")));
    ASSERT_EQ(g_reported.size(), 1);
    // Exactly one report is made, captioned Error, with only the name player.ini in the
    // parentheses.
    EXPECT_TRUE(g_reported[0].startsWith(QStringLiteral("Error|Error saving file (player.ini): "))) << g_reported[0].toStdString();
}

TEST_F(SettingsFiles, PlayerIniKeepsItsUid)
{
    TPlayerIni first;
    ASSERT_TRUE(first.Save());
    // Three separate reads all give the UID the first save stored, so it is read back rather than
    // made anew on each load.
    for (int i = 0; i < 3; ++i) {
        TPlayerIni again;
        again.Read();
        EXPECT_EQ(again.UID, first.UID);
    }
}

TEST_F(SettingsFiles, TrackListSelectTimeoutIsClamped)
{
    const struct
    {
        int in, stored;
    } cases[] = {{-5, 750}, {45000, 30000}, {0, 0}, {30000, 30000}, {1234, 1234}};
    for (const auto &c : cases) {
        TPlayerIni ini;
        // QObject::setProperty returns true only for a declared property, so this also proves
        // TrackListSelectTimeout is one.
        ASSERT_TRUE(ini.setProperty("TrackListSelectTimeout", c.in));
        EXPECT_EQ(ini.GetTrackListSelectTimeout(), c.stored) << c.in;
    }
}

TEST_F(SettingsFiles, SystemIniCompletesOlderFiles)
{
    // An older file with Priority 7, five output slots of which only the first is filled, and one
    // input.
    writeAll(dir + QStringLiteral("system.ini"), "object TSystemIni\r\n"
                                                "  Priority = 7\r\n"
                                                "  OutputDevice = <\r\n"
                                                "    item\r\n      Method = 0\r\n      DeviceID = ':default'\r\n    end\r\n"
                                                "    item\r\n    end\r\n    item\r\n    end\r\n    item\r\n    end\r\n"
                                                "    item\r\n    end>\r\n"
                                                "  Inputs = <\r\n    item\r\n    end>\r\n"
                                                "end\r\n");
    TSystemIni ini;
    ini.Read();
    ASSERT_TRUE(ini.ReadSuccessful()) << ini.ReadErrorText().toStdString();
    // GetPriority gives 2 for the stored 7.
    EXPECT_EQ(ini.GetPriority(), 2);
    // The five stored slots are padded to seven; slots 5 and 6 are filled as regular ":decode"
    // slots with method 1 and buffer 75.
    ASSERT_EQ(ini.OutputDevice->Count(), 7);
    EXPECT_EQ(ini.OutputDevice->Items(0)->DeviceID, QStringLiteral(":default"));
    for (int slot : {5, 6}) {
        const TOutputDevice *o = ini.OutputDevice->Items(slot);
        EXPECT_EQ(o->DeviceID, QStringLiteral(":decode"));
        EXPECT_EQ(o->DevType, TSoundDevice::odRegular);
        EXPECT_EQ(o->Method, 1);
        EXPECT_EQ(o->BufSize, 75);
    }
    // The single input is padded to four, and the added last one has Method -1.
    ASSERT_EQ(ini.Inputs->Count(), 4);
    EXPECT_EQ(ini.Inputs->Items(3)->Method, -1);
}

TEST_F(SettingsFiles, SystemIniDefaultSlots)
{
    TSystemIni ini;
    // PadDeviceLists alone fills a fresh object with the seven output slots listed in want.
    ini.PadDeviceLists();
    const struct
    {
        int method;
        const char *id;
        TOutputDevType type;
        int buf;
    } want[] = {{1, ":auto", TSoundDevice::odMixer, 75},      {-1, "", TSoundDevice::odMixer, 500},
                 {1, ":default", TSoundDevice::odRegular, 75}, {1, ":decode", TSoundDevice::odNotUsed, 75},
                 {1, ":decode", TSoundDevice::odNotUsed, 75},  {1, ":decode", TSoundDevice::odRegular, 75},
                 {1, ":decode", TSoundDevice::odRegular, 75}};
    ASSERT_EQ(ini.OutputDevice->Count(), 7);
    for (int i = 0; i < 7; ++i) {
        const TOutputDevice *o = ini.OutputDevice->Items(i);
        EXPECT_EQ(o->Method, want[i].method) << i;
        EXPECT_EQ(o->DeviceID, QLatin1String(want[i].id)) << i;
        EXPECT_EQ(o->DevType, want[i].type) << i;
        EXPECT_EQ(o->BufSize, want[i].buf) << i;
    }
    // The sample rate of slot 0 follows MixerFreq.
    EXPECT_EQ(ini.OutputDevice->Items(0)->SampleFreq, ini.MixerFreq);
    EXPECT_EQ(ini.Inputs->Items(0)->Method, -2);
    EXPECT_TRUE(ini.Inputs->Items(0)->KeepAlive);
}

TEST_F(SettingsFiles, LangDirIsDecidedOnce)
{
    // ProgramFolder is pointed at a scratch folder, so setup.ini and the Lang folders can be
    // arranged step by step.
    const QString prog = orvanta::test::makeScratchDir(QStringLiteral("prog")) + QLatin1Char('/');
    const QString savedProgram = ProgramFolder;
    ProgramFolder = prog;
    {
        TSystemIni ini;
        EXPECT_EQ(ini.GetLangDir(), QStringLiteral("En")); // no setup.ini
    }
    // Language=De alone is not enough; the Lang/De folder must exist as well.
    writeAll(prog + QStringLiteral("setup.ini"), "[Setup]\r\nLanguage=De\r\n");
    {
        TSystemIni ini;
        EXPECT_EQ(ini.GetLangDir(), QStringLiteral("En")); // no Lang/De folder
    }
    QDir().mkpath(prog + QStringLiteral("Lang/De"));
    {
        TSystemIni ini;
        EXPECT_EQ(ini.GetLangDir(), QStringLiteral("De"));
        // Saving stores De as the decision for later reads.
        ASSERT_TRUE(ini.Save());
    }
    writeAll(prog + QStringLiteral("setup.ini"), "[Setup]\r\nLanguage=Fr\r\n");
    QDir().mkpath(prog + QStringLiteral("Lang/Fr"));
    {
        TSystemIni ini;
        // Read loads the stored De, which wins over the Fr now named in setup.ini, even though
        // Lang/Fr exists.
        ini.Read();
        EXPECT_EQ(ini.GetLangDir(), QStringLiteral("De")); // the stored decision
    }
    ProgramFolder = savedProgram;
}

TAddInfoStorageType g_storage = aiNotSet;
TDatabaseParams g_params;
// Records the storage type and the parameters that ConfigureTrackDatabase passes to the handler.
void recordDatabase(TAddInfoStorageType storage, const TDatabaseParams &params)
{
    g_storage = storage;
    g_params = params;
}

TEST_F(SettingsFiles, ConfigureTrackDatabaseHandsOverTheSettings)
{
    SetTrackDatabaseInitHandler(recordDatabase);
    TSystemIni ini;
    ini.MySqlHost = QStringLiteral("db.local");
    ini.MySqlPass = QStringLiteral("pw");
    ini.SkipCacheValidation = true;
    ini.SQLitePathDedicated = true;
    ConfigureTrackDatabase(ini);
    // aiSQLite is chosen even though a MySQL host and password are set; those are still passed
    // along in the parameters.
    EXPECT_EQ(g_storage, aiSQLite);
    EXPECT_EQ(g_params.Host, QStringLiteral("db.local"));
    EXPECT_EQ(g_params.Pass, QStringLiteral("pw"));
    EXPECT_EQ(g_params.Database, QStringLiteral("orvanta"));
    // With SQLitePathDedicated on, the database is tracks.db in the data folder; with it off, the
    // path comes from GetTrackDatabaseFileName(true), which is a different path.
    EXPECT_EQ(g_params.DBPath, DataFolder + QStringLiteral("tracks.db"));
    EXPECT_EQ(g_params.UsrDir, DataFolder);
    EXPECT_TRUE(g_params.SkipCacheValidation);
    ini.SQLitePathDedicated = false;
    ConfigureTrackDatabase(ini);
    EXPECT_EQ(g_params.DBPath, GetTrackDatabaseFileName(true));
    EXPECT_NE(g_params.DBPath, DataFolder + QStringLiteral("tracks.db"));
    // The handler is removed so that later tests do not write into these globals.
    SetTrackDatabaseInitHandler(nullptr);
}

TEST_F(SettingsFiles, ProfileRoundTripsWithHotKeysIntrosAndCarts)
{
    TProfileStd saved;
    saved.HotKeys->Items(3)->Value = 999;
    // Insert(0) adds a key before the first one, so the loaded list has 19, one more than the 18
    // keys a profile is padded to.
    saved.HotKeys->Insert(0)->Value = -1;
    TAutoJingle *aj = saved.AutoJingles->Add();
    aj->Name = QStringLiteral("Rock intros");
    aj->Path = QStringLiteral("/intros/rock");
    aj->Probability = 40;
    aj->Condition = true;
    aj->CondField = TAutoJingle::cfGenre;
    aj->CondRule = TAutoJingle::crContains;
    aj->CondText = QStringLiteral("rock");
    aj->CondField2 = TAutoJingle::cfBpm;
    aj->CondRule2 = TAutoJingle::crRange;
    aj->PosType = TAutoJingle::ptStartAt;
    aj->PosSpecial = TAutoJingle::psNone;
    aj->SkipFTList = QStringList{QStringLiteral("Commercial")};
    saved.AutoJingles->Add()->Enabled = false;
    TCartPanelSetItem *wall = saved.CartPanelSet->Add();
    wall->Caption = QStringLiteral("Jingles");
    wall->Cols = 4;
    wall->Rows = 3;
    wall->OneAtATime = true;
    TCartItem *cart = wall->CartItems->Add();
    cart->SetFN(QStringLiteral("/carts/horn.wav"));
    cart->SetTitle(QStringLiteral("Horn"));
    cart->SetColor(0x123456);
    cart->SetLoop(true);
    cart->SetVolume(80);
    // A second cart is left untouched; it reads back with the default colour 0xC0DCC0.
    wall->CartItems->Add();
    saved.CartPanelSetZ2->Add()->Caption = QStringLiteral("Zone 2");
    TPlaylistTab *tab = saved.Zone2Tabs->Add();
    tab->TabType = ttAuxPlayer;
    tab->Cols->Add()->Width = 120;
    tab->ScheduleMinGroups = QStringList{QStringLiteral("Morning")};
    saved.Jingles->Items(2)->Value = QStringLiteral("/jingles/j3.mp3");
    saved.FileTypes->Items(5)->Mix = 1.25;
    saved.MainFont->Style = TFont::fsItalic | TFont::fsUnderline;
    saved.ScheduleShowFilters = true;
    const QString fn = TProfile::FileNameOf(QStringLiteral("Station"));
    // The second argument asks for a ".bak"; the padding test passes false and gets none.
    ASSERT_TRUE(saved.Save(fn, true));
    EXPECT_TRUE(QFile::exists(fn + QStringLiteral(".bak")));

    TProfileStd loaded;
    const orvanta::SettingsReadState s = loaded.Read(fn);
    EXPECT_TRUE(s.ReadSuccessful) << s.ReadErrorText.toStdString();
    EXPECT_EQ(firstDifference(saved, loaded).toStdString(), "");
    EXPECT_EQ(loaded.HotKeys->Count(), 19);
    EXPECT_EQ(loaded.CartPanelSet->Items(0)->CartItems->Items(0)->GetColor(), 0x123456);
    EXPECT_EQ(loaded.CartPanelSet->Items(0)->CartItems->Items(1)->GetColor(), 0xC0DCC0);
}

TEST_F(SettingsFiles, MovedTabsAreSavedInTheirNewOrder)
{
    TProfileStd saved;
    saved.PlaylistTabs->Items(0)->NonPlayable = true;
    saved.PlaylistTabs->Add()->Caption = QStringLiteral("Carts");
    saved.PlaylistTabs->Items(2)->TabType = ttCartWall;
    // The profile starts with Playlist 1 and Playlist 2, and adding Carts makes three tabs.
    // Move(0, 2) puts the first tab last, giving Playlist 2, Carts, Playlist 1.
    saved.PlaylistTabs->Move(0, 2);
    // With three tabs, indices 3 and -1 lie outside 0..2 and throw std::out_of_range.
    EXPECT_THROW(saved.PlaylistTabs->Move(0, 3), std::out_of_range);
    EXPECT_THROW(saved.PlaylistTabs->Move(-1, 0), std::out_of_range);
    const QString fn = TProfile::FileNameOf(QStringLiteral("Moved"));
    ASSERT_TRUE(saved.Save(fn, false));
    TProfileStd loaded;
    loaded.Read(fn);
    ASSERT_EQ(loaded.PlaylistTabs->Count(), 3);
    const QStringList expect{QStringLiteral("Playlist 2"), QStringLiteral("Carts"), QStringLiteral("Playlist 1")};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(loaded.PlaylistTabs->Items(i)->Caption, expect[i]);
    EXPECT_EQ(loaded.PlaylistTabs->Items(1)->TabType, int(ttCartWall));
    EXPECT_TRUE(loaded.PlaylistTabs->Items(2)->NonPlayable);
}

TEST_F(SettingsFiles, ProfileWithFewerHotKeysIsPadded)
{
    TProfileStd saved;
    while (saved.HotKeys->Count() > 15)
        saved.HotKeys->Delete(saved.HotKeys->Count() - 1);
    // The list is cut to 15 keys before this value is set.
    saved.HotKeys->Items(0)->Value = 42;
    const QString fn = TProfile::FileNameOf(QStringLiteral("Short"));
    ASSERT_TRUE(saved.Save(fn, false));
    EXPECT_FALSE(QFile::exists(fn + QStringLiteral(".bak")));

    TProfileStd loaded;
    loaded.Read(fn);
    // Loading pads the list back to 18 keys; the saved 42 stays, and slots 15 to 17 get their
    // default values.
    ASSERT_EQ(loaded.HotKeys->Count(), 18);
    EXPECT_EQ(loaded.HotKeys->Items(0)->Value, 42);
    EXPECT_EQ(loaded.HotKeys->Items(15)->Value, 117);
    EXPECT_EQ(loaded.HotKeys->Items(16)->Value, 88);
    EXPECT_EQ(loaded.HotKeys->Items(17)->Value, -68);
}

TEST_F(SettingsFiles, ProfileFontsFollowTheScreenResolution)
{
    g_ppi = 120;
    TProfileStd saved;
    // SavedDPI takes the screen's 120 ppi at construction.
    EXPECT_EQ(saved.SavedDPI, 120);
    saved.MainFont->Height = -15;
    saved.CountersFont->Height = -20;
    const QString fn = TProfile::FileNameOf(QStringLiteral("HiDpi"));
    ASSERT_TRUE(saved.Save(fn, true));

    g_ppi = 96;
    TProfileStd loaded;
    loaded.Read(fn);
    EXPECT_EQ(loaded.SavedDPI, 96);
    // Heights scale by 96/120, so -15 becomes -12 and -20 becomes -16, and SavedDPI follows the
    // current 96.
    EXPECT_EQ(loaded.MainFont->Height, -12);
    EXPECT_EQ(loaded.CountersFont->Height, -16);
}

TEST_F(SettingsFiles, ProfileLayoutFollowsTheScreen)
{
    // The layout defaults are computed from the screen at construction, so each object sees the
    // values set just before it is built.
    g_screenW = 1024;
    g_screenH = 768;
    TProfileStd p;
    EXPECT_EQ(p.FormWidth, 800);
    EXPECT_EQ(p.FormHeight, 634);
    EXPECT_EQ(p.Sz_Height, 380);
    g_ppi = 144;
    TProfileStd hi;
    EXPECT_EQ(hi.WorkZone2Size, 450);
    EXPECT_EQ(hi.Sz_Width, 660);
    EXPECT_EQ(hi.MainFont->Height, -17);
}

TEST_F(SettingsFiles, CartWallSaveDirDefaultsToThePresetsFolder)
{
    TProfileStd p;
    const QString expected = dir + QStringLiteral("Presets/Cart");
    // With no stored value, the getter gives Presets/Cart in the data folder and creates that
    // folder.
    EXPECT_EQ(p.GetCartWallSaveDir(), expected);
    EXPECT_TRUE(QDir(expected).exists());
    const QString fn = TProfile::FileNameOf(QStringLiteral("Carts"));
    ASSERT_TRUE(p.Save(fn, false));
    // The default is not written as a key, and a value that has been set wins over it.
    EXPECT_FALSE(readAll(fn).contains("  CartWallSaveDir ="));
    p.CartWallSaveDir = QStringLiteral("/srv/carts");
    EXPECT_EQ(p.GetCartWallSaveDir(), QStringLiteral("/srv/carts"));
}

TEST_F(SettingsFiles, FirstRunProfileTakesTheFlatStyle)
{
    // A style named Flat is saved in the Style subfolder of the data folder first.
    TOVStyle flat(DataFolder);
    flat.WindowColor = 0x112233;
    flat.MainFont->Name = QStringLiteral("DejaVu Sans");
    flat.PlaybackButtonStyle = QStringLiteral("Round");
    QDir().mkpath(DataFolder + QStringLiteral("Style"));
    ASSERT_TRUE(flat.Save(QStringLiteral("Flat")));

    TSystemIni sys;
    // SystemIni is set only while the profile is built, when the style is taken over, and is
    // cleared at once so no other code sees this local object.
    SystemIni = &sys;
    TProfileStd p;
    SystemIni = nullptr;
    EXPECT_EQ(p.CurrentStyleName, QStringLiteral("Flat"));
    EXPECT_EQ(p.WindowColor, 0x112233);
    EXPECT_EQ(p.MainFont->Name, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(p.PlaybackButtonStyle, QStringLiteral("Round"));
    EXPECT_EQ(p.WindowStyle, QStringLiteral("Windows"));
    // Keys a style does not carry keep the profile's defaults.
    EXPECT_EQ(p.HourFontColor, 0x808000);
}

TEST_F(SettingsFiles, StyleFontsFollowTheScreenResolution)
{
    QDir().mkpath(DataFolder + QStringLiteral("Style"));
    // At 144 ppi, the -18 saved here becomes -18 × 96 / 144 = -12 when read at 96.
    g_ppi = 144;
    TOVStyle saved(DataFolder);
    saved.MainFont->Height = -18;
    ASSERT_TRUE(saved.Save(QStringLiteral("Big")));
    EXPECT_EQ(saved.SavedDPI, 144);

    g_ppi = 96;
    TOVStyle loaded(DataFolder);
    ASSERT_TRUE(loaded.Read(QStringLiteral("Big")));
    EXPECT_EQ(loaded.MainFont->Height, -12);
    EXPECT_EQ(loaded.SavedDPI, 96);
    // PlayedFont keeps clNone, its colour when it was never set.
    EXPECT_EQ(loaded.PlayedFont->Color, clNone);

    // Delete removes the style file and its ".bak", after which Read reports false.
    loaded.Delete(QStringLiteral("Big"));
    EXPECT_FALSE(QFile::exists(TOVStyle::GetFN(DataFolder, QStringLiteral("Big"))));
    EXPECT_FALSE(QFile::exists(TOVStyle::GetFN(DataFolder, QStringLiteral("Big")) + QStringLiteral(".bak")));
    EXPECT_FALSE(loaded.Read(QStringLiteral("Big")));
}

TEST_F(SettingsFiles, BaseIniReadsAndRescales)
{
    TBaseIni missing;
    // A missing file counts as a successful read and leaves every value at its default.
    EXPECT_TRUE(missing.Read(true));
    EXPECT_EQ(firstDifference(missing, TBaseIni()).toStdString(), "");

    g_ppi = 144;
    TBaseIni saved;
    // At 144 ppi the default list font is -18, which reads back as -12 at 96.
    EXPECT_EQ(saved.ListViewFont->Height, -18);
    saved.AUTime = 0.75;
    saved.MixThreshold = 0;
    ASSERT_TRUE(saved.Save());
    g_ppi = 96;
    TBaseIni loaded;
    loaded.Read(false);
    EXPECT_EQ(loaded.ListViewFont->Height, -12);
    EXPECT_EQ(loaded.SavedDPI, 96);
    EXPECT_EQ(loaded.AUTime, 0.75);
    EXPECT_EQ(loaded.MixThreshold, 0.0);
}

TEST_F(SettingsFiles, StartUpCreatesAndReadsTheGlobals)
{
    // A fresh folder serves as the program folder and holds player.ini and Lang/En; start-up must
    // take it as the data folder.
    const QString prog = orvanta::test::makeScratchDir(QStringLiteral("portable")) + QLatin1Char('/');
    TPlayerIni stored;
    stored.NetBuffer = 4321;
    ASSERT_TRUE(stored.Save(prog + QStringLiteral("player.ini")));

    // The shipped language file of the default language.
    ASSERT_TRUE(QDir().mkpath(prog + QStringLiteral("Lang/En")));
    QFile lang(prog + QStringLiteral("Lang/En/lang.ini"));
    ASSERT_TRUE(lang.open(QIODevice::WriteOnly));
    lang.write("[Strings]\r\ns0=Hallo\r\n");
    lang.close();
    // The built-in first string must differ from "Hallo", or the check after start-up would prove
    // nothing.
    const QString builtIn = LangStrings[0];
    ASSERT_NE(builtIn, QStringLiteral("Hallo"));

    // Static, so the lambda can reach it without a capture.
    static QByteArray handedAgent;
    handedAgent = "<none>";
    orvanta::InitSettingsUnit(prog, [](const char *Agent) { handedAgent = Agent; });
    ASSERT_NE(PlayerIni, nullptr);
    ASSERT_NE(SystemIni, nullptr);
    EXPECT_EQ(DataFolder, prog);
    EXPECT_EQ(PlayerIni->NetBuffer, 4321);
    EXPECT_TRUE(SystemIni->ReadSuccessful());
    EXPECT_EQ(SystemIni->OutputDevice->Count(), 7);
    // The same user agent is reported by streamUserAgent and handed to the callback given at
    // start-up.
    EXPECT_STREQ(orvanta::streamUserAgent(), "Orvanta");
    EXPECT_EQ(handedAgent, QByteArray("Orvanta"));
    EXPECT_EQ(LangStrings[0], QStringLiteral("Hallo"));
    EXPECT_EQ(WindowPosIniFileName, prog + QStringLiteral("windowpos.ini"));
    // A value written with backslashes at both ends resolves to Reports directly below the data
    // folder.
    PlayerIni->sReportFolder = QStringLiteral("\\Reports\\");
    EXPECT_EQ(GetReportFolder(), prog + QStringLiteral("Reports"));
    // Finalizing clears both globals and the window position file name, and puts the built-in
    // strings back.
    orvanta::FinalizeSettingsUnit();
    EXPECT_EQ(PlayerIni, nullptr);
    EXPECT_EQ(SystemIni, nullptr);
    EXPECT_EQ(LangStrings[0], builtIn);
    EXPECT_TRUE(WindowPosIniFileName.isEmpty());
}

TEST_F(SettingsFiles, ColoursAreReadAndWrittenByName)
{
    const QString prog = orvanta::test::makeScratchDir(QStringLiteral("colours")) + QLatin1Char('/');
    orvanta::InitSettingsUnit(prog); // registers the names
    // The names stay registered after FinalizeSettingsUnit, which the cases below rely on.
    orvanta::FinalizeSettingsUnit();

    struct Case
    {
        const char *text;
        TColor expect;
    };
    // Names in any letter case and plain decimal numbers are all accepted without a warning.
    const Case cases[] = {
        {"clRed", 0x0000FF},
        {"clblue", 0xFF0000}, // names are read in any case
        {"clMoneyGreen", 0xC0DCC0},
        {"clNone", clNone},
        {"clDefault", 0x20000000},
        {"clScrollBar", TColor(0xFF000000u)},
        {"clBtnFace", TColor(0xFF00000Fu)},
        {"cl3DDkShadow", TColor(0xFF000015u)},
        {"clMenuBar", TColor(0xFF00001Eu)},
        {"255", 0x0000FF},
        {"-16777211", clWindow},
    };
    for (const Case &c : cases) {
        TFont f;
        const orvanta::TStreamResult r =
            TextToComponent(QByteArray("object TFont\r\n  Color = ") + c.text + "\r\nend\r\n", &f);
        EXPECT_EQ(r.Status, orvanta::TStreamResult::Ok) << c.text;
        EXPECT_TRUE(r.Warnings.isEmpty()) << c.text;
        EXPECT_EQ(f.Color, c.expect) << c.text;
    }
    // A name nobody registered is reported and leaves the value alone.
    TFont unknown;
    // clPuce gives one warning, and the colour keeps its default, clWindowText.
    const orvanta::TStreamResult r = TextToComponent("object TFont\r\n  Color = clPuce\r\nend\r\n", &unknown);
    EXPECT_EQ(r.Warnings.size(), 1);
    EXPECT_EQ(unknown.Color, clWindowText);

    // Named when written, and a default object comes back byte for byte.
    TOVStyle style;
    style.PlayedFont->Color = 0x0000FF;
    QByteArray text;
    ASSERT_TRUE(ComponentToText(&style, text));
    // Known colours are written by name, while WindowColor, which has no name, is written as a
    // decimal number.
    for (const char *line : {"  PlaylistBg = clWhite\r\n", "  PlayingBackground = clNone\r\n",
                             "  ListsColor = clWindow\r\n", "  FrameColor = clGray\r\n",
                             "  MainFont.Color = clBlack\r\n", "  PlayedFont.Color = clRed\r\n",
                             "  WindowColor = 14803425\r\n"})
        EXPECT_TRUE(text.contains(line)) << line;
    TProfileStd profile;
    QByteArray profileText;
    ASSERT_TRUE(ComponentToText(&profile, profileText));
    // No colour in a default profile comes out as a negative number, so system colours are written
    // by name.
    EXPECT_FALSE(profileText.contains("Color = -")) << "a system colour written as a number";
    for (const QByteArray &saved : {text, profileText}) {
        // The cast gives both branches of the conditional one pointer type; the first line of the
        // saved text decides which class reads it back.
        std::unique_ptr<QObject> back(saved.startsWith("object TOVStyle") ? static_cast<QObject *>(new TOVStyle)
                                                                          : new TProfileStd);
        const orvanta::TStreamResult read = TextToComponent(saved, back.get());
        ASSERT_EQ(read.Status, orvanta::TStreamResult::Ok) << read.Error.toStdString();
        EXPECT_TRUE(read.Warnings.isEmpty()) << read.Warnings.join(u'\n').toStdString();
        QByteArray again;
        ASSERT_TRUE(ComponentToText(back.get(), again));
        // Reading and writing again must reproduce the saved text byte for byte.
        EXPECT_EQ(again, saved);
    }
}

} // namespace
