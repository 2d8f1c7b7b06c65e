#include "broadcast/nowplaying/np_ftp.h"

#include <QStringList>
#include <QUrl>

#include <curl/curl.h>

#include <cstring>

namespace {

// Limit for setting up the connection. The transfer limit below is not a total time: it is the
// number of seconds a transfer may stay under one byte per second before libcurl aborts it (see
// Prepare).
constexpr long kConnectTimeoutMs = 8000;
constexpr long kTransferTimeoutS = 10;

// Read cursor over the bytes to upload. Data is borrowed from the caller and must outlive the
// transfer; Pos counts the bytes already handed to libcurl.
struct TUpload {
    const QByteArray *Data = nullptr;
    qsizetype Pos = 0;
};

// Copies at most ASize*ANmemb bytes from Pos on and advances Pos. A return of 0 at the end tells
// libcurl the upload is complete. For example, 10 bytes read into a 4-byte buffer go as 4, 4, 2,
// then 0.
size_t readUpload(char *ABuf, size_t ASize, size_t ANmemb, void *AUser)
{
    auto *u = static_cast<TUpload *>(AUser);
    const size_t n = std::min(ASize * ANmemb, size_t(u->Data->size() - u->Pos));
    std::memcpy(ABuf, u->Data->constData() + u->Pos, n);
    u->Pos += qsizetype(n);
    return n;
}

// Appends each received chunk of the listing and reports the whole chunk as taken, since libcurl
// aborts a transfer whose write callback returns less.
size_t collect(char *AData, size_t ASize, size_t ANmemb, void *AUser)
{
    static_cast<QByteArray *>(AUser)->append(AData, qsizetype(ASize * ANmemb));
    return ASize * ANmemb;
}

// FJob is held by reference, so the job must outlive the session. The byte arrays are kept as
// members so the pointers passed to curl_easy_setopt stay valid for the session's lifetime.
class TFtpSession
{
public:
    explicit TFtpSession(const TNowPlayingFtpJob &AJob) : FJob(AJob), FCurl(curl_easy_init())
    {
        FUser = AJob.User.toUtf8();
        FPassword = AJob.Password.toUtf8();
        FCa = AJob.CaFile.toLocal8Bit();
        // The folder as the server knows it: an absolute one starts at the root ("%2F").
        QString dir = AJob.Dir;
        // Example: Dir "/music/now" gives "/%2Fmusic/now/", "music" gives "/music/", and an empty
        // Dir gives "/". Each segment is percent-encoded, and the path always ends in '/'.
        QByteArray path = "/";
        if (dir.startsWith(QLatin1Char('/'))) {
            path += "%2F";
            dir = dir.mid(1);
        }
        for (const QString &part : dir.split(QLatin1Char('/'), Qt::SkipEmptyParts))
            path += QUrl::toPercentEncoding(part) + '/';
        // QUrl::toAce turns an international host name into its ASCII form. Because the base ends
        // in '/', a file name can be appended directly and the bare base addresses the folder
        // itself.
        FBase = QByteArrayLiteral("ftp://") + QUrl::toAce(AJob.Server) + ':' + QByteArray::number(AJob.Port) + path;
    }
    ~TFtpSession()
    {
        // curl_easy_init can return null; Valid reports that case before any operation runs.
        if (FCurl)
            curl_easy_cleanup(FCurl);
    }

