/*
 * Describes each sibling module, builds its command line and launches it. LaunchModule runs
 * ModuleInfo, the right check and ModuleCommand, then checks the executable and starts it without
 * waiting. The first element of the command list is split off as the program, and the rest become
 * its arguments.
 */
#include "mainwindow/module_launch.h"

#include "core/settings/separate_programs.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/mz_utils_process.h"

#include <QFileInfo>

namespace orvanta {

TModuleInfo ModuleInfo(TModule AModule)
{
    switch (AModule) {
    case TModule::Ads:
        return {QStringLiteral("Spot Planner"), QStringLiteral("SpotPlanner"), true, ucAds};
    case TModule::TuneVault:
        return {QStringLiteral("Tune Vault"), QStringLiteral("TuneVault"), true, ucLibrary};
    case TModule::ListWeaver:
        return {QStringLiteral("List Weaver"), QStringLiteral("ListWeaverPro"), true, ucLWeave};
    case TModule::LogLens:
        // LogLens takes the return after the switch, which also serves any value outside the
        // enumeration; it needs no right.
        break;
    }
    return {QStringLiteral("Log Lens"), QStringLiteral("LogLens"), false, ucAdmin};
}

QStringList ModuleCommand(TModule AModule, const QString &AProgramFolder, const QString &AWindowName,
                          const QString &AProfile)
{
    // The program folder must end with a slash, because the file name is appended directly.
    QStringList cmd{AProgramFolder + ModuleInfo(AModule).Program};
    switch (AModule) {
    case TModule::Ads:
        cmd << QStringLiteral("-player=") + AWindowName;
        break;
    case TModule::TuneVault:
        // Each module takes its own argument name for the window socket; only the library manager
        // and the report viewer also get the profile.
        cmd << QStringLiteral("-playerwnd=") + AWindowName << QStringLiteral("-profile=") + AProfile;
        break;
    case TModule::ListWeaver:
        cmd << QStringLiteral("-plwnd=") + AWindowName;
        break;
    case TModule::LogLens:
        cmd << QStringLiteral("-profile=") + AProfile << QStringLiteral("--handle=") + AWindowName;
        break;
    }
    return cmd;
}

QString LaunchModule(TModule AModule, const QString &AProgramFolder, const QString &AWindowName,
                     const QString &AProfile)
{
    const TModuleInfo info = ModuleInfo(AModule);
    // A refused right returns empty, so a caller cannot tell refusal from a successful start by
    // the result.
    if (info.NeedsRight && !UACHasPerm(info.Right, true))
        return {};
    QStringList cmd = ModuleCommand(AModule, AProgramFolder, AWindowName, AProfile);
    const QString program = cmd.takeFirst();
    const QFileInfo fi(program);
    // A path that is absent, is not a plain file or is not executable shows the error box and
    // returns the same text.
    if (!fi.isFile() || !fi.isExecutable()) {
        const QString text = MissingProgramHint(info.Caption);
        ShowErrorBox(text);
        return text;
    }
    StartProgramThrd(program, cmd);
    return {};
}

} // namespace orvanta
