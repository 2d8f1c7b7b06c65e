/*
 * Tests for data-folder setup: InitDataFolderUnit derives the data folder from the program folder
 * and its installation id, creates the folder tree, copies shipped files and records any failure
 * for GetDataFolderInitError instead of throwing. Each test builds its own installation with
 * makeInstallation and then calls InitDataFolderUnit, which resets the global paths the later
 * checks read. The remaining tests cover file modes, what a second start refreshes, portable
 * installations, and the path helpers built on DataFolder, some of which read an optional player
 * settings object.
 */
#include "core/settings/com_datafolder.h"

#include "core/util/ini_file.h"
#include "core/util/mz_log.h"
#include "datafolder_fixture.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using orvanta::test::makeInstallation;
using orvanta::test::readTestFile;
using orvanta::test::writeTestFile;

TEST(DataFolder, FirstStartCreatesTreeAndCopies)
{
    // The second argument is the installation id; a non-empty id puts the data folder under the
    // data home as Tamberly/Orvanta_<id>/.
    const auto inst = makeInstallation(QStringLiteral("first"), QStringLiteral("X1"));
    orvanta::InitDataFolderUnit(inst.programFolder);

    EXPECT_EQ(ProgramFolder, inst.programFolder);
    EXPECT_EQ(InstallationUID, QStringLiteral("X1"));
    // DataFolder ends with a slash, so every path below is formed by appending a relative name
    // directly.
    EXPECT_EQ(DataFolder, inst.dataHome + QStringLiteral("/Tamberly/Orvanta_X1/"));
    EXPECT_TRUE(GetDataFolderInitError().isEmpty()) << GetDataFolderInitError().toStdString();
    for (const char *sub : {"Profile", "Log", "VoiceTracks", "Presets/Cart", "Presets/Equalizer", "Style", "Templates"})
        EXPECT_TRUE(QFileInfo(DataFolder + QLatin1String(sub)).isDir()) << sub;
    // The voice-track folder the settings point at by default is the one made here (names are case-sensitive).
    EXPECT_TRUE(QFileInfo(GetVoiceTracksFolder()).isDir()) << GetVoiceTracksFolder().toStdString();
    // On a first start, presets, styles, templates and the line input files are copied from the
    // program folder into the data folder.
    EXPECT_EQ(readTestFile(DataFolder + QStringLiteral("Presets/Equalizer/Rock.eqp")), "eq rock");
    EXPECT_EQ(readTestFile(DataFolder + QStringLiteral("Style/Dark.ovstyle")), "shipped Dark");
    EXPECT_EQ(readTestFile(DataFolder + QStringLiteral("Templates/report.html")), "template");
    EXPECT_EQ(readTestFile(DataFolder + QStringLiteral("line.in")), "line 1");
    EXPECT_EQ(readTestFile(DataFolder + QStringLiteral("line2.in")), "line 2");
    EXPECT_EQ(readTestFile(DataFolder + QStringLiteral("textconversion-example.txt")), "[Convert]\r\n");

    EXPECT_EQ(RunIniFileName, DataFolder + QStringLiteral("Profile/run.ini"));
    EXPECT_EQ(LastProfileIniFileName, DataFolder + QStringLiteral("Profile/lastprofile.ini"));
    EXPECT_EQ(ResumePlaybackIniFileName, DataFolder + QStringLiteral("Profile/resumeplayback.ini"));
    // The restart marker sits in the data folder itself, not in Profile like the INI files.
    EXPECT_EQ(GetRestartMarkerFileName(), DataFolder + QStringLiteral("_tmp_restart"));
}

