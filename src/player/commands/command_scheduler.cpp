/*
 * Carries out the commands whose work the scheduler services do. The DTMF source command needs
 * only the player settings, so it runs before the services are checked. Every other command
 * requires the services and reports unavailable without them. Results that the caller reads back,
 * such as a file name, go into StrRes.
 */
#include "player/commands/command_parts.h"

#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "services/remote/uac.h"
#include "services/scheduler/scheduler_services.h"

// The commands whose work the scheduler does.
void TCommandExecutor::RunScheduler(TCmd &X)
{
    // May be null when the scheduler is not installed; only the DTMF branch tolerates that.
    ISchedulerServices *s = orvanta::SchedulerServices();
    const TCommandKind code = X.Kind;
    // Stores the source choice; running decoder checks restart only when the services exist.
    if (code == ckSetDtmfSource) {
        // The source is a setting of ours; the decoder restarts on it when the scheduler runs one.
        if (!PlayerIni) {
            X.Unavailable();
            return;
        }
        const QString arg = X.Args();
        // Argument "1" is stored as 0, and "2" or "3" as that number.
        if (arg == QLatin1String("1"))
            PlayerIni->DTMFSource = 0;
        else if (arg == QLatin1String("2") || arg == QLatin1String("3"))
            PlayerIni->DTMFSource = arg.toInt();
        else {
            // Any other argument, empty included, is stored as source 1 with the argument as its
            // address.
            PlayerIni->DTMFSource = 1;
            PlayerIni->DTMFUrl = arg;
        }
        // Stops the DTMF checker before the update, so that UpdateDtmfChecker starts from the new
        // settings.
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
    case ckGetRandomPlaylist:
        // Receives the whole line with its case and the originating event; the chosen file becomes
        // the command's string result.
        X.Res.StrRes = s->GetRandomFileFromFolder(X.Text, X.EventIdx);
        break;
    case ckScheduler: {
        // Compared lower-cased and trimmed, so "Scheduler ON " turns it on.
        const QString arg = X.LowerArgs().trimmed();
        // Turning on also leaves manual mode; turning off suspends the scheduler and leaves manual
        // mode as it was.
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
    // The operator's own lines start programs directly; others need UACHasPerm(ucAdmin, false) to
    // succeed.
    case ckRun:
        // A program start asked for from outside the operator's hands needs an administrator as well.
        if (!IsOperatorOrigin(X.Origin) && !UACHasPerm(ucAdmin, false))
            X.Res.ErrMsg = QStringLiteral("run: refused, starting a program from outside needs the administrator right");
        else
            s->ProcessRunCommand(X.Text);
        break;
    case ckGetFile:
        X.Res.StrRes = s->ProcessGetfileCommand(X.Text);
        // An empty answer from the services is reported as an empty folder.
        if (X.Res.StrRes.isEmpty())
            X.Res.ErrMsg = QStringLiteral("getfile failed: Folder is empty");
        break;
    case ckWeather:
        s->ProcessWeatherCommand(X.Lower);
        break;
    case ckSeries:
        s->ProcessSeriesCommand(X.Text);
        break;
    case ckSend:
        s->ProcessSendCommand(X.Lower);
        break;
    case ckEnableGroup:
    case ckDisableGroup: {
        // names is passed by reference to ExtractGroupColor, and the same string then serves as
        // the group list.
        QString names = X.LowerArgs();
        s->ExtractGroupColor(names);
        s->EnableEventsByGroup(names, code == ckEnableGroup);
        break;
    }
    case ckAutoIntro:
        s->ProcessAutoIntroCommand(X.Lower);
        break;
    case ckEqPreset:
        s->ProcessEqPresetCommand(X.Lower);
        break;
    case ckEnableEvent:
    case ckDisableEvent:
        // Some commands pass the lower-cased line and others the original text, matching what each
        // service call is given here.
        s->EnableEventsByName(X.LowerArgs(), code == ckEnableEvent);
        break;
    default:
        break;
    }
}
