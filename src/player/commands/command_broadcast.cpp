/*
 * Runs the broadcasting commands: connecting and disconnecting encoder outputs, choosing the
 * encoder source, the stream archive, the silence detector and playing a requested song. Outputs
 * come from PlayerIni's BOutputs by index, while commands name them from 1. Encoder changes are
 * made while holding a BroadcastLocker. A command whose service or settings are not there answers
 * Unavailable.
 */
#include "player/commands/command_parts.h"

#include "audio/playback/eventlog_hook.h"
#include "services/broadcast/broadcast_services.h"
#include "services/broadcast/stream_archive.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/player_globals.h"
#include "services/remote/uac.h"

#include <QStringList>

#include <climits>

using orvanta::cmd::StrToIntDef;

namespace {

int outputCount()
{
    // Returns 0 without PlayerIni, so the loops below do nothing then; output() is called only
    // inside such loops.
    return PlayerIni ? PlayerIni->BOutputs->Count() : 0;
}

TBroadcastOutput *output(int AIdx)
{
    return PlayerIni->BOutputs->Items(AIdx);
}

// Whether a trimmed element of the comma-separated list names output AIdx (counted from 1).
bool listNames(const QStringList &AList, int AIdx)
{
    // Example: the list "1, 3" names outputs 0 and 2, since each element is trimmed first.
    const QString n = QString::number(AIdx + 1);
    for (const QString &e : AList)
        if (e.trimmed() == n)
            return true;
    return false;
}

} // namespace

void TCommandExecutor::RunBroadcast(TCmd &X)
{
    switch (X.Kind) {
    case ckConnect:
    case ckDisconnect:
        if (!PlayerIni || !orvanta::BroadcastServices()) {
            X.Unavailable();
            return;
        }
        if (X.Kind == ckConnect)
            ConnectEncoders(X.Lower);
        else
            DisconnectEncoders(X.Lower);
        break;
    case ckStreamArchive:
        StreamArchiveCmd(X);
        break;
    case ckSetEncoderSource:
        SetEncoderSource(X);
        break;
    case ckSilenceDetector:
        SilenceDetectorCmd(X);
        break;
    case ckPlayRequestedSong:
        // The argument is in minutes: "5" passes 300000 ms, and a non-number passes 0.
        X.Res.StrRes = TakeNextRequestedSong(qint64(StrToIntDef(X.LowerArgs(), 0)) * 60000);
        break;
    default:
        break;
    }
}

void TCommandExecutor::ConnectEncoders(const QString &L)
{
    // Skips "connect " in the lower-cased command: "connect 2,4" leaves "2,4", and a bare command
    // leaves an empty list.
    const QString list = L.mid(8);
    IBroadcastServices *b = orvanta::BroadcastServices();
    orvanta::BroadcastLocker lock;
    PlayerIni->bEnableBroadcast = true;
    const QStringList items = list.split(u',');
    for (int i = 0; i < outputCount(); ++i) {
        TBroadcastOutput *o = output(i);
        // Outputs that already have an encoder handle are running and are left alone.
        if (o->hEncoder != 0)
            continue;
        // With no list every idle output starts and its bEnabled stays as it is; a listed output
        // is also marked enabled.
        if (list.isEmpty()) {
            b->StartEncoder(i);
        } else if (listNames(items, i)) {
            o->bEnabled = true;
            b->StartEncoder(i);
        }
    }
}

void TCommandExecutor::DisconnectEncoders(const QString &L)
{
    // Skips "disconnect " the same way.
    const QString list = L.mid(11);
    IBroadcastServices *b = orvanta::BroadcastServices();
    // With a list only the named outputs stop and are disabled, and the global broadcast switch
    // stays as it was.
    if (!list.isEmpty()) {
        orvanta::BroadcastLocker lock;
        const QStringList items = list.split(u',');
        for (int i = 0; i < outputCount(); ++i) {
            if (listNames(items, i)) {
                b->StopEncoder(i);
                output(i)->bEnabled = false;
            }
        }
        return;
    }
    PlayerIni->bEnableBroadcast = false;
    WriteLog(QStringLiteral("Broadcasting turned off"), rtSystem);
    {
        orvanta::BroadcastLocker lock;
        for (int i = 0; i < outputCount(); ++i)
            b->StopEncoder(i);
    }
    // Set after every encoder was stopped and the lock released.
    StartOnConnectArmed = true;
}

void TCommandExecutor::SetEncoderSource(TCmd &X)
{
    const int n = StrToIntDef(X.Args(), -1);
    // Only 0 to 3 are taken. A non-number becomes -1 and is refused before the service is checked.
    if (n < 0 || n > 3) {
        // Told on the report line and to the caller: a remote request must not answer OK.
        X.Res.ErrMsg = QStringLiteral("setencodersource: invalid parameter");
        orvanta::cmd::Report(X.Res.ErrMsg);
        return;
    }
    IBroadcastServices *b = orvanta::BroadcastServices();
    if (!PlayerIni || !b) {
        X.Unavailable();
        return;
    }
    PlayerIni->BroadcastSource = n;
    b->ApplyBroadcastSource();
    orvanta::BroadcastLocker lock;
    // Every output's feed is reset after the new source is applied.
    for (int i = 0; i < outputCount(); ++i)
        b->ResetEncoderFeed(i);
}

void TCommandExecutor::StreamArchiveCmd(TCmd &X)
{
    QString a = X.Args();
    if (a.isEmpty())
        return;
    IStreamArchive *archive = orvanta::StreamArchive();
    if (!archive || !PlayerIni) {
        X.Unavailable();
        return;
    }
    if (a.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0 ||
        a.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0) {
        // Both words were matched case-insensitively, so a length of 2 means "on".
        const bool on = a.size() == 2;
        PlayerIni->StreamArchiveOn = on;
        archive->SetArchiveMode(on, true, false);
        return;
    }
    // "<seconds> <file>" or "<file>". The first word is cut off only when it is a number: a file name with
    // a blank keeps its first word.
    int duration = -1;
    // Examples: "90 show.mp3" archives show.mp3 for 90000 ms; "0 show.mp3" drops the 0 and passes
    // -1; "my show.mp3" keeps "my", since it is no number. A very long time is capped at INT_MAX
    // ms.
    const int blank = int(a.indexOf(u' '));
    if (blank >= 0) {
        bool ok = false;
        const qint64 secs = a.left(blank).trimmed().toLongLong(&ok);
        if (ok) {
            a = a.mid(blank + 1);
            if (secs > 0)
                duration = int(std::min<qint64>(secs * 1000, INT_MAX));
        }
    }
    archive->SetStreamArchiveParams(a.trimmed(), duration);
    // Any file form switches the archive on, also when it was off.
    archive->SetArchiveMode(true, true, false);
}

void TCommandExecutor::SilenceDetectorCmd(TCmd &X)
{
    if (!Profile) {
        X.Unavailable();
        return;
    }
    const QString a = X.LowerArgs();
    // An argument matching none of the three forms changes nothing and reports no error.
    if (a == QLatin1String("on") || a == QLatin1String("off")) {
        Profile->QOn = a == QLatin1String("on");
        UpdateSilenceDetector();
    } else if (a.startsWith(QLatin1String("timeout"))) {
        // Skips "timeout "; a missing or non-numeric value sets 1.
        Profile->QInterval = StrToIntDef(a.mid(8), 1);
    } else if (a.startsWith(QLatin1String("playlist"))) {
        // From the command as written: file names differ by case here.
        Profile->QList = X.Args().mid(9);
    }
}
