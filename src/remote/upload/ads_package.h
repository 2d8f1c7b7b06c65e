#pragma once

// An advertisement package as the advertisement tool sends it: the body's head (password, type), the ZIP
// archive's checks and extraction, and the moving of the schedule's and playlists' paths into the package
// folder. Pure file work on the calling thread; every failure raises std::runtime_error with its reason.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace orvanta::remote {

struct TUploadHead
{
    QString Password;
    qint32 Type = 0;
    qsizetype PackageOffset = 0; // where the archive starts in the body
};

// The password length (1 to 5 bytes of seven bits, least significant first), the password (UTF-16 LE)
// and the package type. Raises on a bad length prefix or a body too short for its head.
TUploadHead ReadUploadHead(QByteArrayView ABody);

struct TAdsPackageLimits
{
    qint64 MaxEntries = 2000;
    qint64 MaxTotalBytes = qint64(2) << 30; // inflated, all entries together
    // All stored packages together: the oldest are deleted to make room for a new one.
    qint64 MaxStoredBytes = qint64(4) << 30;
};

struct TAdsPackageInfo
{
    bool Clear = false; // holds "tmp_clear_events"
    int Entries = 0;
};

// Checks every entry before anything is written (names that leave the folder, absolute names, links,
// devices, encryption, counts and declared sizes), then extracts the archive into AFolder (which must exist
// and be empty), counting the inflated bytes as they come. On a failure AFolder may hold part of the
// archive: the caller removes it.
TAdsPackageInfo ExtractAdsPackage(QByteArrayView AZip, const QString &AFolder, const TAdsPackageLimits &ALimits);

// AFolder (with its trailing "/") followed by the part of APath after its last "/" or "\". Raises when that
// part is empty, "." or "..", holds a control character, or names a command that the remote interface may
// not run (unless AllowRemoteSystemCommands is on).
QString MoveIntoFolder(const QString &APath, const QString &AFolder);

// Rewrites the events file AFileName: every event's "FileName" becomes AFolder plus its file name, and
// the playlist of that name beside AFileName is rewritten (RewritePlaylistFile). Only ".m3u" and ".m3u8"
// files are rewritten; an event that names another kind of file keeps that file as it is.
void RewriteEventsFile(const QString &AFileName, const QString &AFolder);
// Writes AFileName anew: "#EXTM3U", then every entry of the old file moved into AFolder. UTF-8 with a
// byte-order mark for ".m3u8" (any case), else the ANSI code page; CR LF line ends.
void RewritePlaylistFile(const QString &AFileName, const QString &AFolder);

// ABase + "AdsRemote/NN/" for the first number (two digits at least) whose folder does not exist; not
// created.
QString GetFreePackageFolder(const QString &ABase);

} // namespace orvanta::remote
