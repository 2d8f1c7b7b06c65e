#pragma once

// An auxiliary player tab's logic without a window: the output slot and volume of its settings, the shared
// history of opened playlist files, the playlist it shows with that playlist's selection, and the
// programme's attenuation while it plays. The window binds it (frames/ui). Main thread only.

#include "services/frames/selection_playlist_frame.h"

#include <QString>
#include <QStringList>

class TOverlayItem;
class TPlaylistTab;

namespace orvanta {

// The tab's output: 0 none, 1 the main sound card's music mixer, 2 AUX1, 3 AUX2.
enum TAuxOutput { aoNone, aoMain, aoAux1, aoAux2 };
// The captions of the output list, indexed by TAuxOutput.
QStringList AuxOutputNames();
// The output slot of the audio layer for AOutput; -1 when the player plays into the main mixer or nowhere.
int AuxOutputSlot(int AOutput);

// The volume slider holds 0..999; a stored value outside is held to it.
int ClampAuxVolume(int APosition);
// The player's stream volume for a slider position: 0 gives 0 %, 999 gives 100 %.
int AuxVolumePercent(int APosition);

inline constexpr int kAuxHistoryMax = 10;
// AFile goes to the top unless it is in AHistory already (it then keeps its place); the oldest entries
// beyond kAuxHistoryMax go.
void RecordAuxHistory(QStringList &AHistory, const QString &AFile);

// The aux player's playlist with its selection, kept as M3U text in the tab record.
class TAuxPlaylistFrame : public TSelectionPlaylistFrame
{
public:
    void RunMenuCommand(const QString &) override {}
    // With its ".state" file; ANSI for ".m3u", else UTF-8; paths relative to the file's folder where they
    // all lie below it.
    bool SavePlaylist(const QString &AFileName) override;

    // The playlist as M3U text and back; LoadText answers the item count, -1 for text that does not parse.
    QString SaveText() const;
    int LoadText(const QString &AText);
};

// The programme's attenuation by one aux player: an entry at the profile's CPPlaylistVol while the player
// plays, none otherwise. Follow is called on every tick and on every state change; the entry is taken and
// given back only when the state crosses playing, so other players' slides are not restarted.
class TAuxAttenuation
{
public:
    TAuxAttenuation() = default;
    ~TAuxAttenuation();
    TAuxAttenuation(const TAuxAttenuation &) = delete;
    TAuxAttenuation &operator=(const TAuxAttenuation &) = delete;

    // AEnabled: the tab's option; APlaying: the player is in psPlay.
    void Follow(bool AEnabled, bool APlaying);
    void Release();
    bool Held() const { return FEntry != nullptr; }

private:
    TOverlayItem *FEntry = nullptr;
};

} // namespace orvanta

namespace orvanta {
// The question of "New playlist": the language file's shared text, English where it still holds the
// built-in text of another language.
QString AuxNewPlaylistQuestion();
} // namespace orvanta
