/*
 * Process-wide helpers for the test programs: one temporary root holding private XDG folders and
 * per-test scratch folders, a gtest runner that fails empty selections, a child wait that keeps Qt
 * events flowing, fixtures for ffmpeg video, libVLC and language files, and sanitizer defaults
 * compiled into the binary. Before isolateEnvironment runs, scratch folders fall under the system
 * temp folder.
 */
#include "test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <csignal>
#include <dlfcn.h>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <memory>

namespace orvanta::test {

namespace {
// A function-local static: destroyed at normal exit, when the QTemporaryDir removes the whole
// tree, scratch folders included.
std::unique_ptr<QTemporaryDir> &root()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}
} // namespace

void isolateEnvironment()
{
    // Calling again replaces the root and deletes the previous tree.
    root() = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/orvanta-test-XXXXXX"));
    const QString base = root()->path();
    const struct { const char *var; const char *sub; } dirs[] = {
        {"XDG_DATA_HOME", "data"}, {"XDG_CONFIG_HOME", "config"},
        {"XDG_CACHE_HOME", "cache"}, {"XDG_RUNTIME_DIR", "runtime"},
    };
    for (const auto &d : dirs) {
        const QString path = base + QLatin1Char('/') + QLatin1String(d.sub);
        QDir().mkpath(path);
        // Owner-only access, as the XDG spec requires of the runtime folder.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setenv(d.var, path.toLocal8Bit().constData(), 1);
    }
}

QString scratchRoot()
{
    return root() ? root()->path() : QDir::tempPath();
}

QString makeScratchDir(const QString &name)
{
    // Eight hex digits of a fresh UUID keep two calls with the same name apart.
    const QString path = scratchRoot() + QStringLiteral("/scratch/") + name + QLatin1Char('-')
                         + QUuid::createUuid().toString(QUuid::Id128).left(8);
    QDir().mkpath(path);
    return path;
}

int runAllTests()
{
    const int result = RUN_ALL_TESTS();
    // No selected test means the filter matched nothing; a --gtest_list_tests run selects none by
    // design, so it is excluded.
    if (!GTEST_FLAG_GET(list_tests) && ::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::fprintf(stderr, "No test matches the filter \"%s\"\n", GTEST_FLAG_GET(filter).c_str());
        return 1;
    }
    return result;
}

int waitChildWithEvents(qint64 APid, int ATimeoutMs)
{
    int status = 0;
    bool ended = false;
    QElapsedTimer clock;
    clock.start();
    // Polls with WNOHANG between event runs so the parent keeps handling its events while the
    // child runs.
    while (!ended && clock.elapsed() < ATimeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ended = ::waitpid(pid_t(APid), &status, WNOHANG) == pid_t(APid);
        if (!ended)
            QThread::msleep(2);
    }
    if (!ended) {
        ::kill(pid_t(APid), SIGKILL);
        ::waitpid(pid_t(APid), &status, 0);
        return -1;
    }
    if (WIFSIGNALED(status))
        return -100 - WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

QString makeTestVideo(const QString &AName, int ASeconds)
{
    const QString out = makeScratchDir(QStringLiteral("video")) + QLatin1Char('/') + AName;
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
             QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("testsrc=size=160x120:rate=25:duration=%1").arg(ASeconds), QStringLiteral("-f"),
             QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("aevalsrc=0.5*sin(2*PI*1000*t)|0.5*sin(2*PI*1000*t):s=44100:d=%1").arg(ASeconds),
             QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"),
             QStringLiteral("-shortest"), out});
    // A missing ffmpeg, a run longer than 60 s or a nonzero exit all give an empty path.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return out;
}

bool haveLibVlc()
{
    // Only loadability is tested, so the handle is closed at once.
    if (void *h = dlopen("libvlc.so.5", RTLD_NOW | RTLD_LOCAL)) {
        dlclose(h);
        return true;
    }
    return false;
}

bool copyShippedLanguages(const QString &AProgramFolder)
{
    // Copies, not links: some tests write language files of their own into the program folder.
    const QString from = QStringLiteral(ORVANTA_SHIPPED_DIR "/Lang");
    // AProgramFolder must end in a slash, since Lang is appended directly.
    const QString to = AProgramFolder + QStringLiteral("Lang");
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    bool any = false;
    while (it.hasNext()) {
        const QString file = it.next();
        // The path below Lang is kept, so <shipped>/Lang/a/b.qm lands at <folder>Lang/a/b.qm.
        const QString target = to + file.mid(from.size());
        // Removed first because QFile::copy never overwrites an existing file.
        QFile::remove(target);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target))
            return false;
        any = true;
    }
    return any;
}

bool writeBrokenLibVlc(const QString &AProgramFolder)
{
    const QString folder = AProgramFolder + QStringLiteral("Plugins/vlc-video/");
    QDir().mkpath(folder);
    for (const char *name : {"libvlc.so.5", "libvlccore.so.9"}) {
        QFile f(folder + QLatin1String(name));
        if (!f.open(QIODevice::WriteOnly) || f.write("not a library") < 0)
            return false;
    }
    return true;
}

} // namespace orvanta::test

// The sanitizer options of every test binary. ctest cannot pass a list of environment entries through
// test discovery, so they are compiled in (an environment variable still overrides them).
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=0";
}
extern "C" const char *__lsan_default_options()
{
    // The suppressions file path comes from a compile definition; print_suppressions=0 keeps the
    // list of matched suppressions out of the output.
    return "suppressions=" ORVANTA_LSAN_SUPP ":print_suppressions=0";
}
extern "C" const char *__ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