    // AName is percent-encoded as a single path segment. The TUpload on this stack frame is enough
    // because Perform blocks until the transfer has ended.
    QString Upload(const QString &AName, const QByteArray &AData)
    {
        Prepare(FBase + QUrl::toPercentEncoding(AName));
        TUpload u{&AData, 0};
        curl_easy_setopt(FCurl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(FCurl, CURLOPT_READFUNCTION, readUpload);
        curl_easy_setopt(FCurl, CURLOPT_READDATA, &u);
        // Gives libcurl the exact size to send. With an empty AData the first read returns 0, so
        // an empty file is stored.
        curl_easy_setopt(FCurl, CURLOPT_INFILESIZE_LARGE, curl_off_t(AData.size()));
        return Perform();
    }

    // Removes AName when the folder lists exactly that name.
    QString DeleteIfListed(const QString &AName)
    {
        // First step: a name-only listing of the folder address is collected into memory. A failed
        // listing returns its error and deletes nothing.
        Prepare(FBase);
        QByteArray listing;
        curl_easy_setopt(FCurl, CURLOPT_DIRLISTONLY, 1L);
        curl_easy_setopt(FCurl, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(FCurl, CURLOPT_WRITEDATA, &listing);
        if (QString e = Perform(); !e.isEmpty())
            return e;
        bool found = false;
        // Lines are trimmed, which also strips the '\r' of CRLF lines. The match is exact and
        // case-sensitive.
        for (const QByteArray &line : listing.split('\n'))
            if (QString::fromUtf8(line.trimmed()) == AName)
                found = true;
        if (!found)
            return {};
        // Prepare resets the handle, which clears the listing's DIRLISTONLY and write callback
        // before the delete.
        Prepare(FBase);
        const QByteArray cmd = "DELE " + AName.toUtf8();
        curl_slist *quote = curl_slist_append(nullptr, cmd.constData());
        // With no body, the operation logs in, changes to the folder and runs the quoted DELE
        // without transferring a file. A failing DELE makes Perform return an error.
        curl_easy_setopt(FCurl, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(FCurl, CURLOPT_QUOTE, quote);
        QString e = Perform();
        // The list is detached from the handle before it is freed, so the handle keeps no pointer
        // to freed memory.
        curl_easy_setopt(FCurl, CURLOPT_QUOTE, nullptr);
        curl_slist_free_all(quote);
        return e;
    }

    bool Valid() const { return FCurl != nullptr; }

private:
    void Prepare(const QByteArray &AUrl)
    {
        // The reset drops every option of the previous operation, so each operation starts from
        // the same base. FUrl keeps the address bytes alive.
        curl_easy_reset(FCurl);
        FUrl = AUrl;
        curl_easy_setopt(FCurl, CURLOPT_URL, FUrl.constData());
        curl_easy_setopt(FCurl, CURLOPT_PROTOCOLS_STR, "ftp");
        curl_easy_setopt(FCurl, CURLOPT_USERNAME, FUser.constData());
        curl_easy_setopt(FCurl, CURLOPT_PASSWORD, FPassword.constData());
        // Keeps libcurl from using signals for its timeouts, which matters because the job runs on
        // a worker thread.
        curl_easy_setopt(FCurl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(FCurl, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
        curl_easy_setopt(FCurl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(FCurl, CURLOPT_LOW_SPEED_TIME, kTransferTimeoutS);
        curl_easy_setopt(FCurl, CURLOPT_TRANSFERTEXT, 0L);
        // Missing folders are not created; a folder that does not exist makes the operation fail.
        curl_easy_setopt(FCurl, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_NONE));
        if (!FJob.Passive)
            curl_easy_setopt(FCurl, CURLOPT_FTPPORT, "-");
        if (FJob.UseTLS) {
            // TLS is required on both the control and data connections; if the server refuses it,
            // the operation fails instead of falling back to plain FTP.
            curl_easy_setopt(FCurl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
            curl_easy_setopt(FCurl, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
            curl_easy_setopt(FCurl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
            curl_easy_setopt(FCurl, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(FCurl, CURLOPT_SSL_VERIFYHOST, 2L);
            // An empty CaFile leaves libcurl's default certificate store in place.
            if (!FCa.isEmpty())
                curl_easy_setopt(FCurl, CURLOPT_CAINFO, FCa.constData());
        }
        // Cleared so that Perform can tell whether libcurl wrote a detailed message for this
        // operation.
        FErr[0] = 0;
        curl_easy_setopt(FCurl, CURLOPT_ERRORBUFFER, FErr);
    }

    QString Perform()
    {
        const CURLcode rc = curl_easy_perform(FCurl);
        if (rc == CURLE_OK)
            return {};
        // Prefers libcurl's detailed message and falls back to the generic text for the result
        // code.
        return QString::fromUtf8(FErr[0] ? FErr : curl_easy_strerror(rc));
    }

    const TNowPlayingFtpJob &FJob;
    CURL *FCurl;
    QByteArray FUser, FPassword, FCa, FBase, FUrl;
    char FErr[CURL_ERROR_SIZE] = {0};
};

} // namespace

QString RunNowPlayingFtp(const TNowPlayingFtpJob &AJob)
{
    TFtpSession s(AJob);
    if (!s.Valid())
        return QStringLiteral("FTP client unavailable");
    // The text is uploaded first; if that fails, no artwork step runs.
    if (QString e = s.Upload(AJob.ExportFN, AJob.Text); !e.isEmpty())
        return e;
    if (AJob.Picture)
        return s.Upload(AJob.ArtworkFN, *AJob.Picture);
    // Without a picture, an artwork file left from an earlier run is removed. Its absence counts
    // as success.
    return s.DeleteIfListed(AJob.ArtworkFN);
}
