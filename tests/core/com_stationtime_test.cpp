/*
 * Tests for station time: the time-zone offset, kept as a fraction of a day, and the run
 * statistics in run.ini, meaning launch count and running time in seconds, each save mirrored to a
 * .bak copy that restores an emptied file. They also cover the last-profile file.
 * StoredRunningTimeMs, LaunchCount and StartTick are globals, so startProgram zeroes them and then
 * runs, in order, data-folder setup, station-time setup and the statistics load, as one program
 * start.
 */
#include "core/settings/com_stationtime.h"

#include "core/settings/com_datafolder.h"
#include "core/util/ini_file.h"
#include "datafolder_fixture.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using orvanta::test::makeInstallation;
using orvanta::test::readTestFile;
using orvanta::test::writeTestFile;

// Reads an integer from the [Stats] section, giving -1 when the key is missing; a file that fails
// to load fails the test.
qint64 runIniValue(const QString &file, const char *key)
{
    orvanta::IniFile ini;
    EXPECT_TRUE(ini.load(file));
    return ini.readInt64(QStringLiteral("Stats"), QLatin1String(key), -1);
}

// One program start as the settings unit and the main window run it.
void startProgram(const QString &programFolder)
{
    // Zeroing the counters first means each simulated start learns its values only from disk.
    StoredRunningTimeMs = 0;
    LaunchCount = 0;
    orvanta::InitDataFolderUnit(programFolder);
    orvanta::InitStationTimeUnit();
    QString error;
    ASSERT_TRUE(LoadRunStatistics(&error)) << error.toStdString();
}

TEST(StationTime, TimeZoneOffsets)
{
    // Offsets are checked in hours: -12:45 keeps only its hour, while +1:0, an empty string and a
    // non-numeric hour give 0.
    const struct { const char *tz; double hours; } cases[] = {
        {"0", 0},        {"+1:0", 0},       {"+10:30", 10.5}, {"-12:45", -12}, {"+05:30", 5.5},
        {"-03:00", -3},  {"+5:30", 5.5},    {"", 0},          {"+xx:00", 0},   {"-09:30", -9.5},
    };
    for (const auto &c : cases) {
        ApplyTimeZoneOffset(QLatin1String(c.tz));
        EXPECT_NEAR(TimeZoneOffset * 24.0, c.hours, 1e-9) << c.tz;
    }
    ApplyTimeZoneOffset(QStringLiteral("+02:00"));
    // Both times are in days, so the difference times 24 gives hours, with a small tolerance for
    // the time between the two calls.
    const double diffHours = (StationNow() - NowDateTime()) * 24.0;
    EXPECT_NEAR(diffHours, 2.0, 0.01);
    // The offset is global, so it is set back to zero before the settings-based checks.
    ApplyTimeZoneOffset(QStringLiteral("0"));

    QObject playerIni;
    playerIni.setProperty("TimeZoneS", QStringLiteral("-04:30"));
    orvanta::SetPlayerSettings(&playerIni);
    // Without an argument the offset comes from the TimeZoneS property, and with no settings
    // object it is 0.
    ApplyTimeZoneOffset();
    EXPECT_NEAR(TimeZoneOffset * 24.0, -4.5, 1e-9);
    orvanta::SetPlayerSettings(nullptr);
    ApplyTimeZoneOffset();
    EXPECT_EQ(TimeZoneOffset.load(), 0.0);
}

TEST(StationTime, RunStatisticsAcrossTwoStarts)
{
    const auto inst = makeInstallation(QStringLiteral("runstats"), QStringLiteral("R1"));
    startProgram(inst.programFolder);
    EXPECT_EQ(GetLaunchCount(), 1);
    // The first start has nothing stored and counts it as 1 s, that is 1000 ms.
    EXPECT_EQ(StoredRunningTimeMs.load(), 1000);
    EXPECT_EQ(runIniValue(RunIniFileName, "TotalLaunches"), 1);
    // The load writes run.ini back with an identical .bak copy.
    EXPECT_EQ(readTestFile(RunIniFileName + QStringLiteral(".bak")), readTestFile(RunIniFileName));

    // Earlier runs stored 3600 s, read back as 3601 s; this run has lasted 90 s.
    StoredRunningTimeMs = 3601000;
    // StartTick is moved 90 s into the past, so the total is 3601 + 90 = 3691 s.
    StartTick = TickCount64() - 90000;
    EXPECT_EQ(GetUptime() / 1000, 90);
    EXPECT_EQ(GetTotalUptime() / 1000, 3691);
    ASSERT_TRUE(SaveRunningTime());
    // The file holds seconds, and saving the running time leaves the launch count alone.
    EXPECT_EQ(runIniValue(RunIniFileName, "RunningTime"), 3691);
    EXPECT_EQ(runIniValue(RunIniFileName, "TotalLaunches"), 1);
    EXPECT_EQ(runIniValue(RunIniFileName + QStringLiteral(".bak"), "RunningTime"), 3691);
    EXPECT_TRUE(readTestFile(RunIniFileName).contains("[Stats]\r\n"));

    startProgram(inst.programFolder);
    EXPECT_EQ(GetLaunchCount(), 2);
    // The second start reads 3691 s and adds 1 s, giving 3692000 ms, while the file still says
    // 3691 until the next save.
    EXPECT_EQ(StoredRunningTimeMs.load(), 3692000);
    EXPECT_EQ(runIniValue(RunIniFileName, "TotalLaunches"), 2);
    EXPECT_EQ(runIniValue(RunIniFileName, "RunningTime"), 3691);
}

