#pragma once

// The 128-byte ID3v1 block at the end of a line input's tag file, its 148 genres, and the conversions
// between the block and an entry (text in the tag code page, through iconv).

#include "core/items/basetype.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>

namespace orvanta::library {

using TID3v1Block = std::array<char, 128>;

const QStringList &ID3v1Genres();

// False when the file is missing, shorter than 128 bytes or does not end in "TAG"; the block then holds
// zeros or the last 128 bytes. AError is set when the file exists but cannot be read.
bool ReadID3v1Tag(const QString &AFileName, TID3v1Block &ATag, QString *AError = nullptr);
// Writes, replaces or (for a block not starting "TAG") removes the tag. Never changes permissions: a
// missing or read-only file gives False and a message in AError.
bool SaveID3v1Tag(const QString &AFileName, const TID3v1Block &ATag, QString *AError = nullptr);

// Code page of the text fields (0 = Windows-1252).
void SetID3v1CodePage(unsigned ACodePage);
void ID3v1ToEntry(const TID3v1Block &ATag, TPlaylistEntry &T);
TID3v1Block MakeID3v1Record(const TPlaylistEntry &T);

} // namespace orvanta::library
