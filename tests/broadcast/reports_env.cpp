/*
 * Sets up and tears down a scratch environment for the report tests. The constructor points the
 * data folder and the global settings at this object's folder and settings. Log creates a single
 * main log on demand, driven by Now, and installs it. The destructor undoes each of these steps.
 */
#include "reports_env.h"

#include "broadcast/reports/main_log.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_settingsglobals.h"
#include "test_env.h"

#include <QDateTime>
#include <QFile>
#include <QStringDecoder>

namespace rptest {

ReportsEnv::ReportsEnv(const QString &AName) : FOldData(DataFolder)
{
    Dir = orvanta::test::makeScratchDir(AName) + QLatin1Char('/');
    DataFolder = Dir;
    PlayerIni = &Ini;
    SystemIni = &Sys;
    orvanta::SetPlayerSettings(&Ini);
}

ReportsEnv::~ReportsEnv()
{
    // The log is destroyed first, while the settings pointers still refer to this environment's
    // objects.
    FLog.reset();
    orvanta::SetPlayerSettings(nullptr);
    PlayerIni = nullptr;
    SystemIni = nullptr;
    DataFolder = FOldData;
}

TMainLog &ReportsEnv::Log()
{
    if (!FLog) {
        FLog = std::make_unique<TMainLog>();
        FLog->SetClock([this] { return Now; });
        FLog->SetClock24h(1);
        orvanta::InstallMainLog(FLog.get());
    }
    return *FLog;
}

TDateTime At(int AY, int AM, int AD, int AH, int AN, int AS)
{
    return DateTimeFromQt(NaiveDateTime(QDate(AY, AM, AD), QTime(AH, AN, AS)));
}

QString ReportText(const QString &AFile, bool *AHadMark)
{
    QFile f(AFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray data = f.readAll();
    const bool mark = data.startsWith("\xFF\xFE");
    if (AHadMark)
        *AHadMark = mark;
    if (mark)
        data.remove(0, 2);
    return QStringDecoder(QStringConverter::Utf16LE).decode(data);
}

} // namespace rptest