TEST(StationTime, TwoProgramStarts)
{
    const auto inst = makeInstallation(QStringLiteral("twostarts"), QStringLiteral("R3"));
    // Each start is a separate helper process given the program folder and a run length in ms; it
    // prints the launch count and the stored milliseconds.
    auto start = [&](int runMs) {
        QProcess p;
        p.start(QStringLiteral(RUN_START_HELPER), {inst.programFolder, QString::number(runMs)});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    };
    // The first run starts from nothing (counted as 1 s) and lasts 2.2 s: 3 s are stored.
    EXPECT_EQ(start(2200), QStringLiteral("1 1000"));
    const QString runIni = inst.dataHome + QStringLiteral("/Tamberly/Orvanta_R3/Profile/run.ini");
    EXPECT_EQ(runIniValue(runIni, "TotalLaunches"), 1);
    EXPECT_EQ(runIniValue(runIni, "RunningTime"), 3);
    // The second run reads the 3 s and adds 1 s, so it reports 4000 ms.
    EXPECT_EQ(start(0), QStringLiteral("2 4000"));
    EXPECT_EQ(runIniValue(runIni, "TotalLaunches"), 2);
    EXPECT_EQ(runIniValue(runIni + QStringLiteral(".bak"), "TotalLaunches"), 2);
}

TEST(StationTime, RunIniRestoredFromBackupAndBackupKeptOnFailedSave)
{
    const auto inst = makeInstallation(QStringLiteral("runbak"), QStringLiteral("R2"));
    startProgram(inst.programFolder);
    StoredRunningTimeMs = 50000;
    StartTick = TickCount64();
    ASSERT_TRUE(SaveRunningTime());

    // A zero-length run.ini (a crash of the old non-atomic writer, a full disk) comes back from its copy.
    writeTestFile(RunIniFileName, QByteArray());
    startProgram(inst.programFolder);
    EXPECT_EQ(GetLaunchCount(), 2);
    // The restored copy held 50 s, plus 1 s on loading gives 51000 ms, and the launch count
    // continues from 1 to 2.
    EXPECT_EQ(StoredRunningTimeMs.load(), 51000);

    // A save that fails leaves the backup as it was.
    const QByteArray bak = readTestFile(RunIniFileName + QStringLiteral(".bak"));
    ASSERT_TRUE(QFile::remove(RunIniFileName));
    // A folder where run.ini should be makes the save fail.
    ASSERT_TRUE(QDir().mkpath(RunIniFileName + QStringLiteral("/blocked")));
    QString error;
    EXPECT_FALSE(SaveRunningTime(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readTestFile(RunIniFileName + QStringLiteral(".bak")), bak);
}

TEST(StationTime, LastProfileName)
{
    const auto inst = makeInstallation(QStringLiteral("lastprofile"), QStringLiteral("P1"));
    startProgram(inst.programFolder);

    ProfileFileName.clear();
    ASSERT_TRUE(LoadLastProfileName());
    // Without a last-profile file, the name falls back to Default.prf in the Profile folder.
    EXPECT_EQ(ProfileFileName, DataFolder + QStringLiteral("Profile/Default.prf"));

    writeTestFile(LastProfileIniFileName, "[LastProfile]\r\nLastProfileName=C:\\Shows\\My.prf\r\n");
    ASSERT_TRUE(LoadLastProfileName());
    // Only the file name of a stored path is kept, and it is placed in the data folder's Profile
    // folder.
    EXPECT_EQ(ProfileFileName, DataFolder + QStringLiteral("Profile/My.prf"));

    ProfileFileName = QStringLiteral("/elsewhere/Night.prf");
    ASSERT_TRUE(SaveLastProfileName());
    // The name is saved without its folder, followed by a blank line, and mirrored to .bak.
    EXPECT_EQ(readTestFile(LastProfileIniFileName), "[LastProfile]\r\nLastProfileName=Night.prf\r\n\r\n");
    EXPECT_EQ(readTestFile(LastProfileIniFileName + QStringLiteral(".bak")), readTestFile(LastProfileIniFileName));

    writeTestFile(LastProfileIniFileName, QByteArray());
    ASSERT_TRUE(LoadLastProfileName());
    // The emptied file is restored from .bak, so the saved name comes back.
    EXPECT_EQ(ProfileFileName, DataFolder + QStringLiteral("Profile/Night.prf"));
}

} // namespace
