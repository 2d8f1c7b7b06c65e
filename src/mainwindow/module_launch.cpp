#include "mainwindow/module_launch.h"

#include "core/settings/separate_programs.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/mz_utils_process.h"
#include "core/util/mz_utils_thread.h"
#include "core/util/mz_wndmsg.h"
#include "services/mainwindow/sibling_msgs.h"
#include "services/mainwindow/sibling_records.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>

#include <thread>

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
        break;
    }
    return {QStringLiteral("Log Lens"), QStringLiteral("LogLens"), false, ucAdmin};
}

QStringList ModuleCommand(TModule AModule, const QString &AProgramFolder, const QString &AWindowName,
                          const QString &AProfile)
{
    QStringList cmd{AProgramFolder + ModuleInfo(AModule).Program};
    switch (AModule) {
    case TModule::Ads:
        cmd << QStringLiteral("-player=") + AWindowName;
        break;
    case TModule::TuneVault:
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
    if (info.NeedsRight && !UACHasPerm(info.Right, true))
        return {};
    QStringList cmd = ModuleCommand(AModule, AProgramFolder, AWindowName, AProfile);
    const QString program = cmd.takeFirst();
    const QFileInfo fi(program);
    if (!fi.isFile() || !fi.isExecutable()) {
        const QString text = MissingProgramHint(info.Caption);
        ShowErrorBox(text);
        return text;
    }
    StartProgramThrd(program, cmd);
    return {};
}

QStringList CueBenchCommand(const QString &AFileName, const QString &AProgramFolder, const QString &AWindowName,
                            const QString &AProfile)
{
    // Without a window the tool is told 0, as it expects for "nobody to notify".
    return {AProgramFolder + QStringLiteral("CueBench"), AFileName, QStringLiteral("--profile=") + AProfile,
            QStringLiteral("--handle=") + (AWindowName.isEmpty() ? QStringLiteral("0") : AWindowName)};
}

void LaunchCueBench(const QString &AFileName, const QString &AProgramFolder, const QString &AWindowName,
                    const QString &AProfile, QObject *AWindow)
{
    QStringList cmd = CueBenchCommand(AFileName, AProgramFolder, AWindowName, AProfile);
    const QString program = cmd.takeFirst();
    QPointer<QObject> window(AWindow);
    std::thread([program, cmd, AFileName, AWindowName, window] {
        SetCurrentThreadName(QStringLiteral("CBLaunch"));
        std::unique_ptr<TProcessHandle> process;
        int osError = 0;
        const QString error = StartProgram(program, cmd, &process, &osError);
        if (!error.isEmpty() || !process) {
            MyMessageBox(QStringLiteral("Unable to start CueBench. Error code: %1").arg(osError),
                         QStringLiteral("Error"), MB_OK | MB_ICONERROR);
            return;
        }
        if (!process->Wait(-1) || process->ExitCode() != 1 || AWindowName.isEmpty())
            return;
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [AFileName, window] {
                if (!window)
                    return;
                AddCueBenchEditedFile(AFileName);
                PostWndMessage(window, WM_CUEBENCH_DONE);
            },
            Qt::QueuedConnection);
    }).detach();
}

} // namespace orvanta
