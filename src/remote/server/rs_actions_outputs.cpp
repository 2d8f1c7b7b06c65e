/*
 * Remote actions on the broadcast outputs held by the player settings: read one output, create or
 * update outputs from the XML in "data", delete one, and set the cast title. The output list is
 * accessed under BroadcastLocker, and setencoder, deleteencoder and setcasttitle do their work
 * through RunInMainThread. setencoder parses on the calling thread, applies the result on the main
 * thread, starts the encoder when relevant fields changed and saves the settings. The statistics
 * deleter is installed by one caller and read by another, so it is guarded by a mutex;
 * deleteencoder queues it after the output is removed.
 */
#include "remote/server/rs_actions.h"
#include "remote/server/rs_dispatch.h"

#include "audio/playback/eventlog_hook.h"
#include "broadcast/outputs/bo_encoders.h"
#include "broadcast/outputs/bo_titles.h"
#include "services/broadcast/broadcast_services.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_text.h"
#include "core/util/mz_utils_thread.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/player_globals.h"

#include <QXmlStreamReader>

#include <mutex>

namespace orvanta::remote {

namespace {

// Guards gStatsDeleter. Readers copy the callback under the lock and call it after releasing it.
std::mutex gDeleterLock;
std::function<void(const QString &)> gStatsDeleter;

// Throws instead of returning nullptr, so callers never dereference missing settings.
TBroadcastOutputs *outputs()
{
    if (!PlayerIni)
        throw std::runtime_error("No player settings");
    return PlayerIni->BOutputs;
}

TRemoteReply getEncoder(const TRemoteParams &P)
{
    const int id = P.Int(QStringLiteral("id"), -1);
    TXmlLines x;
    BroadcastLocker lock;
    TBroadcastOutputs *o = outputs();
    x << kXmlDeclaration;
    // A missing id reads as -1 and, like any out-of-range id, produces no Encoder element.
    if (id >= 0 && id < o->Count()) {
        const TBroadcastOutput *e = o->Items(id);
        // Passwords never leave the program: the placeholder stands for them.
        const QString pass = e->sPassword.isEmpty() ? QString() : kPasswordPlaceholder;
        const QString stat = e->sAdminPassword.isEmpty() ? QString() : kPasswordPlaceholder;
        x << QStringLiteral("<Encoder Server=\"%1\" Password=\"%2\" Public=\"%3\" Format=\"%4\" Bitrate=\"%5\" "
                            "Encoding=\"%6\" SampleRate=\"%7\" Channels=\"%8\" StatPassword=\"%9\" ")
                     .arg(EscapeXml(e->sServer), pass, BoolToText(e->bPublic), QString::number(e->iFormat),
                          QString::number(e->iBitrate), QString::number(e->iEncoding),
                          QString::number(e->iSampleRate), QString::number(e->iChannels), stat) +
                 QStringLiteral("DisplayName=\"%1\" Enabled=\"%2\" UseStatsRelay=\"%3\"></Encoder>")
                     .arg(EscapeXml(e->sDisplayName), BoolToText(e->bEnabled), BoolToText(e->bUseRelay));
    } else {
        x.Clear();
    }
    return x.Reply();
}

void readNumber(const QXmlStreamAttributes &A, const char *AName, int &AField)
{
    bool ok = false;
    // Parsed as base 10. A missing or unparsable attribute leaves the field as it was.
    const int v = A.value(QLatin1String(AName)).toString().toInt(&ok, 10);
    if (ok)
        AField = v;
}

bool readFlag(const QXmlStreamAttributes &A, const char *AName)
{
    // A missing flag reads as false, so an Encoder element without Public or Enabled turns them
    // off.
    return A.value(QLatin1String(AName)).toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

// A missing password or the placeholder keeps the stored one.
QString readPassword(const QXmlStreamAttributes &A, const char *AName, const QString &AStored)
{
    if (!A.hasAttribute(QLatin1String(AName)))
        return AStored;
    const QString v = A.value(QLatin1String(AName)).toString();
    return v == kPasswordPlaceholder ? AStored : v;
}

TRemoteReply setEncoder(const TRemoteParams &P)
{
    // -1 appends a new output. After the first element, target names the output just written, so
    // later Encoder elements overwrite that same output.
    int target = P.Int(QStringLiteral("id"), -1);
    const int limit = P.Int(QStringLiteral("limit"), -1);
    // Parsed here; applied on the main thread, where the outputs (objects of the settings) live.
    QList<QXmlStreamAttributes> elements;
    QXmlStreamReader xml(P.Value(QStringLiteral("data")));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("Encoder"))
            elements << xml.attributes();
    }
    // Elements read before a parse error are still applied, but the reply becomes kE102.
    const QString error = xml.hasError() ? xml.errorString() : QString();
    enum { rsOk, rsLimit, rsNotSaved } result = rsOk;
    RunInMainThread([&] {
        bool changed = false;
        {
            BroadcastLocker lock;
            TBroadcastOutputs *o = outputs();
            for (const QXmlStreamAttributes &a : std::as_const(elements)) {
                // A limit of N admits N outputs.
                if (target == -1 && limit != -1 && o->Count() >= limit) {
                    result = rsLimit;
                    return;
                }
                if (target < 0 || target >= o->Count()) {
                    o->Add();
                    target = o->Count() - 1;
                }
                TBroadcastOutput *e = o->Items(target);
                // Starts from the stored numbers so that absent attributes keep them.
                int format = e->iFormat, bitrate = e->iBitrate, encoding = e->iEncoding;
                int rate = e->iSampleRate, channels = e->iChannels;
                readNumber(a, "Format", format);
                readNumber(a, "Bitrate", bitrate);
                readNumber(a, "Encoding", encoding);
                readNumber(a, "SampleRate", rate);
                readNumber(a, "Channels", channels);
                const QString server = a.value(QLatin1String("Server")).toString();
                const QString password = readPassword(a, "Password", e->sPassword);
                const bool isPublic = readFlag(a, "Public");
                const bool enabled = readFlag(a, "Enabled");
                // Changes to encoding, display name, stat password or relay do not count, and only
                // the last element decides the result.
                changed = format != e->iFormat || bitrate != e->iBitrate || rate != e->iSampleRate ||
                          channels != e->iChannels || isPublic != e->bPublic || server != e->sServer ||
                          password != e->sPassword || enabled != e->bEnabled;
                e->iFormat = format;
                e->iBitrate = bitrate;
                e->iEncoding = encoding;
                e->iSampleRate = rate;
                e->iChannels = channels;
                e->sServer = server;
                e->sPassword = password;
                e->sAdminPassword = readPassword(a, "StatPassword", e->sAdminPassword);
                e->sDisplayName = a.value(QLatin1String("DisplayName")).toString();
                e->bPublic = isPublic;
                e->bEnabled = enabled;
                e->bUseRelay = readFlag(a, "UseStatsRelay");
            }
        }
        if (!error.isEmpty())
            WriteLog(QStringLiteral("setencoder: ") + error, rtError);
        if (changed && target >= 0)
            StartEncoder(target);
        // Saved even when nothing changed or the XML was broken.
        BroadcastLocker lock;
        if (!PlayerIni->Save())
            result = rsNotSaved;
    });
    // When several outcomes apply, the limit is reported first, then a parse error, then a save
    // failure.
    if (result == rsLimit)
        return TRemoteReply::Text(QStringLiteral("Limit reached"));
    if (!error.isEmpty())
        return TRemoteReply::Text(kE102);
    if (result == rsNotSaved)
        return TRemoteReply::Text(QStringLiteral("Error: the settings could not be saved"));
    return TRemoteReply::Text(QStringLiteral("OK"));
}

TRemoteReply deleteEncoder(const TRemoteParams &P)
{
    const int id = P.Int(QStringLiteral("id"), -1);
    QString removedId;
    bool removed = false;
    RunInMainThread([&] {
        BroadcastLocker lock;
        TBroadcastOutputs *o = outputs();
        if (id >= 0 && id < o->Count()) {
            // Stopped first, and EncoderID is read before Delete because the item is gone
            // afterwards.
            StopEncoder(id);
            removedId = o->Items(id)->EncoderID;
            o->Delete(id);
            removed = true;
        }
    });
    if (removed)
        QueueInMainThread([removedId] {
            std::function<void(const QString &)> d;
            {
                std::lock_guard g(gDeleterLock);
                d = gStatsDeleter;
            }
            if (d)
                d(removedId);
        });
    return TRemoteReply::Text(QStringLiteral("OK"));
}

TRemoteReply setCastTitleAction(const TRemoteParams &P)
{
    const QString title = P.Value(QStringLiteral("title"));
    RunInMainThread([&] {
        LastCastTitle = title;
        SetCastTitle(title, nullptr);
        if (PlaybackControl && PlaybackControl->OnPlaybackEvent)
            PlaybackControl->OnPlaybackEvent(PlaybackControl, plnPlayingTitleUpdate);
        if (IBroadcastServices *b = BroadcastServices()) {
            // A bare entry carrying only the title is exported as now playing.
            TPlaylistEntry cur;
            cur.Title = title;
            b->ExportNowPlaying(cur, nullptr, nullptr);
        }
    });
    return TRemoteReply::Text(QStringLiteral("OK"));
}

} // namespace

void SetEncoderStatsDeleter(std::function<void(const QString &AEncoderID)> ADeleter)
{
    std::lock_guard g(gDeleterLock);
    gStatsDeleter = std::move(ADeleter);
}

void RegisterOutputRemoteActions()
{
    RegisterRemoteAction(QStringLiteral("getencoder"), getEncoder);
    RegisterRemoteAction(QStringLiteral("setencoder"), setEncoder);
    RegisterRemoteAction(QStringLiteral("deleteencoder"), deleteEncoder);
    RegisterRemoteAction(QStringLiteral("setcasttitle"), setCastTitleAction);
}

} // namespace orvanta::remote

// Calls all eight register functions, covering every action group declared in rs_actions.h.
void RegisterStandardRemoteActions()
{
    orvanta::remote::RegisterPlaylistRemoteActions();
    orvanta::remote::RegisterOutputRemoteActions();
    orvanta::remote::RegisterStatusRemoteActions();
    orvanta::remote::RegisterLibraryRemoteActions();
    orvanta::remote::RegisterTagRemoteActions();
    orvanta::remote::RegisterScheduleRemoteActions();
    orvanta::remote::RegisterNormalizeRemoteActions();
    orvanta::remote::RegisterCompressorRemoteActions();
}
