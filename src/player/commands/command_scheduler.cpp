#include "player/commands/command_parts.h"

#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "services/remote/uac.h"
#include "services/scheduler/scheduler_services.h"

// The commands whose work the scheduler does.
void TCommandExecutor::RunScheduler(TCmd &X)
{
    ISchedulerServices *s = orvanta::SchedulerServices();
    const int code = X.Res.Code;
    if (code == 34) {
        // The source is a setting of ours; the decoder restarts on it when the scheduler runs one.
        if (!PlayerIni) {
            X.Unavailable();
            return;
        }
        const QString arg = X.CMinus(14);
        if (arg == QLatin1String("1"))
            PlayerIni->DTMFSource = 0;
        else if (arg == QLatin1String("2") || arg == QLatin1String("3"))
            PlayerIni->DTMFSource = arg.toInt();
        else {
            PlayerIni->DTMFSource = 1;
            PlayerIni->DTMFUrl = arg;
        }
        if (s) {
            s->StopDtmfChecker();
            s->UpdateDtmfChecker();
        }
        return;
    }
    if (!s) {
        X.Unavailable();
        return;
    }
    switch (code) {
    case 13:
        X.Res.StrRes = s->GetRandomFileFromFolder(X.C, X.Idx);
        break;
    case 20: {
        const QString arg = X.LMinus(10).trimmed();
        if (arg == QLatin1String("on")) {
            s->SetSchedulerOn(sosOn);
            s->SetManual(false);
        } else if (arg == QLatin1String("off")) {
            s->SetSchedulerOn(sosSuspended);
        } else {
            X.Res.ErrMsg = QStringLiteral("scheduler: invalid parameter");
        }
        break;
    }
    case 21:
        // A program start asked for from outside the operator's hands needs an administrator as well.
        if (!IsOperatorOrigin(X.Origin) && !UACHasPerm(ucAdmin, false))
            X.Res.ErrMsg = QStringLiteral("run: refused, starting a program from outside needs the administrator right");
        else
            s->ProcessRunCommand(X.C);
        break;
    case 30:
        X.Res.StrRes = s->ProcessGetfileCommand(X.C);
        if (X.Res.StrRes.isEmpty())
            X.Res.ErrMsg = QStringLiteral("getfile failed: Folder is empty");
        break;
    case 31:
        s->ProcessWeatherCommand(X.L);
        break;
    case 32:
        s->ProcessSeriesCommand(X.C);
        break;
    case 33:
        s->ProcessSendCommand(X.L);
        break;
    case 36:
    case 37: {
        QString names = X.LMinus(code == 36 ? 12 : 13);
        s->ExtractGroupColor(names);
        s->EnableEventsByGroup(names, code == 36);
        break;
    }
    case 40:
        s->ProcessAutoIntroCommand(X.L);
        break;
    case 43:
        s->ProcessEqPresetCommand(X.L);
        break;
    case 47:
    case 48:
        s->EnableEventsByName(X.LMinus(code == 47 ? 12 : 13), code == 47);
        break;
    default:
        break;
    }
}
