#pragma once

// The additional-information items of a track in an APEv2 tag: keys, stored forms, where the tag lives,
// and the APEv2 reading of the standard tags of the formats that carry APEv2 natively.

#include "core/items/basetype.h"

#include <QByteArray>
#include <QString>

namespace orvanta::library {

class TAPETag;

// ApeForFlac: keep FLAC items in the file's own APEv2 tag instead of the separate block.
void SetApeForFlac(bool AValue);
bool ApeForFlac();

// "<file>:orvantainfo" for WAV, DSD and (without ApeForFlac) FLAC; the file itself otherwise.
QString AddInfoStreamName(const QString &AFileName);

// Fields of the key table from the tag, defaults for missing keys. A FLAC file's own items move once into
// the separate block (then the file's APEv2 tag is removed). False when the tag cannot be read or the move
// fails.
bool ReadAddInfoFromApe(const QString &AFileName, TPlaylistEntry &T);
void WriteAddInfoToApe(TAPETag &ATag, const TPlaylistEntry &T);
void DeleteAddInfoFromApe(TAPETag &ATag);
void AddInfoFromTag(const TAPETag &ATag, TPlaylistEntry &T);
// The standard tags (and the front cover) of an APE-set file's own tag; always True.
bool ReadApeTags(const QString &AFileName, TPlaylistEntry &T, QByteArray *APicture);

} // namespace orvanta::library
