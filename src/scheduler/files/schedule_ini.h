#pragma once

// One event as one section of a schedule file, and the default options of new events.

#include <QString>
#include <QStringList>

class TSchedule;

namespace orvanta {
class IniFile;
}

namespace orvanta::scheduler {

// Writes every stored key of the event into the section, in the file's key order.
void WriteEventToIni(IniFile &AIni, const QString &ASection, const TSchedule &AEvent);
// Fills the event from the section: a missing key gives its default, and so does a value that cannot be
// read, which adds a line naming the key to AWarnings. Resets the run-time marks a file never holds.
void ReadEventFromIni(const IniFile &AIni, TSchedule &AEvent, const QString &ASection,
                      QStringList *AWarnings = nullptr);

// DataFolder + "Presets/DefaultEvent.sdl".
QString DefaultEventFileName();
// Fills AEvent from the default-event file; false (AEvent untouched) when there is none.
bool LoadDefaultEvent(TSchedule &AEvent, QString *AError = nullptr);
// Stores AEvent's options as the default of new events (atomically, with a ".bak").
bool SaveDefaultEvent(const TSchedule &AEvent, QString *AError = nullptr);

} // namespace orvanta::scheduler
