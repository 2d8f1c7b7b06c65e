/*
 * Builds the now-playing XML and export text from the current, next and previous playlist entries,
 * and hands writing, uploading and notifying to detached worker threads. ExportNowPlaying runs on
 * the main thread: it records the entries, builds the XML and text, then starts a file writer, an
 * artwork writer through ExportArtwork, an FTP upload and an HTTP sender. Each starts only when
 * its settings allow it and fewer than kMaxWorkers of that kind are live. Workers receive copies;
 * beyond them, the live counters, the latest-HTTP serial, and the mutex-guarded resizer and CA
 * file are the only shared state.
 */
#include "broadcast/nowplaying/np_export.h"

#include "audio/playback/eventlog_hook.h"
#include "audio/stream/http_fetch.h"
#include "broadcast/nowplaying/np_codepage.h"
#include "broadcast/nowplaying/np_ftp.h"
#include "broadcast/outputs/bo_titles.h"
#include "broadcast/reports/main_log.h"
#include "broadcast/reports/track_xml.h"
#include "core/components/component_stream.h"
#include "core/items/ov_macros.h"
#include "core/items/ov_specialitems.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_httpreq.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "core/util/ansi_text.h"
#include "core/util/mz_files.h"
#include "core/util/mz_text.h"
#include "player/ov_relay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QThread>

#include <array>
#include <atomic>
#include <mutex>
#include <thread>

namespace {

// One live count per TNPWorker kind, indexed by the enum value; read by LiveWorkers and WaitIdle.
std::array<std::atomic<int>, 4> gLive{};
// Serial of the most recent HTTP batch; older batches keep sending but stop reporting errors once
// a newer batch has started.
std::atomic<quint64> gLastHttp{0};
std::atomic<quint64> gHttpSerial{0};
// Guards gResizer and gCaFile, which the static setters write and the workers and exports read.
std::mutex gOptionsLock;
TExportPictureResizer gResizer;
QString gCaFile;

QString caFile()
{
    // Returns a copy taken under the lock, so a worker never reads the string while it is being
    // replaced.
    std::lock_guard<std::mutex> g(gOptionsLock);
    return gCaFile;
}

// Counts the worker from its start on the main thread until its body ends.
template <class F>
void startWorker(TNPWorker AKind, F &&ABody)
{
    std::atomic<int> &live = gLive[std::size_t(AKind)];
    // The count rises before the thread starts, so a cap check or WaitIdle right afterwards never
    // misses a worker that has not begun yet.
    live.fetch_add(1);
    // Detached, so nothing joins the thread and only the counter shows that it has ended; the
    // captured reference is to a global atomic, which stays valid after the caller returns.
    std::thread([&live, body = std::forward<F>(ABody)]() mutable {
        body();
        live.fetch_sub(1);
    }).detach();
}

QString replaceCI(QString S, const QString &AWhat, const QString &AWith)
{
    return S.replace(AWhat, AWith, Qt::CaseInsensitive);
}

// Reads the template in UTF-8 or UTF-16 (little or big endian), chosen by byte-order mark, or else
// as ANSI text, and turns every line end into CRLF. When the file cannot be opened, it returns
// empty text with AError set.
QString readTemplate(const QString &AFileName, QString &AError)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly)) {
        AError = f.errorString();
        return {};
    }
    const QByteArray data = f.readAll();
    QString text;
    if (data.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(data.mid(3));
    else if (data.startsWith("\xFF\xFE"))
        text = QStringDecoder(QStringConverter::Utf16LE).decode(data.mid(2));
    else if (data.startsWith("\xFE\xFF"))
        text = QStringDecoder(QStringConverter::Utf16BE).decode(data.mid(2));
    else
        text = orvanta::ansiToUnicode(data);
    QStringList lines = text.split(QLatin1Char('\n'));
    // A trailing newline would leave an empty last element; dropping it keeps "a\nb\n" as
    // "a\r\nb\r\n" instead of adding a blank third line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QString out;
    for (QString l : lines) {
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
        out += l + QStringLiteral("\r\n");
    }
    return out;
}

bool isEmailAddress(const QString &AUrl)
{
    return !AUrl.contains(QLatin1Char(':')) && AUrl.contains(QLatin1Char('@'));
}

// One request to send: its 1-based number for error messages, the fully expanded URL and the
// request type.
struct THttpTarget {
    int Number = 0;
    QString Url;
    QString ReqType;
};

// The host of the radio directory's now-playing interface: its titles need an artist of their own.
const QLatin1String kDirectoryHost("radiotime.com");

