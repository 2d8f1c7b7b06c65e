#pragma once

// Schedule files: an INI text in UTF-8 with a byte-order mark, one section per event.

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class TSchedule;

namespace orvanta {
class IniFile;
}

namespace orvanta::scheduler {

// Reads every section into a new event, in file order. False, with AError and no events, when the file
// cannot be read or is no INI text (binary data, a line that is neither a section, a key nor a comment).
// Values that cannot be read load as their defaults and are listed in AWarnings.
bool ReadScheduleFile(const QString &AFileName, std::vector<std::unique_ptr<TSchedule>> &AEvents,
                      QStringList &AWarnings, QString &AError);

// The file text of the events, each in the section "event<number>".
QByteArray ScheduleFileBytes(const std::vector<std::pair<int, const TSchedule *>> &AEvents);

// The INI's text with a byte-order mark.
QByteArray ScheduleIniBytes(const IniFile &AIni);
// Creates the folder, then writes the bytes atomically and refreshes the file's ".bak".
bool WriteScheduleBytes(const QString &AFileName, const QByteArray &ABytes, QString *AError);

} // namespace orvanta::scheduler
