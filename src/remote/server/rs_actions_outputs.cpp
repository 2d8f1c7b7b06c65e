#include "remote/server/rs_actions.h"
#include "remote/server/rs_dispatch.h"

#include "audio/playback/eventlog_hook.h"
#include "broadcast/outputs/bo_encoders.h"
#include "broadcast/outputs/bo_titles.h"
#include "broadcast/services/broadcast_services.h"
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

std::mutex gDeleterLock;
std::function<void(const QString &)> gStatsDeleter;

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
    const int v = A.value(QLatin1String(AName)).toString().toInt(&ok, 10);
    if (ok)
        AField = v;
}

bool readFlag(const QXmlStreamAttributes &A, const char *AName)
{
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
    int target = P.Int(QStringLiteral("id"), -1);
    const int limit = P.Int(QStringLiteral("limit"), -1);
    bool changed = false;
    QString error;
    QXmlStreamReader xml(P.Value(QStringLiteral("data")));
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("Encoder"))
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        BroadcastLocker lock;
        TBroadcastOutputs *o = outputs();
        // A limit of N admits N outputs.
        if (target == -1 && limit != -1 && o->Count() >= limit)
            return TRemoteReply::Text(QStringLiteral("Limit reached"));
        if (target < 0 || target >= o->Count()) {
            o->Add();
            target = o->Count() - 1;
        }
        TBroadcastOutput *e = o->Items(target);
        TBroadcastOutput n;
        n.iFormat = e->iFormat;
        n.iBitrate = e->iBitrate;
        n.iEncoding = e->iEncoding;
        n.iSampleRate = e->iSampleRate;
        n.iChannels = e->iChannels;
        readNumber(a, "Format", n.iFormat);
        readNumber(a, "Bitrate", n.iBitrate);
        readNumber(a, "Encoding", n.iEncoding);
        readNumber(a, "SampleRate", n.iSampleRate);
        readNumber(a, "Channels", n.iChannels);
        n.sServer = a.value(QLatin1String("Server")).toString();
        n.sPassword = readPassword(a, "Password", e->sPassword);
        n.sAdminPassword = readPassword(a, "StatPassword", e->sAdminPassword);
        n.sDisplayName = a.value(QLatin1String("DisplayName")).toString();
        n.bPublic = readFlag(a, "Public");
        n.bEnabled = readFlag(a, "Enabled");
        n.bUseRelay = readFlag(a, "UseStatsRelay");
        changed = n.iFormat != e->iFormat || n.iBitrate != e->iBitrate || n.iSampleRate != e->iSampleRate ||
                  n.iChannels != e->iChannels || n.bPublic != e->bPublic || n.sServer != e->sServer ||
                  n.sPassword != e->sPassword || n.bEnabled != e->bEnabled;
        e->iFormat = n.iFormat;
        e->iBitrate = n.iBitrate;
        e->iEncoding = n.iEncoding;
        e->iSampleRate = n.iSampleRate;
        e->iChannels = n.iChannels;
        e->sServer = n.sServer;
        e->sPassword = n.sPassword;
        e->sAdminPassword = n.sAdminPassword;
        e->sDisplayName = n.sDisplayName;
        e->bPublic = n.bPublic;
        e->bEnabled = n.bEnabled;
        e->bUseRelay = n.bUseRelay;
    }
    if (xml.hasError())
        error = xml.errorString();
    const bool saved = RunInMainThread([&] {
        if (!error.isEmpty())
            WriteLog(QStringLiteral("setencoder: ") + error, rtError);
        if (changed && target >= 0)
            StartEncoder(target);
        BroadcastLocker lock;
        return PlayerIni->Save();
    });
    if (!error.isEmpty())
        return TRemoteReply::Text(kE102);
    if (!saved)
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

void RegisterStandardRemoteActions()
{
    orvanta::remote::RegisterPlaylistRemoteActions();
    orvanta::remote::RegisterOutputRemoteActions();
}
