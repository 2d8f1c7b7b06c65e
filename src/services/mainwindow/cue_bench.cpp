/*
 * Builds the CueBench command line and runs it from a detached thread that waits for it to end. If
 * the program cannot be started, an error box is shown from that thread. A completed edit (exit
 * code 1 with a window name) goes back to the main thread through a queued call on the application
 * object, which records the file and notifies the window if it still exists.
 */
#include "services/mainwindow/cue_bench.h"

#include "core/util/mz_utils_msgbox.h"
#include "core/util/mz_utils_process.h"
#include "core/util/mz_utils_thread.h"
#include "core/util/mz_notice.h"
#include "services/mainwindow/sibling_msgs.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <memory>
#include <thread>

namespace orvanta {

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
    // The program path is taken off the list so the rest are its arguments.
    const QString program = cmd.takeFirst();
    // The guarded pointer lets the later queued call see whether the window was destroyed in the
    // meantime.
    QPointer<QObject> window(AWindow);
    // Everything is captured by value because the detached thread outlives this call.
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
        // The wait has no time limit; a failed wait, any exit code other than 1, or no window name
        // ends the thread quietly.
        if (!process->Wait(-1) || process->ExitCode() != 1 || AWindowName.isEmpty())
            return;
        QCoreApplication *app = QCoreApplication::instance();
        // Without an application object there is no main-thread event loop to queue the result on.
        if (!app)
            return;
        // Queuing the call on the application object runs the list update and the notice in the
        // main thread's event loop.
        QMetaObject::invokeMethod(
            app,
            [AFileName, window] {
                // The window is checked here, on the main thread, because it may have closed while
                // the editor ran.
                if (!window)
                    return;
                AddCueBenchEditedFile(AFileName);
                PostNotice(window.data(), TCueBenchDone{});
            },
            Qt::QueuedConnection);
    }).detach();
}

} // namespace orvanta
