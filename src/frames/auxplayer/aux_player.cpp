/*
 * Helpers for the auxiliary player cover the output names and their sound slots, volume clamping
 * and a recent-file history. The playlist frame saves and loads its list as M3U, and an
 * attenuation object holds the playlist volume while the aux player is both enabled and playing.
 */
#include "frames/auxplayer/aux_player.h"

#include "audio/device/audio_device.h"
#include "audio/playlist/m3u.h"
#include "audio/playlist/playlist.h"
#include "audio/playlist/playlist_m3u.h"
#include "core/items/ov_macros.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "frames/cart/playlist_attenuation.h"

#include <QFileInfo>

#include <algorithm>

namespace orvanta {

QStringList AuxOutputNames()
{
    return {QStringLiteral("None"), QStringLiteral("Main soundcard"), QStringLiteral("AUX1"), QStringLiteral("AUX2")};
}

int AuxOutputSlot(int AOutput)
{
    // Only the two AUX outputs have a sound slot; any other output yields -1.
    switch (AOutput) {
    case aoAux1:
        return osAux1;
    case aoAux2:
        return osAux2;
    default:
        return -1;
    }
}

int ClampAuxVolume(int APosition)
{
    return std::clamp(APosition, 0, 999);
}

int AuxVolumePercent(int APosition)
{
    // Positions run from 0 to 999: 999 gives 100, 994 gives 99, and 0 or 5 give 0.
    return (ClampAuxVolume(APosition) + 1) / 10;
}

void RecordAuxHistory(QStringList &AHistory, const QString &AFile)
{
    // A file already listed keeps its place, and a new one goes first; the last entries drop once
    // the list grows past kAuxHistoryMax.
    if (!AHistory.contains(AFile))
        AHistory.prepend(AFile);
    while (AHistory.size() > kAuxHistoryMax)
        AHistory.removeLast();
}

bool TAuxPlaylistFrame::SavePlaylist(const QString &AFileName)
{
    // With its ".state" beside it and relative names where the items share the list's folder.
    QString error;
    return SavePlaylistM3U(*Playlist(), AFileName, false, true, false, true, error);
}

QString TAuxPlaylistFrame::SaveText() const
{
    return buildM3UText(PlaylistM3UItems(*Playlist(), false), QString(), false);
}

int TAuxPlaylistFrame::LoadText(const QString &AText)
{
    TPlaylistEntryArr entries;
    // An empty text skips parsing, so the list is emptied; a parse failure returns -1 before Fill
    // touches the list.
    if (!AText.isEmpty() && ParseM3UPlaylist(AText, entries, true) != M3U_OK)
        return -1;
    const int n = Fill(entries);
    ClearSelection();
    return n;
}

TAuxAttenuation::~TAuxAttenuation()
{
    // Ends any hold, so that it cannot outlive this object.
    Release();
}

void TAuxAttenuation::Follow(bool AEnabled, bool APlaying)
{
    if (AEnabled && APlaying) {
        // The hold is taken only once while enabled and playing, at the profile's playlist volume,
        // or at 100 when no profile exists.
        if (!FEntry)
            HoldPlaylistVolume(FEntry, Profile ? Profile->CPPlaylistVol : 100);
    } else {
        Release();
    }
}

void TAuxAttenuation::Release()
{
    ReleasePlaylistVolume(FEntry);
}

} // namespace orvanta

namespace orvanta {

QString AuxNewPlaylistQuestion()
{
    static const QString builtIn = QString::fromUtf8("Сохранить текущий плейлист?");
    // The English question is used when entry 1 of the language table is empty or still equals the
    // built-in text.
    const QString text = LangStrings[1];
    return text.isEmpty() || text == builtIn ? QStringLiteral("Save the current playlist?") : text;
}

} // namespace orvanta
