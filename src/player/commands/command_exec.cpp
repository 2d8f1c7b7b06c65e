/*
 * Carries out one parsed command on the main thread and reports the outcome. Exec wraps the
 * command in a TCmd whose Res travels through every step. It checks CommandAllowed, and Run hands
 * the command to one of the unit methods grouped by kind. Those methods write StrRes or ErrMsg
 * into Res. The main window then gets the command and its error through AfterExecCmd. Also holds
 * the small argument helpers shared by the executor's units.
 */
#include "player/commands/command_parts.h"

#include "audio/playback/eventlog_hook.h"
#include "core/items/ov_commands.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_system.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/mz_utils_process.h"
#include "player/backup/settings_backup.h"
#include "player/core/player_globals.h"
#include "player/download/thrd_download.h"
#include "player/generator/thrd_createplaylist.h"

#include <stdexcept>

namespace orvanta::cmd {

// Skips only leading spaces, then rejects any character other than a digit or a sign before
// parsing. For example, " 12" gives 12, while "12 " and "1.5" give ADefault.
int StrToIntDef(const QString &AText, int ADefault)
{
    int i = 0;
    while (i < AText.size() && AText.at(i) == u' ')
        ++i;
    bool ok = false;
    const QStringView rest = QStringView(AText).mid(i);
    // toInt also accepts trailing blanks: the command language does not.
    for (const QChar ch : rest)
        if (!ch.isDigit() && ch != u'-' && ch != u'+')
            return ADefault;
    // An empty remainder, or signs in the wrong place such as "1-2", make toInt fail, which also
    // gives ADefault.
    const int v = rest.toInt(&ok, 10);
    return ok ? v : ADefault;
}

QString ChangeFileExt(const QString &AFileName, const QString &AExt)
{
    // lastIndexOf gives -1 when a separator is missing, so sep is -1 for a bare file name.
    const int sep = int(std::max(AFileName.lastIndexOf(u'/'), AFileName.lastIndexOf(u'\\')));
    const int dot = int(AFileName.lastIndexOf(u'.'));
    // A dot counts only after the last separator: "a.b/c" has sep 3 and dot 1, so ".zip" is
    // appended, giving "a.b/c.zip". "x.txt" becomes "x.zip".
    return (dot > sep ? AFileName.left(dot) : AFileName) + AExt;
}

void Report(const QString &AText)
{
    // When ReportPlaybackText throws std::runtime_error, the text goes to the log as an error line
    // instead.
    try {
        ReportPlaybackText(AText);
    } catch (const std::runtime_error &) {
        WriteLog(AText, rtError);
    }
}

} // namespace orvanta::cmd

void TCommandExecutor::TCmd::Unavailable()
{
    Res.ErrMsg = Keyword() + QStringLiteral(": not available");
}

void TCommandExecutor::TCmd::NoPlayer()
{
    Res.ErrMsg = Keyword() + QStringLiteral(": the player is not running");
}

// PowerOff and RunProgram get working defaults here. The three unit hooks get theirs in the body,
// and a caller may replace any of them.
TCommandExecutor::TCommandExecutor()
    : PowerOff([](bool AReboot, QString *AError) {
          return AReboot ? RebootComputer(AError) : PowerOffComputer(AError);
      }),
      RunProgram([](const QString &AProgram, const QStringList &AArgs) { return StartProgram(AProgram, AArgs); })
{
    StartPlaylistGenerator = [](const TPlaylistGeneratorJob &AJob) { TCreatePlaylistThrd::Start(AJob); };
    CreateSettingsBackup = [](const QString &AFileName, QString &AError) {
        // A failed backup leaves its reason in AError and returns r.Ok as false.
        const orvanta::TBackupResult r = orvanta::SettingsBackupCreate(AFileName, true);
        AError = r.Error;
        return r.Ok;
    };
    StartDownload = [](const QString &ACmd) { TDownloadThrd::Start(ACmd); };
}

TScheduleCmdRes TCommandExecutor::Exec(const TCommand &ACmd)
{
    // The TCmd constructor sets Res.Code to the command's kind, so even a refused command reports
    // which kind it was.
    TCmd x(ACmd);
    // A refused command never runs; its ErrMsg is whatever CommandRefusal returns.
    if (!CommandAllowed(x))
        x.Res.ErrMsg = CommandRefusal(x);
    else
        Run(x);
    // The main window hears about every command, refused or not, together with its error text.
    if (PlayerForm)
        PlayerForm->AfterExecCmd(x, x.Res.ErrMsg);
    return x.Res;
}

// Groups the kinds by the unit that carries them out. A kind missing from every case leaves Res
// untouched.
void TCommandExecutor::Run(TCmd &X)
{
    switch (X.Kind) {
    case ckStop: case ckNext: case ckPlay: case ckLoad: case ckClearPlaylist: case ckFadeOut: case ckPause:
    case ckStopOverlays: case ckEnableVo: case ckDisableVo: case ckRelayStart: case ckRelayStop:
    case ckResetPlayedState: case ckPrev:
        RunPlayback(X);
        break;
    case ckOptionSwitch:
        RunOptionSwitch(X);
        break;
    case ckConnect: case ckDisconnect: case ckStreamArchive: case ckSetEncoderSource: case ckSilenceDetector:
    case ckPlayRequestedSong:
        RunBroadcast(X);
        break;
    case ckGetRandomPlaylist: case ckScheduler: case ckRun: case ckGetFile: case ckWeather: case ckSeries:
    case ckSend: case ckSetDtmfSource: case ckEnableGroup: case ckDisableGroup: case ckAutoIntro: case ckEqPreset:
    case ckEnableEvent: case ckDisableEvent:
        RunScheduler(X);
        break;
    case ckPowerOff: case ckReboot: case ckGenerate: case ckMakeLibrary: case ckAdsUpdate: case ckCreateBackup:
    case ckDownload: case ckAdsRemote:
        RunSystem(X);
        break;
    case ckNone: // no command
    case ckProfile: case ckSetVol: case ckPlaylist: // the main window's, told through AfterExecCmd
        break;
    }
}
