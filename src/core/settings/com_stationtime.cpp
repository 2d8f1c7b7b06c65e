/*
 * Keeps the station-time offset, uptime counters, launch count, last profile and week start in
 * globals, and stores the run statistics and last profile in INI files. Every file access loads
 * through loadWithRestore and writes through saveFileWithBackup. InitStationTimeUnit must run
 * before GetUptime is meaningful. LoadRunStatistics must run before SaveRunningTime; otherwise
 * StoredRunningTimeMs is 0 and earlier running time is overwritten.
 */
#include "core/settings/com_stationtime.h"

#include "core/settings/com_datafolder.h"
#include "core/util/ini_file.h"

#include <QLocale>

std::atomic<double> TimeZoneOffset{0.0};
std::atomic<qint64> StartTick{0};
std::atomic<qint64> StoredRunningTimeMs{0};
std::atomic<int> LaunchCount{0};
QString ProfileFileName;
std::atomic<bool> WeekStartsMonday{false};

namespace {
const QString statsSection = QStringLiteral("Stats");
const QString lastProfileSection = QStringLiteral("LastProfile");

// Loads an INI file after restoring it from its backup when it is missing or empty.
bool loadWithRestore(const QString &fileName, orvanta::IniFile &ini, QString *error)
{
    return orvanta::restoreFromBackup(fileName, error) && ini.load(fileName, error);
}

QString fileNamePart(const QString &path)
{
    // This handles both separators. With neither present, lastIndexOf gives -1 and mid(0) returns
    // the whole text; "C:\\a/b.prf" gives "b.prf".
    const qsizetype sep = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(sep + 1);
}
} // namespace

void ApplyTimeZoneOffset(const QString &TimeZoneS)
{
    TimeZoneOffset = 0.0;
    // The offset is reset first, so an early return leaves no offset.
    if (TimeZoneS == QLatin1String("0") || TimeZoneS.size() < 5)
        return;
    const bool halfHour = TimeZoneS.endsWith(QLatin1String("30"));
    bool ok = false;
    // Example: "+05:30" gives mid(1, 2) = "05", hence 5/24 + 1/48 days; "-3:00" gives "3", hence
    // -3/24. Unparsable hours count as 0, but a "30" ending still adds the half hour.
    int hours = TimeZoneS.mid(1, TimeZoneS.size() - 4).toInt(&ok);
    if (!ok)
        hours = 0;
    double offset = hours / 24.0 + (halfHour ? 1.0 / 48.0 : 0.0);
    // The sign comes only from a leading '-' and applies to the whole sum.
    if (TimeZoneS.startsWith(QLatin1Char('-')))
        offset = -offset;
    TimeZoneOffset = offset;
}

void ApplyTimeZoneOffset()
{
    ApplyTimeZoneOffset(orvanta::playerSetting("TimeZoneS", QStringLiteral("0")));
}

TDateTime StationNow()
{
    return NowDateTime() + TimeZoneOffset.load();
}

qint64 GetUptime()
{
    return TickCount64() - StartTick.load();
}

qint64 GetTotalUptime()
{
    return GetUptime() + StoredRunningTimeMs.load();
}

int GetLaunchCount()
{
    return LaunchCount.load();
}

bool LoadRunStatistics(QString *Error)
{
    orvanta::IniFile ini;
    const bool loaded = loadWithRestore(RunIniFileName, ini, Error);
    // A missing key reads as 0, and +1 counts this launch; for example, 41 stored becomes 42.
    const qint64 launches = ini.readInt64(statsSection, QStringLiteral("TotalLaunches"), 0) + 1;
    LaunchCount = static_cast<int>(launches);
    // The stored seconds plus one are converted to milliseconds; for example, 3600 becomes
    // 3,601,000. This runs even when the load failed, and then gives 1000.
    StoredRunningTimeMs = (ini.readInt64(statsSection, QStringLiteral("RunningTime"), 0) + 1) * 1000;
    // A file that could not be read is not overwritten: its backup may still bring the figures back.
    if (!loaded)
        return false;
    ini.writeInt64(statsSection, QStringLiteral("TotalLaunches"), launches);
    return orvanta::saveFileWithBackup(RunIniFileName, ini.toBytes(), Error);
}

bool SaveRunningTime(QString *Error)
{
    orvanta::IniFile ini;
    if (!loadWithRestore(RunIniFileName, ini, Error))
        return false;
    // Integer division drops the partial second.
    ini.writeInt64(statsSection, QStringLiteral("RunningTime"), GetTotalUptime() / 1000);
    return orvanta::saveFileWithBackup(RunIniFileName, ini.toBytes(), Error);
}

bool SaveLastProfileName(QString *Error)
{
    orvanta::IniFile ini;
    if (!loadWithRestore(LastProfileIniFileName, ini, Error))
        return false;
    // Only the file name is stored; any folder is stripped.
    ini.writeString(lastProfileSection, QStringLiteral("LastProfileName"), fileNamePart(ProfileFileName));
    return orvanta::saveFileWithBackup(LastProfileIniFileName, ini.toBytes(), Error);
}

bool LoadLastProfileName(QString *Error)
{
    orvanta::IniFile ini;
    if (!loadWithRestore(LastProfileIniFileName, ini, Error))
        return false;
    const QString name = ini.readString(lastProfileSection, QStringLiteral("LastProfileName"), QStringLiteral("Default.prf"));
    // fileNamePart also strips any folder from the stored value, so the result always lies in
    // DataFolder's Profile folder.
    ProfileFileName = DataFolder + QStringLiteral("Profile/") + fileNamePart(name);
    return true;
}

void ReadFirstDayOfWeek()
{
    WeekStartsMonday = QLocale::system().firstDayOfWeek() == Qt::Monday;
}

namespace orvanta {
void InitStationTimeUnit()
{
    // This must be set before the first GetUptime call, or uptime counts from tick 0.
    StartTick = TickCount64();
    ReadFirstDayOfWeek();
}
} // namespace orvanta
