// The ".state" file beside a saved playlist.

#include "fuzz_targets.h"

#include "core/items/ov_playliststate.h"

#include <QFile>

namespace orvanta::fuzz {

void runPlaylistState(const std::uint8_t *Data, std::size_t Size)
{
    if (Size == 0)
        return;
    // The first byte picks the expected count, so the reader goes past its count check too; the file follows.
    const int expected = Data[0] % 8;
    const QString playlist = scratchFile(QStringLiteral("list.m3u8"));
    writeScratch(playlistStateFileName(playlist), Data + 1, Size - 1);
    if (const auto states = loadPlaylistStateFor(playlist, 16, 2, expected)) {
        PlaylistItemState item;
        for (const PlaylistItemState &s : *states)
            applyPlaylistItemState(s, lfScheduled | lfPlayed, item);
    }
}

QList<QByteArray> seedsPlaylistState()
{
    QList<QByteArray> out;
    const QString playlist = scratchFile(QStringLiteral("seed.m3u8"));
    for (int n : {0, 1, 3, 7}) {
        QList<PlaylistItemState> items;
        for (int i = 0; i < n; ++i) {
            PlaylistItemState s;
            s.Played = i % 2;
            s.CueIn = 100 * i;
            s.Mix = i == 2 ? 5000 : -1;
            s.Level = -0.5 * i;
            items << s;
        }
        if (!savePlaylistState(playlist, items).isEmpty())
            continue;
        QFile f(playlistStateFileName(playlist));
        if (f.open(QIODevice::ReadOnly)) {
            // The expected count rides in the first byte (see runPlaylistState); the file itself follows.
            out << QByteArray(1, char(n)) + f.readAll();
        }
    }
    return out;
}

} // namespace orvanta::fuzz