// A user's own data folder holds settings, logs and secrets: the folders the program makes are that user's
// alone, and so are the settings files and logs written into them. A portable program folder keeps its mode.
TEST(DataFolder, AFreshDataFolderIsItsOwnersAlone)
{
    // modeOf returns the permission bits, masked to 0777 so the file-type bits drop out, or -1
    // when stat fails.
    const auto modeOf = [](const QString &APath) {
        struct stat st{};
        return ::stat(QFile::encodeName(APath).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    const auto inst = makeInstallation(QStringLiteral("private"), QStringLiteral("X5"));
    orvanta::InitDataFolderUnit(inst.programFolder);
    ASSERT_TRUE(GetDataFolderInitError().isEmpty()) << GetDataFolderInitError().toStdString();
    struct Case
    {
        QString Path;
        int Mode;
    };
    // Files written through saveFileAtomically and TLog are checked as well as the folders, since
    // each must come out at 0600.
    ASSERT_TRUE(orvanta::saveFileAtomically(DataFolder + QStringLiteral("Profile/player.ini"), "[S]\r\n"));
    {
        // The log lives in this inner block so it is destroyed before the modes are read.
        TLog log(DataFolder + QStringLiteral("Log/events.log"), 1, QStringConverter::Utf8);
        log.Log(QStringLiteral("line"), false);
    }
    const Case cases[] = {
        {DataFolder, 0700},
        {DataFolder + QStringLiteral("Profile"), 0700},
        {DataFolder + QStringLiteral("Log"), 0700},
        {DataFolder + QStringLiteral("VoiceTracks"), 0700},
        {DataFolder + QStringLiteral("Profile/player.ini"), 0600},
        {DataFolder + QStringLiteral("Log/events.log"), 0600},
    };
    for (const Case &c : cases)
        EXPECT_EQ(modeOf(c.Path), c.Mode) << c.Path.toStdString();

    // An empty id makes the installation portable; comparing the mode before and after shows that
    // init leaves the program folder's mode alone.
    const auto portable = makeInstallation(QStringLiteral("private_portable"), QString());
    const int before = modeOf(portable.programFolder);
    orvanta::InitDataFolderUnit(portable.programFolder);
    EXPECT_EQ(modeOf(portable.programFolder), before);
}

TEST(DataFolder, SecondStartKeepsUserChangesButRefreshesShippedStyles)
{
    const auto inst = makeInstallation(QStringLiteral("second"), QStringLiteral("X2"));
    orvanta::InitDataFolderUnit(inst.programFolder);
    const QString df = DataFolder;

    // These edits stand for user changes that a second start must respect, except in the shipped
    // styles.
    writeTestFile(df + QStringLiteral("line.in"), "user line");
    writeTestFile(df + QStringLiteral("Style/Light.ovstyle"), "user edit of a shipped style");
    writeTestFile(df + QStringLiteral("Style/Mine.ovstyle"), "user style");
    writeTestFile(df + QStringLiteral("Templates/report.html"), "user template");
    ASSERT_TRUE(QFile::remove(df + QStringLiteral("Presets/Equalizer/Rock.eqp")));
    writeTestFile(inst.programFolder + QStringLiteral("Style/New.ovstyle"), "new shipped");
    writeTestFile(inst.programFolder + QStringLiteral("textconversion-example.txt"), "[Convert]\r\na=b\r\n");

    orvanta::InitDataFolderUnit(inst.programFolder);
    EXPECT_EQ(DataFolder, df);
    EXPECT_TRUE(GetDataFolderInitError().isEmpty());
    EXPECT_EQ(readTestFile(df + QStringLiteral("line.in")), "user line");
    // A shipped style is overwritten with the program folder's copy, while the user's own style
    // and template survive and a newly shipped style is added.
    EXPECT_EQ(readTestFile(df + QStringLiteral("Style/Light.ovstyle")), "shipped Light");
    EXPECT_EQ(readTestFile(df + QStringLiteral("Style/Mine.ovstyle")), "user style");
    EXPECT_EQ(readTestFile(df + QStringLiteral("Style/New.ovstyle")), "new shipped");
    EXPECT_EQ(readTestFile(df + QStringLiteral("Templates/report.html")), "user template");
    EXPECT_FALSE(QFileInfo::exists(df + QStringLiteral("Presets/Equalizer/Rock.eqp"))); // presets only at first run
    // The example conversion file follows the program folder's newer copy, unlike line.in.
    EXPECT_EQ(readTestFile(df + QStringLiteral("textconversion-example.txt")), "[Convert]\r\na=b\r\n");
}

TEST(DataFolder, PortableAndAllUsers)
{
    auto inst = makeInstallation(QStringLiteral("portable"), QString());
    orvanta::InitDataFolderUnit(inst.programFolder);
    EXPECT_TRUE(InstallationUID.isEmpty());
    // A portable installation uses the program folder itself as its data folder.
    EXPECT_EQ(DataFolder, inst.programFolder);
    // The program folder gets the first run's folders, and nothing is reported.
    EXPECT_TRUE(GetDataFolderInitError().isEmpty()) << GetDataFolderInitError().toStdString();
    for (const char *sub : {"Profile", "Log", "VoiceTracks"})
        EXPECT_TRUE(QFileInfo(DataFolder + QLatin1String(sub)).isDir()) << sub;

    // A program folder that cannot take them (tests may run as root, who writes anywhere: a file stands in
    // the way): one error that names the folder and the way out.
    inst = makeInstallation(QStringLiteral("portable-blocked"), QString());
    // A regular file named Log keeps the Log folder from being created, even for a process that
    // may write anywhere.
    writeTestFile(inst.programFolder + QStringLiteral("Log"), "a file, not a folder");
    orvanta::InitDataFolderUnit(inst.programFolder);
    EXPECT_EQ(DataFolder, inst.programFolder);
    const QString error = GetDataFolderInitError();
    // The error names the folder in cleaned form, without a trailing slash.
    EXPECT_TRUE(error.startsWith(QStringLiteral("The program folder \"%1\" is not writable")
                                     .arg(QDir::cleanPath(inst.programFolder))))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String("uid.ini"))) << error.toStdString();

    // Exact comparison: a lower-case "a" is one user's installation.
    inst = makeInstallation(QStringLiteral("lower-a"), QStringLiteral("X3"), QStringLiteral("a"));
    orvanta::InitDataFolderUnit(inst.programFolder);
    // The folder is under the user's data home, not the all-users location that dataFolderFor
    // returns below.
    EXPECT_EQ(DataFolder, inst.dataHome + QStringLiteral("/Tamberly/Orvanta_X3/"));

    // Passing true gives the all-users location under /var/lib, still ending with a slash.
    EXPECT_EQ(orvanta::dataFolderFor(QStringLiteral("X1"), true), QStringLiteral("/var/lib/Tamberly/Orvanta_X1/"));
}

