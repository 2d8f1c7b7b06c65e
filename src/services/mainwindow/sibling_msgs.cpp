/*
 * Decodes the sibling programs' WM_COPYDATA blocks by their dwData kind, checks them and hands
 * accepted ones to the ISiblingTarget given at construction, which does the loading, scheduling
 * and reporting. CopyData is the one entry point: a block of the wrong size is dropped without a
 * word, while refused events files and library commands are reported through the target. The file
 * also finds the track editor's neighbour row and keeps a process-wide list of edited files that a
 * single take empties.
 */
#include "services/mainwindow/sibling_msgs.h"

#include "core/items/ov_specialitems.h"
#include "core/schedule/schedule.h"
#include "core/util/mz_files.h"

namespace orvanta {

ISiblingTarget::~ISiblingTarget() = default;

// The target is a raw pointer that is dereferenced on every record path without a check, so it
// must stay valid while messages arrive.
TSiblingMessages::TSiblingMessages(ISiblingTarget *ATarget) : FTarget(ATarget) {}

qint64 TSiblingMessages::CopyData(qint64 ADwData, const QByteArray &AData)
{
    switch (ADwData) {
    case CopyDataAdsEvents:
        // A wrong-sized block decodes to nothing and so falls through to 0, the same as an unknown
        // kind.
        if (const auto r = DecodeFileNameRecord(AData))
            AdsEvents(*r);
        return 0;
    case CopyDataLibraryUpdate:
        if (const auto r = DecodeLibraryUpdateRecord(AData))
            return LibraryUpdate(*r);
        return 0;
    case CopyDataNewEventText:
        if (const auto r = DecodeFileNameRecord(AData))
            FTarget->NewEventText(r->Text);
        return 0;
    default:
        return 0;
    }
}

void TSiblingMessages::AdsEvents(const TFileNameRecord &ARecord)
{
    // Another program names the file: only the station's own data folder may be read from.
    if (ARecord.Text.isEmpty() || !IsPathInside(ARecord.Text, FTarget->DataFolder())) {
        FTarget->Report(QStringLiteral("Events file refused, it is not in the data folder: %1").arg(ARecord.Text));
        return;
    }
    // The record's flag becomes ADeleteOld, and the load's own result is dropped.
    FTarget->LoadAdsSchedule(ARecord.Text, ARecord.Flag);
}

qint64 TSiblingMessages::LibraryUpdate(const TLibraryUpdateRecord &ARecord)
{
    // Trimming first lets "  makelibrary x\r\n" pass as "makelibrary x", while a line break inside
    // the text still fails.
    const QString command = ARecord.Command.trimmed();
    // The event runs its text as commands, one a line: only a single library-update command is taken.
    const bool isMakeLibrary = command.startsWith(QLatin1String("makelibrary "), Qt::CaseInsensitive)
                               && !command.contains(QLatin1Char('\n')) && !command.contains(QLatin1Char('\r'));
    if (!isMakeLibrary) {
        FTarget->Report(QStringLiteral("Library update refused, it is not a makelibrary command: %1").arg(command));
        return 0;
    }
    auto event = std::make_unique<TSchedule>();
    event->Time = ARecord.Time;
    event->UseDaysOfWeek = true;
    // All seven day characters are copied, and UseDaysOfWeek above makes them take effect.
    std::copy(ARecord.Days.begin(), ARecord.Days.end(), event->Days.begin());
    event->TaskName = QStringLiteral("LibraryUpdate-%1").arg(FTarget->LibraryName(command));
    event->FileName = command;
    FTarget->AddScheduleEvent(std::move(event));
    return 1;
}

int NeighbourTrackRow(const QStringList &ARowFiles, int AFirstSelected, int ADirection)
{
    if (ADirection == 0 || AFirstSelected < 0 || AFirstSelected >= ARowFiles.size())
        return -1;
    const int step = ADirection < 0 ? -1 : 1;
    // Example: rows {"a", "", "b"}, first selected 0, direction 1: row 1 is empty and skipped, so
    // the result is 2 if "b" is a plain file. With direction -1 the loop ends at once and gives
    // -1.
    for (int row = AFirstSelected + step; row >= 0 && row < ARowFiles.size(); row += step)
        if (!ARowFiles.at(row).isEmpty() && !IsNonFileItem(ARowFiles.at(row)))
            return row;
    return -1;
}

namespace {
QStringList &EditedFiles()
{
    static QStringList files;
    return files;
}
} // namespace

void AddCueBenchEditedFile(const QString &AFileName)
{
    EditedFiles().append(AFileName);
}

QStringList TakeCueBenchEditedFiles()
{
    QStringList out;
    // Swapping with an empty list hands over every collected name, duplicates included, and leaves
    // the store empty. A name added afterwards goes to the next take.
    out.swap(EditedFiles());
    return out;
}

} // namespace orvanta
