#pragma once

// One now-playing FTP upload on the calling worker thread: the text as the export file, then the picture
// as the artwork file, or, without a picture, the removal of an artwork file left on the server. Explicit
// TLS (AUTH TLS, protected data channel) with TLS 1.2 or later and verification when asked for. The
// password goes to the client only, never into an address or a message.

#include <QByteArray>
#include <QString>

#include <optional>

struct TNowPlayingFtpJob {
    QString Server;
    int Port = 21;
    QString User;
    QString Password;
    QString Dir;
    bool Passive = true;
    bool UseTLS = false;
    QString CaFile; // certificates to trust instead of the system's (empty: the system's)
    QString ExportFN;
    QString ArtworkFN;
    QByteArray Text;
    std::optional<QByteArray> Picture;
};

// Empty on success, else the reason.
QString RunNowPlayingFtp(const TNowPlayingFtpJob &AJob);
