#pragma once

// The actions on the main player, its playlist and the streaming outputs, and the TRACK element they
// carry. The dispatcher's table gets them from RegisterStandardRemoteActions (idempotent).

#include "remote/server/rs_reply.h"

#include <QByteArray>
#include <QString>

#include <functional>

struct TPlaylistEntry;
class TSchedule;
class TPlayedHistory;
namespace orvanta::scheduler {
class TScheduler;
class TSchedulerPages;
} // namespace orvanta::scheduler

namespace orvanta::remote {

// The one-line TRACK element of an entry; installed by the unit that builds it, empty until then (the
// replies then carry no TRACK line).
using TTrackXmlBuilder = std::function<QString(const TPlaylistEntry &AEntry, bool AStarted)>;
void SetTrackXmlBuilder(TTrackXmlBuilder ABuilder);
QString TrackXml(const TPlaylistEntry &AEntry);

// The file last loaded into the playing playlist page (getplaylist2's FILE); set by the page.
void SetLoadedPlaylistFile(const QString &AFileName);
QString LoadedPlaylistFile();

// "12:05", "1:02:05" for milliseconds; "––:––" for 0 or less when ADashes.
QString DurationText(qint64 AMs, bool ADashes);

// Names a request gives that the interface may open (OutsideNameAllowed): stream addresses of a scheme the
// player plays, and allowed paths; a name with "://" that is no such address is a path like any other.
bool RequestPathAllowed(const QString &AText);

// Deletes the listener statistics of a removed output (by its EncoderID); installed by the statistics unit.
void SetEncoderStatsDeleter(std::function<void(const QString &AEncoderID)> ADeleter);

// getencoder shows this for both passwords; setencoder keeps the stored password when it gets it back.
inline const QString kPasswordPlaceholder = QStringLiteral("********");

void RegisterPlaylistRemoteActions();
void RegisterOutputRemoteActions();
void RegisterStatusRemoteActions();
void RegisterLibraryRemoteActions();
void RegisterTagRemoteActions();

// The played history getlastplayed lists (not owned); nullptr until broadcasting installs it.
void SetRemotePlayedHistory(TPlayedHistory *AHistory);
TPlayedHistory *RemotePlayedHistory();

// The scheduler the schedule action works on, and its pages (either may be nullptr). Main thread.
void SetRemoteScheduler(orvanta::scheduler::TScheduler *AScheduler, orvanta::scheduler::TSchedulerPages *APages);
void RegisterScheduleRemoteActions();
// Reads one event of a schedule request (an "item" element) into AEvent as the remote interface's: empty, or
// why it is broken or refused (*ARefused then set: a control character, a command or a path the remote
// interface may not use).
QString ParseRemoteEvent(const QString &AXml, TSchedule &AEvent, bool *ARefused = nullptr);
void RegisterNormalizeRemoteActions();
void RegisterCompressorRemoteActions();

} // namespace orvanta::remote

void RegisterStandardRemoteActions();