TEST(DataFolder, CopyErrorsAreKeptNotRaised)
{
    auto inst = makeInstallation(QStringLiteral("preset-error"), QStringLiteral("X4"));
    // A link to a missing target makes copying that preset fail.
    ASSERT_TRUE(QFile::link(inst.programFolder + QStringLiteral("nowhere"),
                            inst.programFolder + QStringLiteral("Presets/broken.eqp")));
    orvanta::InitDataFolderUnit(inst.programFolder);
    // The failure is recorded with a code, but setup goes on: Profile still exists and line.in is
    // still copied.
    EXPECT_TRUE(GetDataFolderInitError().startsWith(QStringLiteral("Profile init error: Code ")))
        << GetDataFolderInitError().toStdString();
    EXPECT_TRUE(QFileInfo(DataFolder + QStringLiteral("Profile")).isDir());
    EXPECT_EQ(readTestFile(DataFolder + QStringLiteral("line.in")), "line 1");

    // A data home that cannot hold folders.
    inst = makeInstallation(QStringLiteral("blocked"), QStringLiteral("X5"));
    ASSERT_TRUE(QDir(inst.dataHome).removeRecursively());
    // Replacing the data home with a regular file makes every folder beneath it impossible to
    // create.
    writeTestFile(inst.dataHome, "a file, not a folder");
    orvanta::InitDataFolderUnit(inst.programFolder);
    EXPECT_TRUE(GetDataFolderInitError().startsWith(QStringLiteral("Profile init error: Cannot create folder")))
        << GetDataFolderInitError().toStdString();
}