void runHttpSender(quint64 AId, const std::vector<THttpTarget> &ATargets, const QString &AUserAgent)
{
    // Sends the targets one at a time; each fetch follows redirects, accepts any auth method, uses
    // 15-second connect and read timeouts and caps the response at 1 MiB.
    for (const THttpTarget &t : ATargets) {
        orvanta::THttpFetchOptions o;
        o.FollowRedirects = true;
        o.AnyAuth = true;
        o.ConnectTimeoutMs = 15000;
        o.ReadTimeoutMs = 15000;
        o.UserAgent = AUserAgent;
        o.CaFile = caFile();
        o.MaxBytes = 1 << 20;
        QString url = t.Url;
        if (t.ReqType == QLatin1String("POST")) {
            const qsizetype q = url.indexOf(QLatin1Char('?'));
            o.FormPost = true;
            o.FormBody = q < 0 ? QByteArray() : url.mid(q + 1).toUtf8();
            if (q >= 0)
                url.truncate(q);
        } else if (t.ReqType != QLatin1String("GET")) {
            // Request types other than exactly GET or POST are skipped without a message.
            continue;
        }
        const orvanta::THttpFetchResult r = orvanta::HttpFetch(url, o);
        // Failures are reported only while this batch is still the latest; errors from a batch
        // superseded by a newer export are dropped.
        if (r.Ok || gLastHttp.load() != AId)
            continue;
        QString msg = r.Error;
        // For HTTP status 300 or above, the response body is quoted after the error text.
        if (r.Status >= 300)
            msg = QStringLiteral("%1 \"%2\"").arg(r.Error, QString::fromUtf8(r.Body));
        ReportErrorNoNotify(QStringLiteral("HTTP Request (#%1) error: %2").arg(t.Number).arg(msg));
    }
}

} // namespace

void TNowPlayingExport::SetPictureResizer(TExportPictureResizer AResizer)
{
    std::lock_guard<std::mutex> g(gOptionsLock);
    gResizer = std::move(AResizer);
}

void TNowPlayingExport::SetTrustedCaFile(const QString &AFile)
{
    std::lock_guard<std::mutex> g(gOptionsLock);
    gCaFile = AFile;
}

int TNowPlayingExport::LiveWorkers(TNPWorker AKind)
{
    return gLive[std::size_t(AKind)].load();
}

// Handles main-thread events while waiting, checks all four counters each round with a short
// sleep, and returns false once more than AMs have elapsed.
bool TNowPlayingExport::WaitIdle(int AMs)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        bool idle = true;
        for (const auto &n : gLive)
            idle = idle && n.load() == 0;
        if (idle)
            return true;
        if (t.elapsed() > AMs)
            return false;
        QThread::msleep(5);
    }
}

// The current track goes through BuildCastTrackXml with the cast title, while the next and
// previous tracks get a CASTTITLE attribute from their own Identifier. The next track appears only
// with AIncludeNext; the previous one appears whenever given.
QString TNowPlayingExport::BuildNowPlayingXml(const TPlaylistEntry &ACurrent, const TPlaylistEntry *ANext,
                                              const TPlaylistEntry *APrev, const QString &ACastTitle,
                                              bool AIncludeNext)
{
    QString x = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n");
    x += QStringLiteral("<PLAYER name=\"Orvanta\" version=\"%1\">\r\n").arg(GetFileVersionStr());
    x += BuildCastTrackXml(ACurrent, true, ACastTitle);
    const auto other = [](const TPlaylistEntry &E) {
        return AppendXmlAttribute(BuildTrackXml(E, true), QStringLiteral("CASTTITLE"), EscapeXml(E.Identifier));
    };
    if (AIncludeNext && ANext)
        x += QStringLiteral("\r\n<NEXTTRACK>") + other(*ANext) + QStringLiteral("</NEXTTRACK>");
    if (APrev)
        x += QStringLiteral("\r\n<PREVTRACK>") + other(*APrev) + QStringLiteral("</PREVTRACK>");
    x += QStringLiteral("\r\n</PLAYER>");
    return x;
}

