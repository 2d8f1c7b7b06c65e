#include "app/ui/program_main.h"

#include "app/bugreport/bugreport_file.h"
#include "app/events/main_wndproc.h"
#include "app/events/term_signals.h"
#include "app/startup/display_check.h"
#include "app/startup/ov_init.h"
#include "app/startup/startup_devices.h"
#include "app/startup/tag_edit_init.h"
#include "app/ui/broadcast_install.h"
#include "app/ui/orvanta_application.h"
#include "app/ui/window_program_install.h"
#include "audio/device/audio_startup.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/ui/com_settings_ui.h"
#include "core/ui/mz_msgbox_ui.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/startup_log.h"
#include "player/core/dm_player.h"
#include "player/tracklist_unit.h"
#include "player/ui/backup/fr_backup_progress.h"
#include "services/mainwindow/main_window_factory.h"
#include "settingsui/ui/settings_sub_dialogs.h"
#include "settingsui/ui/settings_child_dialogs.h"

#include <QFile>
#include <QTextStream>
#include <QTimer>

#include <malloc.h>

#include <memory>

namespace {

// What the allocator can tell at the end of a run with "checkleaks": the bytes still held.
void WriteLeakReport(const QString &AFileName)
{
    if (AFileName.isEmpty())
        return;
    const struct mallinfo2 mi = mallinfo2();
    QFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    QTextStream(&f) << "Memory still allocated at exit (the allocator's own count, not a list of leaks):\n"
                    << "in use: " << qulonglong(mi.uordblks) << " bytes in the heap, " << qulonglong(mi.hblkhd)
                    << " bytes in mapped blocks\n"
                    << "free in the heap: " << qulonglong(mi.fordblks) << " bytes\n";
}

} // namespace

int ProgramMain(int argc, char *argv[])
{
    const QString noDisplay = NoDisplayMessage(argc, argv);
    if (!noDisplay.isEmpty()) {
        QTextStream(stderr) << noDisplay << '\n';
        return 1;
    }
    orvanta::TOrvantaApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanta"));
    // No display name: Qt would append it to every window's caption, which already names the program.
    orvanta::TWidgetMessageBoxUi boxUi;
    orvanta::SetMessageBoxUi(&boxUi);
    // Notes the desktop's style before the profile's style replaces it.
    TSettingsChildDialogs childDialogs;
    // A new profile's window size and every scaled length follow the real screen.
    orvanta::InstallSettingsScreenMetrics();
    orvanta::InstallBackupProgressWindow();
    LangFileName = QStringLiteral("lang.ini");
    orvanta::InitSettingsUnit(QString(), &SetSoundLibUserAgent);
    // Every player, the scheduler, the views and the remote interface reach the one track list: it exists
    // before any of them and goes after them all.
    InitTrackListUnit();

    const QStringList args = QCoreApplication::arguments();
    if (!PrepareStartup(args)) {
        FinalizeTrackListUnit();
        orvanta::FinalizeSettingsUnit();
        orvanta::SetMessageBoxUi(nullptr);
        return 0;
    }
    // Second starts and the guard reach this instance from here on, before any window exists.
    orvanta::TMainWndProc wndProc;
    QString listenError;
    if (!wndProc.Listen(orvanta::InstanceKey(), &listenError))
        QTextStream(stderr) << "Orvanta: no window messages from other programs: " << listenError << '\n';
    // The local time's offset may change with daylight-saving time while the program runs for months.
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, &app, [] { orvanta::RefreshCrashReportClock(); });
    clock.start(600000);

    SelectStartupSoundDevices();
    int rc = 0;
    {
        TBroadcastInstall broadcast;
        std::unique_ptr<TdmPlayer> dm;
        try {
            dm = std::make_unique<TdmPlayer>();
        } catch (const std::exception &e) {
            ShowErrorBox(QString::fromLocal8Bit(e.what()));
            ReleaseInstanceLock();
            FinalizeTrackListUnit();
            orvanta::FinalizeSettingsUnit();
            orvanta::SetMessageBoxUi(nullptr);
            return 1;
        }
        TWindowProgramInstall windowProgram;
        const std::unique_ptr<orvanta::IMainWindow> window = orvanta::CreateMainWindow(&wndProc, args.mid(1));
        orvanta::IMainWindow *form = window.get();
        TSettingsSubDialogs settingsWindows([form](int ACategory, int AChild) { form->OpenSettingsWindow(ACategory, AChild); });
        // The system ending the program closes the window in order, and so saves everything. Open modal
        // windows would hold their callers (and the program) until the exit watchdog: they close first, and
        // the shutdown follows once their callers have gone on.
        const auto systemEnd = [form, &boxUi] {
            boxUi.CloseModalWindows();
            QTimer::singleShot(0, form->Widget(), [form] { form->SystemShutdown(); });
        };
        orvanta::TTermSignalWatcher termSignals([systemEnd](int) { systemEnd(); });
        QObject::connect(&app, &QGuiApplication::commitDataRequest, form->Widget(), systemEnd);
        InitTagEditing(2, true);
        broadcast.EngineReady();
        form->Widget()->show();
        rc = app.exec();
        broadcast.EngineEnding();
        dm.reset();
    }
    ReleaseInstanceLock();
    FinalizeTrackListUnit();
    WriteLeakReport(orvanta::LeakReportFileName());
    orvanta::FinalizeSettingsUnit();
    orvanta::SetMessageBoxUi(nullptr);
    return rc;
}
