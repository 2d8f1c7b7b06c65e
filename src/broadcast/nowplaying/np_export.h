#pragma once

// Now-playing export: at every track start (and stop, and new title) the XML document, the export file in
// one of four formats, the artwork PNG, the FTP upload and the HTTP targets. Files and network work on
// short-lived workers, at most 10 of each kind alive; the main thread never waits for a disk or a network.

#include "core/items/basetype.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

struct TLastExportData {
    TPlaylistEntry T, PrevT, NextT;
};

enum class TNPWorker { File = 0, Artwork = 1, Ftp = 2, Http = 3 };

// Scales a picture into a square PNG of ASize pixels; nullopt when it cannot be decoded.
using TExportPictureResizer = std::function<std::optional<QByteArray>(const QByteArray &APicture, int ASize)>;

class TNowPlayingExport
{
public:
    static constexpr int kMaxWorkers = 10;

    // Main thread.
    void ExportNowPlaying(const TPlaylistEntry &ACurrent, const TPlaylistEntry *ANext, const TPlaylistEntry *APrev,
                          bool AStopped);
    // Writes the artwork file; the PNG (nullopt when artwork export is off or there is no picture).
    std::optional<QByteArray> ExportArtwork();
    void SetExportArtwork(const QByteArray *APicture);
    void SetCurrentArtwork(const QByteArray *APicture);
    const QByteArray *GetCurrentArtwork() const { return FCurrentArtwork ? &*FCurrentArtwork : nullptr; }
    TLastExportData GetLastExportData() const { return FLast; }

    static QString BuildNowPlayingXml(const TPlaylistEntry &ACurrent, const TPlaylistEntry *ANext,
                                      const TPlaylistEntry *APrev, const QString &ACastTitle, bool AIncludeNext);
    // The export file's bytes for AFormat (with its byte-order mark) and the same text as UTF-8 for FTP.
    static void BuildExportText(int AFormat, const QString &AXml, const QString &ACastTitle, const QString &ANextTitle,
                                bool AIncludeNext, QByteArray &AFileBytes, QByteArray &AFtpBytes);

    static void SetPictureResizer(TExportPictureResizer AResizer);
    // Certificates to trust for FTP and HTTPS instead of the system's (tests, a station's own authority).
    static void SetTrustedCaFile(const QString &AFile);
    static int LiveWorkers(TNPWorker AKind);
    // Processes main-thread events until no worker is alive, at most AMs; true when none is.
    static bool WaitIdle(int AMs);

private:
    std::optional<QByteArray> FExportArtwork;
    std::optional<QByteArray> FCurrentArtwork;
    TLastExportData FLast;
};
