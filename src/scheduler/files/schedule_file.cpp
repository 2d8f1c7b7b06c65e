/*
 * Reads and writes schedule files. Reading decodes the bytes and rejects text that is not
 * INI-shaped before any parsing. It then turns each section into a new event through
 * ReadEventFromIni. Writing puts each event in an "event<number>" section, prefixes the UTF-8
 * byte-order mark and saves through WriteScheduleBytes.
 */
#include "scheduler/files/schedule_file.h"

#include "core/schedule/schedule.h"
#include "core/util/ini_file.h"
#include "scheduler/files/schedule_ini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orvanta::scheduler {

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

// Empty when every line is blank, a comment, a section head or a key inside a section.
QString checkIniText(const QString &AText)
{
    if (AText.contains(QChar(0)))
        return QStringLiteral("the file holds binary data");
    bool inSection = false;
    // Splitting on '\n' alone also works for CRLF text, since trimmed() drops the trailing '\r'.
    // Reported line numbers count from 1.
    const QStringList lines = AText.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']')))
                return QStringLiteral("line %1 is an unclosed section head").arg(i + 1);
            inSection = true;
            continue;
        }
        // A key needs '=' after at least one character and a section head somewhere above it, so
        // "=x", or a key before the first section, fails.
        if (line.indexOf(QLatin1Char('=')) <= 0 || !inSection)
            return QStringLiteral("line %1 is neither a section nor a key").arg(i + 1);
    }
    return {};
}

} // namespace

bool ReadScheduleFile(const QString &AFileName, std::vector<std::unique_ptr<TSchedule>> &AEvents,
                      QStringList &AWarnings, QString &AError)
{
    // Cleared first, so every failing return leaves AEvents empty.
    AEvents.clear();
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly)) {
        AError = f.errorString();
        return false;
    }
    const QByteArray bytes = f.readAll();
    // A read error during readAll is caught here rather than parsing partial data.
    if (f.error() != QFileDevice::NoError) {
        AError = f.errorString();
        return false;
    }
    const QString text = decodeTextFile(bytes);
    AError = checkIniText(text);
    if (!AError.isEmpty())
        return false;
    IniFile ini;
    ini.loadFromText(text);
    const QStringList sections = ini.sections();
    AEvents.reserve(std::size_t(sections.size()));
    for (const QString &section : sections) {
        auto event = std::make_unique<TSchedule>();
        ReadEventFromIni(ini, *event, section, &AWarnings);
        AEvents.push_back(std::move(event));
    }
    return true;
}

QByteArray ScheduleFileBytes(const std::vector<std::pair<int, const TSchedule *>> &AEvents)
{
    IniFile ini;
    for (const auto &[number, event] : AEvents)
        WriteEventToIni(ini, QStringLiteral("event%1").arg(number), *event);
    return ScheduleIniBytes(ini);
}

QByteArray ScheduleIniBytes(const IniFile &AIni)
{
    return kBom + AIni.toBytes();
}

bool WriteScheduleBytes(const QString &AFileName, const QByteArray &ABytes, QString *AError)
{
    const QString folder = QFileInfo(AFileName).absolutePath();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        if (AError)
            *AError = QStringLiteral("Cannot create the folder %1").arg(folder);
        return false;
    }
    return saveFileWithBackup(AFileName, ABytes, AError);
}

} // namespace orvanta::scheduler