// Formats: 0 is the XML as is, 1 is the cast title (plus next title) in the ANSI code page, 2 is
// the same as UTF-8, and 3 is the nowplaying.txt template with its placeholders filled; any other
// value gives empty text. Only format 1 drops the UTF-8 byte-order mark from the file bytes, and
// FTP always gets plain UTF-8.
void TNowPlayingExport::BuildExportText(int AFormat, const QString &AXml, const QString &ACastTitle,
                                        const QString &ANextTitle, bool AIncludeNext, QByteArray &AFileBytes,
                                        QByteArray &AFtpBytes)
{
    QString text;
    bool ansi = false;
    switch (AFormat) {
    case 0:
        text = AXml;
        break;
    case 1:
    case 2:
        text = ApplyTextConversion(ACastTitle);
        // A null next title (no next entry) adds no line, while an empty non-null one adds an
        // empty second line.
        if (AIncludeNext && !ANextTitle.isNull())
            text += QStringLiteral("\r\n") + ApplyTextConversion(ANextTitle);
        // En dashes become hyphens, so in format 1 they do not turn into "?" in code pages that
        // lack them.
        text.replace(QChar(0x2013), QLatin1Char('-'));
        ansi = AFormat == 1;
        break;
    case 3: {
        QString error;
        const QString tpl = DataFolder + QStringLiteral("Templates/nowplaying.txt");
        text = readTemplate(tpl, error);
        // After a read error the placeholders are replaced in empty text, so the export file holds
        // only the byte-order mark.
        if (!error.isEmpty()) {
            WriteLog(QStringLiteral("Nowplaying template file read error: ") + error, rtError);
            text.clear();
        }
        text = replaceCI(text, QStringLiteral("%currenttrack"), ACastTitle);
        text = replaceCI(text, QStringLiteral("%nexttrack"), ANextTitle);
        break;
    }
    default:
        break;
    }
    AFtpBytes = text.toUtf8();
    if (ansi)
        AFileBytes = EncodeCodePage(text, SystemIni ? SystemIni->AnsiCodePage : 0);
    else
        AFileBytes = QByteArrayLiteral("\xEF\xBB\xBF") + AFtpBytes;
}

void TNowPlayingExport::ExportNowPlaying(const TPlaylistEntry &ACurrent, const TPlaylistEntry *ANext,
                                         const TPlaylistEntry *APrev, bool AStopped)
{
    if (!PlayerIni)
        return;
    const TPlayerIni &ini = *PlayerIni;
    // The entries are stored before anything is exported, so GetLastExportData reflects this call
    // even when every export is off.
    FLast.T = ACurrent;
    FLast.PrevT = APrev ? *APrev : TPlaylistEntry();
    FLast.NextT = ANext ? *ANext : TPlaylistEntry();
    // When stopped, the configured empty text replaces the cast title everywhere below: in the
    // XML, the export text and the HTTP URLs.
    const QString castTitle = AStopped ? ini.StrNowPlayingEmpty : GetLastCastTitle();
    const QString xml = BuildNowPlayingXml(ACurrent, ANext, APrev, castTitle, ini.IncludeNextTrack);

    const QString exportFN = GetNowPlayingExportFileName();
    QByteArray fileBytes, ftpBytes;
    // The text is built when either the file or FTP needs it; writing the file also needs
    // bEnableExport.
    if (!exportFN.isEmpty() || ini.bFTPOn) {
        BuildExportText(ini.iExportFormat, xml, castTitle, ANext ? ANext->Identifier : QString(), ini.IncludeNextTrack,
                        fileBytes, ftpBytes);
        if (ini.bEnableExport && !exportFN.isEmpty()) {
            // At the cap the file write is skipped and logged, not queued.
            if (LiveWorkers(TNPWorker::File) >= kMaxWorkers) {
                WriteLog(QStringLiteral("NowPlaying can not be updated: too many threads."), rtError);
            } else {
                startWorker(TNPWorker::File, [exportFN, fileBytes] {
                    // Written whole or not at all: a failed write keeps the old file.
                    const QString e = orvanta::WriteFileAtomic(exportFN, fileBytes);
                    if (!e.isEmpty())
                        ReportErrorNoNotify(QStringLiteral("NowPlaying can not be updated: ") + e);
                });
            }
        }
    }

    // Called even when FTP and HTTP are off, because it also writes or removes the artwork file.
    const std::optional<QByteArray> png = ExportArtwork();

    // Unlike the file writer, an FTP upload at the worker cap is dropped without a log entry.
    if (ini.bFTPOn && LiveWorkers(TNPWorker::Ftp) < kMaxWorkers) {
        TNowPlayingFtpJob job;
        job.Server = ini.sFTPServer;
        job.Port = ini.iFTPPort;
        job.User = ini.sFTPUser;
        job.Password = ini.sFTPPassword;
        job.Dir = ini.sFTPDir;
        job.Passive = ini.bFTPPasv;
        // Only the setting value 1 turns TLS on.
        job.UseTLS = ini.FTPUseTLS == 1;
        job.CaFile = caFile();
        // The job gets only the file names, without their local folders.
        job.ExportFN = QFileInfo(exportFN).fileName();
        job.ArtworkFN = QFileInfo(GetArtworkExportFileName()).fileName();
        job.Text = ftpBytes;
        if (ini.ArtworkExport && png)
            job.Picture = *png;
        startWorker(TNPWorker::Ftp, [job] {
            const QString e = RunNowPlayingFtp(job);
            if (!e.isEmpty())
                ReportErrorNoNotify(QStringLiteral("FTP error: %1").arg(e));
        });
    }

    // HTTP notifications go out while no relay is active, or during a relay only when
    // HTTPReqForRelay is set.
    if ((!IsRelayActive() || ini.HTTPReqForRelay) && ini.bHTTPOn && LiveWorkers(TNPWorker::Http) < kMaxWorkers) {
        // The addresses are made here, on the main thread, from copies: the worker only sends.
        TPlaylistEntry entry = ACurrent;
        const QString art = png ? QString::fromLatin1(png->toBase64()) : QString();
        std::vector<THttpTarget> targets;
        for (int i = 0; i < ini.HTTPReq->Count(); ++i) {
            const THTTPRequest *r = ini.HTTPReq->Items(i);
            if (!r->Enabled || !r->NotifyPlayback || isEmailAddress(r->URL))
                continue;
            TPlaylistEntry e = entry;
            // Only for the directory host, a track with a title but no artist has its title split
            // into artist and title before the macros are expanded.
            if (r->URL.contains(kDirectoryHost, Qt::CaseInsensitive) && e.Artist.isEmpty() && !e.Title.isEmpty()) {
                QString a, t;
                SplitArtistTitle(e.Title, a, t);
                e.Artist = a;
                e.Title = t;
            }
            // Macros are encoded as UTF-8 only when HttpEncoding is 0; weather macros are expanded
            // too.
            QString url = ExpandTitleMacros(r->URL, e,
                                            orvanta::tmfURLEncode | orvanta::tmfWeather | (r->HttpEncoding == 0 ? orvanta::tmfUTF8 : 0));
            // These replacements are case-sensitive and run after the macro expansion;
            // %requestedmsg is always removed.
            url.replace(QLatin1String("%casttitle"), URLEncode(castTitle.toUtf8()));
            url.replace(QLatin1String("%xmldata"), URLEncode(xml.toUtf8()));
            url.replace(QLatin1String("%requestedmsg"), QString());
            url.replace(QLatin1String("%artwork"), URLEncode(art.toUtf8()));
            // Numbers are positions in the configured list, skipped entries included, so error
            // messages match the settings.
            targets.push_back({i + 1, url, r->RequestType});
        }
        // A new serial is taken and stored before the worker starts, which marks every earlier
        // batch as superseded.
        const quint64 id = ++gHttpSerial;
        gLastHttp.store(id);
        startWorker(TNPWorker::Http, [id, targets = std::move(targets), agent = ini.HTTPRequestUserAgent] {
            runHttpSender(id, targets, agent);
        });
    }
}

