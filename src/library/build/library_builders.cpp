/*
 * Keeps the running library builders on the main thread and ends them. A command starts a
 * TBaseUpdateThrd and stores it under a fresh id in g_builders. The thread's finished signal is
 * queued back to the main thread, where builderEnded takes it out of the list, waits for it and
 * logs its completion. WaitForLibraryUpdates empties the list itself, so a later queued
 * builderEnded for those ids finds nothing and does nothing.
 */
#include "library/build/library_builders.h"

#include "library/build/builder_report.h"
#include "library/build/thrd_baseupdate.h"

#include "audio/playback/eventlog_hook.h"
#include "core/util/mz_utils_thread.h"
#include "core/util/shutdown_flag.h"

#include <QCoreApplication>

#include <memory>
#include <vector>

namespace {

struct TRunningBuilder
{
    int Id;
    std::unique_ptr<TBaseUpdateThrd> Thread;
};

// Main thread only.
std::vector<TRunningBuilder> g_builders;
int g_nextId = 0;

// Writes the kept-reason line, when there is one, before the completion line.
void writeCompletion(const TBaseUpdateThrd &AThread)
{
    if (!AThread.KeptReason().isEmpty())
        WriteLog(QStringLiteral("makelibrary \"%1\": no track was taken out of the library: %2.")
                     .arg(AThread.LibraryName(), AThread.KeptReason()),
                 rtSystem);
    WriteLog(QStringLiteral("makelibrary \"%1\" complete.").arg(AThread.LibraryName()), rtSystem);
}

// BaseUpdateTerminated: the builder's run has ended (or is about to).
void builderEnded(int AId)
{
    // Only the entry with this id counts; when WaitForLibraryUpdates has already taken it, the
    // loop finds nothing.
    for (auto it = g_builders.begin(); it != g_builders.end(); ++it) {
        if (it->Id != AId)
            continue;
        // Takes the thread out of the list before waiting, so the vector is no longer touched
        // while this thread is blocked.
        std::unique_ptr<TBaseUpdateThrd> thread = std::move(it->Thread);
        g_builders.erase(it);
        // finished can be emitted before run() has fully returned; waiting makes sure the thread
        // is over before its results are read and it is destroyed.
        thread->wait();
        writeCompletion(*thread);
        return;
    }
}

} // namespace

void ProcessMakeLibraryCommand(const QString &AText)
{
    if (!orvanta::IsMainThread()) {
        // The parsing and the g_builders list are main-thread only, so a call from another thread
        // runs itself again there.
        QueueInMainThread([AText] { ProcessMakeLibraryCommand(AText); });
        return;
    }
    if (MainWindowDeinitialised)
        return;
    QString text = AText;
    TMakeLibraryParams params;
    ParseMakeLibraryParams(params, text);
    QString name;
    QStringList sources;
    ParseMakeLibrarySources(text, name, sources);
    auto thread = std::make_unique<TBaseUpdateThrd>(name, sources, params);
    const int id = ++g_nextId;
    TBaseUpdateThrd *raw = thread.get();
    // The connection is queued to the application object, so builderEnded always runs on the main
    // thread, whichever thread emits finished.
    QObject::connect(raw, &QThread::finished, QCoreApplication::instance(), [id] { builderEnded(id); },
                     Qt::QueuedConnection);
    // Stored before start(), so builderEnded can find the entry even when the thread finishes at
    // once.
    g_builders.push_back({id, std::move(thread)});
    raw->start(QThread::LowPriority);
}

void WaitForLibraryUpdates()
{
    std::vector<TRunningBuilder> builders;
    // Swapping leaves g_builders empty, so RunningLibraryBuilders reports 0 and queued
    // builderEnded calls do nothing.
    builders.swap(g_builders);
    // Every builder is asked to stop before the first wait, so they wind down at the same time,
    // not one after another.
    for (TRunningBuilder &b : builders)
        b.Thread->requestInterruption();
    for (TRunningBuilder &b : builders) {
        b.Thread->wait();
        writeCompletion(*b.Thread);
    }
}

int RunningLibraryBuilders() { return int(g_builders.size()); }
