#pragma once

// What getplaylist2 shows of the main player's playlist, as a read-only copy shared by the connection
// threads. The main thread copies the items only when the playlists changed since the last copy
// (PlaylistGeneration) or the copy is older than kPlaylistViewMaxAge (for changes nothing counts, such as
// settings); the TRACK lines are then rendered once, off the main thread. Between changes a request is
// answered without waiting for the main thread.

#include "remote/server/rs_reply.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orvanta::remote {

inline constexpr std::chrono::milliseconds kPlaylistViewMaxAge{500};

struct TPlaylistView
{
    bool HasPlaylist = false;
    int Count = 0;
    int Current = -1; // index of the current track, -1 for none
    qint64 TS = 0;
    QByteArray FileEscaped;
    // Every TRACK line with its CR LF, one after another; line i is [Offsets[i], Offsets[i + 1]).
    QByteArray Lines;
    std::vector<qsizetype> Offsets;
    std::uint64_t Generation = 0;
    std::chrono::steady_clock::time_point Made;
    // The last reply body made from this copy: clients poll with the same count, and between changes every
    // request then shares these bytes instead of copying the lines again.
    mutable std::mutex ReplyLock;
    mutable int ReplyCnt = -1;
    mutable QByteArray ReplyBody;
};

// The current copy, made anew when stale (that waits for the main thread); raises when that call is refused.
std::shared_ptr<const TPlaylistView> CurrentPlaylistView();

// The current copy when it is fresh (or only too old while its successor is being made), else nothing;
// never waits for the main thread.
std::shared_ptr<const TPlaylistView> FreshPlaylistView();

// The getplaylist2 reply for ACnt lines around the current track (0: all) from AView.
TRemoteReply PlaylistWindowReply(const TPlaylistView &AView, int ACnt);

// Formats the fraction of a day of AStart as the player shows start times; the local time zone's name is
// looked up once, when the formatter is made (on the main thread), not per time.
class TStartTimeFormat
{
public:
    TStartTimeFormat();
    QString Text(double AStart) const;

private:
    QString FFormat;
};

// Appends AText to AOut as UTF-8 with the escapes of EscapeXml (characters XML cannot carry are left out).
void AppendXmlEscaped(QByteArray &AOut, QStringView AText);

} // namespace orvanta::remote
