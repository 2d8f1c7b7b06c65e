#pragma once

// The reports tests' world: player and system settings installed as the program's, a data folder of its
// own, the event log behind WriteLog with a fixed station clock.

#include "core/settings/com_playerini.h"
#include "core/settings/com_systemini.h"
#include "core/util/mz_datetime.h"

#include <QString>

#include <memory>

class TMainLog;

namespace rptest {

class ReportsEnv
{
public:
    explicit ReportsEnv(const QString &AName);
    ~ReportsEnv();
    // An event log behind WriteLog, at 24-hour time, with the clock at Now.
    TMainLog &Log();

    QString Dir;
    TPlayerIni Ini;
    TSystemIni Sys;
    TDateTime Now = 0;

private:
    QString FOldData;
    std::unique_ptr<TMainLog> FLog;
};

// 2024-03-07 14:05:09 as a date-time.
TDateTime At(int AY, int AM, int AD, int AH, int AN, int AS);
// The UTF-16LE report file's text after its byte-order mark; AHadMark tells whether it started with one.
QString ReportText(const QString &AFile, bool *AHadMark = nullptr);

} // namespace rptest
