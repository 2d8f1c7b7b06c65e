#pragma once

// Reading and writing what a track is: tags (through the tag-library readers, APEv2 or a line input's
// ID3v1 tag, with the tag cache in front), additional information (track database or APEv2 items) and the
// cover picture. One read or write runs at a time in the process.

#include "audio/playlist/trackinfoloader.h"
#include "core/items/basetype.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QString>

namespace orvanta::library {

enum TReadFlag : int { rfAddInfo = 1, rfAddInfoOnly = 2, rfKeepEntry = 4, rfAddInfoFromDatabase = 0x20 };
enum TWriteFlag : int { wfAddInfo = 1, wfAddInfoOnly = 2, wfDeleteAddInfo = 8, wfShowErrors = 0x10 };
// Results are the bits trTag, trAdd and trLength of audio/playlist/trackinfoloader.h.

struct TTagEditorParams
{
    QString NoCoverFN;
    bool ApeForFlac = false;
    bool ReadCoverFromFolder = false;
    static TTagEditorParams Create(const QString &ANoCoverFN, bool AApeForFlac, bool AReadCoverFromFolder);
};

void SetTagEditorParams(const TTagEditorParams &AParams);
TTagEditorParams GetTagEditorParams();

// Throw std::runtime_error "AdditionalInfoStorage is not set." before InitAdditionalInfoStorage.
// APicture: null for no picture (lets the cache answer); otherwise the picture bytes are appended.
int ReadTrackInfo(const QString &AFileName, TPlaylistEntry &T, int AFlags, QByteArray *APicture = nullptr);
// Reads many files as ReadTrackInfo does (no picture), for callers that read a whole list: the database
// work of each share of 64 files takes two round trips, one of them a single write transaction, instead of
// two per file. Each entry's track id is committed before it returns. AEntries and AResults get one item per
// file (AEntries' items are kept with rfKeepEntry).
void ReadTrackInfoMany(const QStringList &AFileNames, QList<TPlaylistEntry> &AEntries, QList<int> &AResults, int AFlags);
int ReadTrackInfoById(qint64 ATrackId, TPlaylistEntry &T, int AFlags, QByteArray *APicture = nullptr);
// With wfShowErrors a failure's text goes to AError (never a message box here).
int WriteTrackInfo(const QString &AFileName, const TPlaylistEntry &T, int AFlags, QString *AError = nullptr);
QString GetAudioInfo(const QString &AFileName);
// The no-cover picture's bytes; false when it is not set or cannot be read.
bool LoadNoCoverImage(QByteArray &AOut);
// The file that holds a line input's ID3v1 tag ("line.in", "line2.in", "line3.in" in the item's folder,
// or in the data folder when the item has none).
QString LineInTagFile(const QString &AItem);

// Installs ReadTrackInfo (flags 1) and the additional-information writer for the audio layer.
void InstallTrackInfoReaders();

} // namespace orvanta::library
