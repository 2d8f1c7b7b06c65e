#pragma once

// The four tag operations over TagLib. Every call is complete in itself (opens, reads or writes, closes);
// callers serialise them (one TagLib call at a time in a process).

#include <QByteArray>
#include <QString>

namespace orvanta::taglib {

struct TTagLibTags
{
    QString Artist, Album, Title, Genre, Comment;
    unsigned Year = 0; // 0 = none
    QString ReplayGain_T, ReplayGain_A;
    // Front cover (else the first picture) as stored; for Ogg files the picture block as base64 text.
    QByteArray Picture;
};

struct TAudioProperties
{
    int LengthMs = 0; // the first value; callers do not use it
    int Bitrate = 0;  // kbit/s
    int SampleRate = 0;
    int Channels = 0;
};

// 0 = success; -1 the file could not be opened as an audio file TagLib knows; -2 it has no tag support.
int ReadTag(const QString &AFileName, bool ANeedPicture, TTagLibTags &ATags);
// Writes the six fields (Year 0 clears it); 0 = success.
int WriteTag(const QString &AFileName, const QString &AArtist, const QString &AAlbum, const QString &ATitle,
             const QString &AGenre, const QString &AComment, int AYear);
int ReadAudioProperties(const QString &AFileName, TAudioProperties &AProps);
// Code page of ID3v1 text (0 = Windows-1252). Any thread; applies to the next call.
void SetTagCodePage(unsigned ACodePage);

// The byte conversions of 8-bit tag text in a code page (0 = Windows-1252), through iconv. Characters the
// code page lacks become "?".
QByteArray ToCodePage(const QString &AText, unsigned ACodePage);
QString FromCodePage(const QByteArray &ABytes, unsigned ACodePage);

} // namespace orvanta::taglib
