#pragma once

#include "core/util/mz_datetime.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

// Forgiving file and folder helpers: a missing file, folder or invalid path gives a neutral result
// (0, empty, false) instead of an error, for callers that only want a value when there is one.

// Shell folder identifiers the program asks for, mapped to XDG folders.
enum : int {
    CSIDL_DESKTOPDIRECTORY = 0x0010,
    CSIDL_PERSONAL = 0x0005,
    CSIDL_MYMUSIC = 0x000D,
    CSIDL_APPDATA = 0x001A,
    CSIDL_LOCAL_APPDATA = 0x001C,
    CSIDL_COMMON_APPDATA = 0x0023,
};

// The folder with a trailing "/"; empty for an unknown identifier. Per-user application data is
// $XDG_DATA_HOME (default ~/.local/share), the all-users one /var/lib.
QString GetSpecialFolderPath(int Csidl);

// Last-write time in local time; 0 when the file does not exist.
TDateTime GetFileModifiedTime(const QString &FileName);
// Size in bytes; 0 when the file cannot be opened.
qint64 GetFileSizeByName(const QString &FileName);

using TFileFilter = std::function<bool(const QString &FileName)>;
// Full names of the folder's files (of its whole tree when Recursive), filtered when Filter is set.
QStringList GetFilesInFolder(const QString &Folder, bool Recursive, const TFileFilter &Filter = {});

// Deletes the tree; true when the folder no longer exists afterwards. Symbolic links are removed, never
// followed.
bool DeleteDirectory(const QString &Folder);

class EDirCopyException : public std::runtime_error
{
public:
    EDirCopyException(int Code, const QString &Message);
    int Code() const { return FCode; }

private:
    int FCode;
};

// Copies the tree Source into Target. Existing target files are kept unless Overwrite (a read-only target
// is then replaced). With RaiseOnError the first failure throws EDirCopyException
// "Code %d. Cannot copy \"%s\" to \"%s\""; without it failed files are skipped. A missing Source, or a
// Target that cannot be created, copies nothing and raises nothing.
void CopyDirectory(const QString &Source, const QString &Target, bool Overwrite, bool RaiseOnError);

// Absolute path with "." and ".." resolved; Path unchanged when it is empty.
QString CanonicalizePath(const QString &Path);

// True when Path lies inside Folder or is Folder itself. Both are made absolute, cleaned and resolved
// through symbolic links (as far as they exist) and compared by whole path components, so "/music2"
// is not inside "/music" and "/music/../etc" is not inside "/music".
bool IsPathInside(const QString &Path, const QString &Folder);

// The program's own version "major.minor.release.build"; the file name is ignored, since only the
// program's version is ever asked for.
QString GetFileVersionStr(const QString &FileName = QString());


namespace orvanta {
// A file-dialog filter written as "Description|*.a;*.b|Other|*.c" in the form Qt's file dialogs take
// ("Description (*.a *.b);;Other (*.c)"). A filter without "|" is taken to be in Qt's form already; a
// description without patterns is dropped.
QString QtNameFilter(const QString &AFilter);
// Absolute, cleaned, with the deepest existing ancestor resolved through symbolic links.
QString resolvedPath(const QString &Path);
// Ensures one trailing "/" (an empty path stays empty).
QString withTrailingSlash(const QString &Path);
} // namespace orvanta