std::optional<QByteArray> TNowPlayingExport::ExportArtwork()
{
    // Off means no file is written or removed and callers get nullopt.
    if (!PlayerIni || !PlayerIni->ArtworkExport)
        return std::nullopt;
    std::optional<QByteArray> png;
    if (FExportArtwork) {
        TExportPictureResizer resizer;
        {
            std::lock_guard<std::mutex> g(gOptionsLock);
            resizer = gResizer;
        }
        // Without a resizer, only data that starts with the PNG signature is exported; any other
        // format gives nullopt, so the artwork file is removed.
        if (resizer)
            png = resizer(*FExportArtwork, PlayerIni->ArtworkSize);
        else if (FExportArtwork->startsWith("\x89PNG\r\n\x1A\n"))
            png = FExportArtwork; // no scaler installed: a PNG goes as it is
    }
    const QString fn = GetArtworkExportFileName();
    // The file is written when a PNG exists and deleted otherwise, so an old picture does not stay
    // behind for a track without one. At the cap the file is left untouched, but the PNG is still
    // returned for FTP and HTTP.
    if (!fn.isEmpty() && LiveWorkers(TNPWorker::Artwork) < kMaxWorkers) {
        startWorker(TNPWorker::Artwork, [fn, png] {
            if (png)
                (void)orvanta::WriteFileAtomic(fn, *png);
            else
                QFile::remove(fn);
        });
    }
    return png;
}

void TNowPlayingExport::SetExportArtwork(const QByteArray *APicture)
{
    // Stores a copy, so the caller's buffer need not outlive the call; a null pointer clears the
    // picture.
    FExportArtwork = APicture ? std::optional<QByteArray>(*APicture) : std::nullopt;
}

void TNowPlayingExport::SetCurrentArtwork(const QByteArray *APicture)
{
    FCurrentArtwork = APicture ? std::optional<QByteArray>(*APicture) : std::nullopt;
}
