#pragma once

#include <QString>
#include <QStringList>

class QFileInfo;
class TFileTypesArray;

// Media extension lists (lower case, without dot) and the file-type classification of items. The lists
// are constants built on first use; safe on any thread.

const QStringList &AudioExtensions();
const QStringList &VideoExtensions();
// Audio, then video, then "cmd".
const QStringList &PlayableTypes();

// Ext carries its dot: the first character is always dropped before the lookup (case ignored).
bool IsExtInList(const QString &Ext, const QStringList &List);
bool IsPlayableExt(const QString &Ext);
bool IsPlayableSearchRec(const QFileInfo &Entry);
bool IsVideoFile(const QString &FileName);
bool IsM3UFile(const QString &FileName);
bool IsCDAudioTrack(const QString &FileName);
// "wav/mp3/.../cmd|*.wav;*.mp3;...;*.cmd"
QString BuildPlayableFileFilter();

// An absolute path: "/..." here, or a drive or network path as other systems write them.
bool IsFullPath(const QString &S);

// The item's file type in the current profile (see fileTypeIndexIn); Default without a profile.
int GetFileTypeIndex(const QString &FileName, const QString &Title, const QString &Identifier, int Default);

namespace orvanta {

// The index in Types of the item's file type, or Default. Indexes 0 and 1 (reserve and general type) are
// never detected. A folder rule wins at once; otherwise the longest matching identifier.
int fileTypeIndexIn(const TFileTypesArray &Types, const QString &FileName, const QString &Title,
                    const QString &Identifier, int Default);

} // namespace orvanta
