#pragma once

// Titles and artwork of the streaming outputs: one title per output (each may use its own format), sent
// from the "TitleUpdate" thread only when it changed since the last successful send, so that a slow
// server never holds up the player.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

struct TPlaylistEntry;

// Main thread. ATrack nullptr: the title goes out unchanged to every output.
void SetCastTitle(const QString &ATitle, const TPlaylistEntry *ATrack);
QString GetLastCastTitle();
// nullptr when the last title had no track. Main thread.
const TPlaylistEntry *GetLastCastTrack();
// The last title with its track again, so that each output formats it as it does (a connection came up).
// Main thread.
void ResendLastCastTitle();
void RequestTitleUpdate(const QString &ATitle);
// Replaces the pending picture (nullptr: none); it goes out with the next title update.
void UpdateCastArtwork(const QByteArray *APicture);
// The picture as it goes out and its image kind (0 JPEG, 1 PNG, 2 BMP, 3 GIF): from 12 MiB on an empty
// PNG, from 523,680 bytes on the scaler's 400 × 400 PNG when it can make one, else the picture itself.
QByteArray CastArtworkToSend(const QByteArray &APicture, std::uint32_t &AKind);
// Sends one picture as SHOUTcast v2 binary metadata (ABaseType 0x4100 album art, 0x4000 station logo).
bool SendCastArtwork(const QByteArray &APicture, std::uint32_t ABaseType, std::uint32_t AEncoder);
// Ends the title thread (waits just over one second at most).
void DoneTitleUpdates();

// The picture scaler (a window-side service): a 400 × 400 PNG of a picture, or nothing.
using TCastPictureResizer = std::function<std::optional<QByteArray>(const QByteArray &APicture, int ASize)>;
void SetCastPictureResizer(TCastPictureResizer AResizer);