TEST(DataFolder, PathHelpers)
{
    const auto inst = makeInstallation(QStringLiteral("paths"), QStringLiteral("X6"));
    orvanta::InitDataFolderUnit(inst.programFolder);
    const QString df = DataFolder;
    // Resolved paths carry no trailing separator, so the expectations below are built from
    // DataFolder without its last slash.
    const QString dfNoSlash = df.left(df.size() - 1);

    // A leading backslash means relative to the data folder and has its backslashes turned into
    // slashes; a double-backslash share name keeps its backslashes; absolute paths stay absolute;
    // in all of these a trailing separator is dropped, except for the bare root, and an empty
    // input gives a null string.
    const struct { const char *in; QString out; } cases[] = {
        {"\\Report\\", dfNoSlash + QStringLiteral("/Report")},
        {"\\VoiceTracks\\Morning\\", dfNoSlash + QStringLiteral("/VoiceTracks/Morning")},
        {"\\nowplaying.txt", dfNoSlash + QStringLiteral("/nowplaying.txt")},
        {"\\\\server\\share\\", QStringLiteral("\\\\server\\share")},
        {"/srv/reports/", QStringLiteral("/srv/reports")},
        {"/", QStringLiteral("/")},
        {"", QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ResolveDataFolderPath(QLatin1String(c.in)), c.out) << c.in;

    EXPECT_EQ(GetTrackDatabaseFileName(false), df + QStringLiteral("tracks.db"));
    // The shared track database sits in the Tamberly folder above the installation's own data
    // folder.
    EXPECT_EQ(GetTrackDatabaseFileName(true), inst.dataHome + QStringLiteral("/Tamberly/tracks.db"));
    EXPECT_EQ(GetCustomFieldsFileName(), df + QStringLiteral("customfields.lst"));
    EXPECT_EQ(GetTagsListFileName(), df + QStringLiteral("tagslist.lst"));
    EXPECT_EQ(GetPlaylistWindowFileName(), df + QStringLiteral("Temp/PlaylistWindow.m3u8"));
    // Asking for the playlist window name does not create Temp, but GetUACTempFileName on the next
    // line does.
    EXPECT_FALSE(QFileInfo::exists(df + QStringLiteral("Temp")));
    EXPECT_EQ(GetUACTempFileName(), df + QStringLiteral("Temp/ptemp.dat"));
    EXPECT_TRUE(QFileInfo(df + QStringLiteral("Temp")).isDir());
    EXPECT_EQ(GetLibraryToolPlaylistFileName(), df + QStringLiteral("Temp/TVTemp.m3u8"));
    // Numbers are zero-padded to six digits, and longer ones are written in full, never cut.
    EXPECT_EQ(GetGeneratorPlaylistFileName(17), df + QStringLiteral("Temp/LWTemp_000017.m3u8"));
    EXPECT_EQ(GetGeneratorPlaylistFileName(1234567), df + QStringLiteral("Temp/LWTemp_1234567.m3u8"));

    EXPECT_TRUE(IsGeneratorPlaylistFile(GetGeneratorPlaylistFileName(17)));
    EXPECT_TRUE(IsGeneratorPlaylistFile(GetGeneratorPlaylistFileName(999999)));
    // Folder and file names are matched without regard to case.
    EXPECT_TRUE(IsGeneratorPlaylistFile(df + QStringLiteral("TEMP/lwtemp_000001.M3U8")));
    EXPECT_FALSE(IsGeneratorPlaylistFile(GetLibraryToolPlaylistFileName()));
    EXPECT_FALSE(IsGeneratorPlaylistFile(QStringLiteral("short")));
    // Outside input names only paths under the allowed folders, by whole components after resolving links.
    QDir().mkpath(df + QStringLiteral("Playlist/sub"));
    QDir().mkpath(df + QStringLiteral("PlaylistX"));
    // Playlist/etc is a link to /etc, so a path through it leaves the allowed folder once links
    // are resolved.
    QFile::link(QStringLiteral("/etc"), df + QStringLiteral("Playlist/etc"));
    const struct
    {
        QString path;
        bool allowed;
    } pathCases[] = {
        {df + QStringLiteral("Playlist/show.m3u"), true},
        {df + QStringLiteral("Playlist/sub/new/track.mp3"), true},
        {df + QStringLiteral("Playlist/sub/../show.m3u"), true},
        {df + QStringLiteral("Playlist/../system.ini"), false},
        {df + QStringLiteral("PlaylistX/show.m3u"), false},
        {df + QStringLiteral("Playlist/etc/passwd"), false},
        {QStringLiteral("/etc/passwd"), false},
        {QStringLiteral("Playlist/show.m3u"), false},
        {QString(), false},
    };
    for (const auto &c : pathCases)
        EXPECT_EQ(IsPathAllowed(c.path, 0), c.allowed) << c.path.toStdString();

    // Before the player settings exist, their defaults; then the values they hold.
    orvanta::SetPlayerSettings(nullptr);
    EXPECT_EQ(GetVoiceTracksFolder(), df + QStringLiteral("VoiceTracks"));
    EXPECT_EQ(GetReportFolder(), df + QStringLiteral("Report"));
    EXPECT_EQ(GetNowPlayingExportFileName(), df + QStringLiteral("nowplaying.txt"));
    EXPECT_EQ(GetArtworkExportFileName(), df + QStringLiteral("artwork.png"));
    {
        // Settings are read as dynamic properties by name, so a plain QObject with properties set
        // serves as the player settings.
        QObject playerIni;
        playerIni.setProperty("VoiceTracksFolder", QStringLiteral("/srv/voice/"));
        playerIni.setProperty("sReportFolder", QStringLiteral("\\Reports\\2024\\"));
        orvanta::SetPlayerSettings(&playerIni);
        // An absolute folder is kept as given, minus its trailing slash.
        EXPECT_EQ(GetVoiceTracksFolder(), QStringLiteral("/srv/voice"));
        // The backslash-relative report folder resolves under the data folder.
        EXPECT_EQ(GetReportFolder(), df + QStringLiteral("Reports/2024"));
        EXPECT_EQ(GetNowPlayingExportFileName(), df + QStringLiteral("nowplaying.txt")); // no such property
    }
    // A freed settings object is not read.
    EXPECT_EQ(GetVoiceTracksFolder(), df + QStringLiteral("VoiceTracks"));
}

TEST(DataFolder, CustomFieldNames)
{
    const auto inst = makeInstallation(QStringLiteral("fields"), QStringLiteral("X7"));
    orvanta::InitDataFolderUnit(inst.programFolder);
    EXPECT_TRUE(LoadCustomFieldNames().isEmpty());
    // Blank and whitespace-only lines are skipped and only the first five names are kept, so
    // "Sixth" never appears.
    writeTestFile(GetCustomFieldsFileName(), "Mood\r\n\r\nTempo\r\n  \r\nEnergy\r\nLanguage\r\nRegion\r\nSixth\r\n");
    EXPECT_EQ(LoadCustomFieldNames(), (QStringList{QStringLiteral("Mood"), QStringLiteral("Tempo"), QStringLiteral("Energy"),
                                                   QStringLiteral("Language"), QStringLiteral("Region")}));
}

} // namespace
