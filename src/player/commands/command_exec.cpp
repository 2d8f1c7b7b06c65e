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
    const int v = rest.toInt(&ok, 10);
    return ok ? v : ADefault;
}

QString ChangeFileExt(const QString &AFileName, const QString &AExt)
{
    const int sep = int(std::max(AFileName.lastIndexOf(u'/'), AFileName.lastIndexOf(u'\\')));
    const int dot = int(AFileName.lastIndexOf(u'.'));
    return (dot > sep ? AFileName.left(dot) : AFileName) + AExt;
}

void Report(const QString &AText)
{
    try {
        ReportPlaybackText(AText);
    } catch (const std::runtime_error &) {
        WriteLog(AText, rtError);
    }
}

} // namespace orvanta::cmd

QString TCommandExecutor::TCmd::Keyword() const
{
    return L.section(u' ', 0, 0);
}

void TCommandExecutor::TCmd::Unavailable()
{
    Res.ErrMsg = Keyword() + QStringLiteral(": not available");
}

void TCommandExecutor::TCmd::NoPlayer()
{
    Res.ErrMsg = Keyword() + QStringLiteral(": the player is not running");
}

TCommandExecutor::TCommandExecutor()
    : PowerOff([](bool AReboot, QString *AError) {
          return AReboot ? RebootComputer(AError) : PowerOffComputer(AError);
      }),
      RunProgram([](const QString &AProgram, const QStringList &AArgs) { return StartProgram(AProgram, AArgs); })
{
    StartPlaylistGenerator = [](const TPlaylistGeneratorJob &AJob) { TCreatePlaylistThrd::Start(AJob); };
    CreateSettingsBackup = [](const QString &AFileName, QString &AError) {
        const orvanta::TBackupResult r = orvanta::SettingsBackupCreate(AFileName, true);
        AError = r.Error;
        return r.Ok;
    };
    StartDownload = [](const QString &ACmd) { TDownloadThrd::Start(ACmd); };
}

TScheduleCmdRes TCommandExecutor::ExecCmd(const QString &ACmd, int AEventIdx, TCommandOrigin AOrigin)
{
    TCmd x;
    x.C = ACmd;
    StripQuotes(x.C);
    x.L = x.C.toLower();
    x.Idx = AEventIdx;
    x.Origin = AOrigin;
    x.Res.Code = ParseCommandKind(ACmd);
    if (!CommandAllowedFrom(ACmd, AOrigin))
        x.Res.ErrMsg = CommandRefusal(x.C, AOrigin);
    else
        Run(x);
    if (PlayerForm)
        PlayerForm->AfterExecCmd(x.C, x.Res.Code, x.Res.ErrMsg);
    return x.Res;
}

void TCommandExecutor::Run(TCmd &X)
{
    switch (X.Res.Code) {
    case 1: case 2: case 6: case 8: case 12: case 14: case 17: case 35: case 38: case 39: case 41: case 42:
    case 45: case 49:
        RunPlayback(X);
        break;
    case 7:
        RunOptionSwitch(X);
        break;
    case 18: case 19: case 22: case 27: case 28: case 29:
        RunBroadcast(X);
        break;
    case 13: case 20: case 21: case 30: case 31: case 32: case 33: case 34: case 36: case 37: case 40: case 43:
    case 47: case 48:
        RunScheduler(X);
        break;
    case 9: case 10: case 16: case 23: case 24: case 25: case 26: case 46:
        RunSystem(X);
        break;
    default: // 0 (no command) and the main window's 4, 5 and 44
        break;
    }
}
