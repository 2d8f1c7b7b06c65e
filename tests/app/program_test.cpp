// The program as an operator starts it: the real orvanta and orvanta_guard, from a program folder of their
// own (hard links to the built programs and a "uid.ini"), with the data folder under this test's
// XDG_DATA_HOME.

#include "loopback.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "test_files.h"
#include "core/settings/com_sounddevice.h"
#include "core/settings/com_systemini.h"
#include "no_sound_cards.h"
#include "core/util/ini_file.h"
#include "core/util/mz_text.h"
#include "player/resume/resume_point.h"
#include "audio_server.h"
#include "test_env.h"
#include "tone_wav_util.h"
#include "wait.h"
#include "require_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>
#include <QUuid>
#include <QImage>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <sched.h>
#include <unistd.h>

namespace {

QString exeOf(qint64 APid)
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/%1/exe").arg(APid)).symLinkTarget()).canonicalFilePath();
}

// The event log's lines so far: every day's file of the report folder AReport.
QString eventLogIn(const QString &AReport)
{
    QString text;
    for (const QString &f : QDir(AReport).entryList({QStringLiteral("*.csv")}, QDir::Files))
        text += orvanta::decodeTextFile(readAll(AReport + f));
    return text;
}

QStringList cmdlineOf(qint64 APid)
{
    QStringList out;
    for (const QByteArray &a : readAll(QStringLiteral("/proc/%1/cmdline").arg(APid)).split('\0'))
        if (!a.isEmpty())
            out << QString::fromLocal8Bit(a);
    return out;
}

// The processes running AProgram. A process in the middle of exec already shows the new
// executable but not yet its arguments; it is counted only once they are there.
// Ends the program as the system does; the time it took, or -1 when it had not ended after 30 s.
qint64 terminateProgram(QProcess &AProc)
{
    QElapsedTimer t;
    t.start();
    ::kill(pid_t(AProc.processId()), SIGTERM);
    return AProc.waitForFinished(30000) ? t.elapsed() : -1;
}

QList<qint64> processesOf(const QString &AProgram)
{
    QList<qint64> out;
    const QString want = QFileInfo(AProgram).canonicalFilePath();
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = name.toLongLong(&ok);
        if (ok && exeOf(pid) == want && !cmdlineOf(pid).isEmpty())
            out << pid;
    }
    return out;
}

class Installation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Prog = orvanta::test::makeScratchDir(QStringLiteral("prog")) + QLatin1Char('/');
        for (const char *name : {"orvanta", "orvanta_guard"}) {
            const QString from = QStringLiteral(ORVANTA_PROGRAM_DIR "/") + QLatin1String(name);
            const QString to = Prog + QLatin1String(name);
            if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
                ASSERT_TRUE(QFile::copy(from, to)) << name;
            }
        }
        const QString uid = QStringLiteral("t") + QUuid::createUuid().toString(QUuid::Id128).left(10);
        QFile ini(Prog + QStringLiteral("uid.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Settings]\r\nUID=%1\r\n").arg(uid).toLatin1());
        ini.close();
        Data = orvanta::dataFolderFor(uid, false);
    }
    void TearDown() override
    {
        // Nothing of this installation outlives the test: the guard first, so it restarts nothing.
        for (const char *name : {"orvanta_guard", "orvanta"})
            for (qint64 pid : processesOf(Prog + QLatin1String(name)))
                ::kill(pid_t(pid), SIGKILL);
        for (auto &p : FStarted)
            p->waitForFinished(10000);
    }
    // The main output without a sound card, and the guard as asked.
    void writeSystemIni(bool AWatchdog, const QString &AMainDevice = QString::fromLatin1(kDeviceDecode))
    {
        QDir().mkpath(Data + QStringLiteral("Profile"));
        TSystemIni ini;
        useNoSoundCards(ini);
        ini.OutputDevice->Items(0)->DeviceID = AMainDevice;
        ini.IsWatchdog = AWatchdog;
        ASSERT_TRUE(ini.Save(Data + QStringLiteral("system.ini")));
    }
    QProcess *start(const QStringList &AArgs = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return startIn(env, AArgs);
    }
    QProcess *startIn(const QProcessEnvironment &AEnv, const QStringList &AArgs = {},
                      QProcess::ProcessChannelMode AMode = QProcess::ForwardedErrorChannel)
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(AEnv);
        p->setProcessChannelMode(AMode);
        p->start(Prog + QStringLiteral("orvanta"), AArgs);
        EXPECT_TRUE(p->waitForStarted(10000));
        FStarted.push_back(std::move(p));
        return FStarted.back().get();
    }
    // A 30 s tone as the default profile's playlist; returns the tone's file.
    QString writeTonePlaylist()
    {
        const QString tone = Data + QStringLiteral("tone.wav");
        writeTone(tone, 30);
        QFile copy(Data + QStringLiteral("Profile/Default_0.m3u"));
        EXPECT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(("#EXTM3U\r\n" + tone + "\r\n").toUtf8());
        return tone;
    }
    QStringList startupLog() const
    {
        return QString::fromUtf8(readAll(Data + QStringLiteral("startuplog.txt"))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    bool started() const
    {
        const QStringList log = startupLog();
        return !log.isEmpty() && log.last().endsWith(QLatin1String("] All done"));
    }
    // The last program started reached the end of its start routine. Otherwise the failure carries its
    // start log and, when it hangs, every thread's stack: a start that stops on another machine says where.
    ::testing::AssertionResult startedWithin(int AMs = 60000)
    {
        QProcess *p = FStarted.empty() ? nullptr : FStarted.back().get();
        const auto ended = [p] { return p && p->state() == QProcess::NotRunning; };
        orvanta::test::settleUntil([&] { return started() || ended(); }, AMs);
        if (started())
            return ::testing::AssertionSuccess();
        ::testing::AssertionResult out = ::testing::AssertionFailure();
        out << "start log:\n" << startupLog().join(QLatin1Char('\n')).toStdString() << '\n';
        if (!p)
            return out << "no program was started";
        if (ended())
            return out << "the program ended, exit code " << p->exitCode() << ", "
                       << (p->exitStatus() == QProcess::CrashExit ? "crashed" : "normal exit");
        return out << "the program hangs; its threads:\n" << threadsOf(p->processId()).toStdString();
    }
    static QString threadsOf(qint64 APid)
    {
        QProcess gdb;
        gdb.setProcessChannelMode(QProcess::MergedChannels);
        gdb.start(QStringLiteral("gdb"), {QStringLiteral("-p"), QString::number(APid), QStringLiteral("-batch"),
                                          QStringLiteral("-nx"), QStringLiteral("-ex"),
                                          QStringLiteral("thread apply all bt 30")});
        if (!gdb.waitForStarted(5000))
            return QStringLiteral("(gdb is not available: %1)").arg(gdb.errorString());
        if (!gdb.waitForFinished(90000))
            gdb.kill();
        QStringList lines;
        for (const QString &line : QString::fromLocal8Bit(gdb.readAll()).split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1String("Thread ")))
                lines << line.left(240);
        return lines.join(QLatin1Char('\n'));
    }

    QString Prog;
    QString Data;
    std::vector<std::unique_ptr<QProcess>> FStarted;
};

class ProgramStart : public Installation
{
};

TEST_F(ProgramStart, LogsItsStepsHandsOverASecondStartAndReportsACrash)
{
    // An empty data folder: the default main output is the sound server's default device.
    sltest::PulseServer pulse;
    ORVANTA_REQUIRE_SERVICE(pulse.start(), "PulseAudio cannot start: " + pulse.error());
    ASSERT_FALSE(QFileInfo::exists(Data));
    QProcess *first = start();
    ASSERT_TRUE(startedWithin());

    // Every line is "[seconds] step", the steps in the order of the start routine.
    const QStringList log = startupLog();
    const QRegularExpression line(QStringLiteral("^\\[\\s*\\d+\\.\\d\\d\\] (.+)$"));
    QStringList steps;
    for (const QString &l : log) {
        const QRegularExpressionMatch m = line.match(l);
        ASSERT_TRUE(m.hasMatch()) << l.toStdString();
        steps << m.captured(1);
    }
    EXPECT_EQ(steps.first(), QStringLiteral("Starting up"));
    EXPECT_EQ(steps.last(), QStringLiteral("All done"));
    qsizetype at = 0;
    for (const char *step : {"Starting up", "Loading played tracks", "TrackList state", "Init stats database", "All done"}) {
        const qsizetype i = steps.indexOf(QLatin1String(step), at);
        EXPECT_GE(i, at) << step << " in " << steps.join(QLatin1String(" | ")).toStdString();
        at = qMax(at, i);
    }

    // A second start on the same data folder ends at once with 0 and leaves the first one's log alone.
    const QByteArray before = readAll(Data + QStringLiteral("startuplog.txt"));
    QProcess *second = start();
    ASSERT_TRUE(second->waitForFinished(30000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(readAll(Data + QStringLiteral("startuplog.txt")), before);
    EXPECT_EQ(first->state(), QProcess::Running);

    // A memory fault: a report, and the process ends.
    ::kill(pid_t(first->processId()), SIGSEGV);
    ASSERT_TRUE(first->waitForFinished(30000));
    EXPECT_EQ(first->exitStatus(), QProcess::CrashExit);
    const QStringList reports = QDir(Data).entryList({QStringLiteral("bugreport_*.txt")}, QDir::Files);
    ASSERT_EQ(reports.size(), 1);
    const QStringList report = QString::fromUtf8(readAll(Data + reports.first())).split(QLatin1Char('\n'));
    ASSERT_GE(report.size(), 3);
    // The profile names no window style: the desktop's own look, "Windows".
    EXPECT_EQ(report.at(2), QStringLiteral("style name         : Windows"));
    EXPECT_TRUE(report.at(1).contains(QLatin1String("SIGSEGV")));

    // After the crash the lock file is there but held by nobody: the next start runs.
    QProcess *third = start();
    ASSERT_TRUE(startedWithin());
    EXPECT_EQ(third->state(), QProcess::Running);
}

// The profile's window style reaches the running program: a built-in style named in other letter case is
// taken as given, as the crash report's style line shows.
TEST_F(ProgramStart, AppliesTheProfilesWindowStyleAtStart)
{
    writeSystemIni(false);
    TProfileStd profile;
    profile.WindowStyle = QStringLiteral("dayLIGHT");
    ASSERT_TRUE(profile.Save(Data + QStringLiteral("Profile/Default.prf"), false));
    QProcess *p = start();
    ASSERT_TRUE(startedWithin());
    ::kill(pid_t(p->processId()), SIGSEGV);
    ASSERT_TRUE(p->waitForFinished(30000));
    const QStringList reports = QDir(Data).entryList({QStringLiteral("bugreport_*.txt")}, QDir::Files);
    ASSERT_EQ(reports.size(), 1);
    const QStringList report = QString::fromUtf8(readAll(Data + reports.first())).split(QLatin1Char('\n'));
    ASSERT_GE(report.size(), 3);
    EXPECT_EQ(report.at(2), QStringLiteral("style name         : dayLIGHT"));
}

// A termination request while a modal box waits for an answer closes the box and ends the program in
// order, saving its settings, long before the exit watchdog would.
TEST_F(ProgramStart, TerminationClosesAModalBoxAndShutsDownInOrder)
{
    writeSystemIni(true, QStringLiteral("no such device"));
    QProcess *p = start();
    // The main output cannot open: the start stops at its question box.
    ASSERT_TRUE(orvanta::test::settleUntil([this] { return startupLog().join(QLatin1Char('\n')).contains(QLatin1String("Check sound devices")); },
                        60000))
        << startupLog().join(QLatin1Char('\n')).toStdString();
    QThread::msleep(1500);
    EXPECT_FALSE(started()) << "the box holds the start";
    EXPECT_EQ(p->state(), QProcess::Running);
    QFile::remove(Data + QStringLiteral("player.ini"));
    const qint64 closing = terminateProgram(*p);
    ASSERT_GE(closing, 0);
    EXPECT_LT(closing, 15000);
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0) << "70 is the exit watchdog's code";
    EXPECT_TRUE(QFileInfo::exists(Data + QStringLiteral("player.ini"))) << "the settings were saved";
}

// A track-list item over a folder plays in the real program and is logged: the one track list exists from
// the program's start, not only in the tests' own set-ups.
TEST_F(ProgramStart, PlaysAFileOfATrackListItemAndLogsIt)
{
    writeSystemIni(false);
    const QString music = Data + QStringLiteral("Music");
    QDir().mkpath(music);
    const QStringList names{QStringLiteral("first.wav"), QStringLiteral("second.wav"), QStringLiteral("third.wav")};
    for (const QString &name : names)
        writeTone(music + QLatin1Char('/') + name, 20);
    writeFile(Data + QStringLiteral("Profile/Default_0.m3u"), ("#EXTM3U\r\n" + music + "*0\r\n").toUtf8());
    writeFile(Data + QStringLiteral("autoexec.ini"), "StartPlaylist\r\n");

    QProcess *p = start();
    ASSERT_TRUE(startedWithin());
    const QString report = Data + QStringLiteral("Report/");
    const auto eventLog = [&] { return eventLogIn(report); };
    const auto played = [&] {
        const QString log = eventLog();
        for (const QString &name : names)
            if (log.contains(music + QLatin1Char('/') + name))
                return true;
        return false;
    };
    EXPECT_TRUE(orvanta::test::settleUntil(played, 30000)) << eventLog().toStdString();
    ASSERT_GE(terminateProgram(*p), 0);
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0);
}

class GuardProcess : public Installation
{
};

TEST_F(GuardProcess, RestartsAKilledInstanceWhichResumesPlayback)
{
    writeSystemIni(true);
    const QString tone = writeTonePlaylist();
    const QString resumeFile = Data + QStringLiteral("Profile/resumeplayback.ini");
    ASSERT_TRUE(SaveResumePoint(resumeFile, TResumePoint{tone, 3000, 0}));

    QProcess *first = start();
    ASSERT_TRUE(startedWithin());
    const qint64 firstPid = first->processId();
    QList<qint64> guards;
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return !(guards = processesOf(Prog + QStringLiteral("orvanta_guard"))).isEmpty(); }, 20000));
    ASSERT_EQ(guards.size(), 1);
    const QStringList guardArgs = cmdlineOf(guards.first());
    ASSERT_EQ(guardArgs.size(), 3);
    EXPECT_EQ(guardArgs.at(1), QString::number(firstPid));
    const QDateTime resumeBefore = QFileInfo(resumeFile).lastModified();

    ::kill(pid_t(firstPid), SIGKILL);
    ASSERT_TRUE(first->waitForFinished(10000));
    qint64 restarted = 0;
    ASSERT_TRUE(orvanta::test::settleUntil(
        [&] {
            for (qint64 pid : processesOf(Prog + QStringLiteral("orvanta")))
                if (pid != firstPid)
                    restarted = pid;
            return restarted != 0;
        },
        30000));
    const QStringList args = cmdlineOf(restarted);
    ASSERT_EQ(args.size(), 3) << args.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(args.at(1), QStringLiteral("+?wdog_resume"));
    EXPECT_EQ(args.at(2), QString::number(guards.first()));

    // The restarted instance plays the stored item again: its track start writes the resume point anew.
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return QFileInfo(resumeFile).lastModified() != resumeBefore; }, 60000))
        << startupLog().join(QLatin1Char('\n')).toStdString() << "\n"
        << QDir(Data).entryList().join(QLatin1Char(' ')).toStdString() << "\n"
        << QDir(Data + QStringLiteral("Log")).entryList().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(LoadResumePoint(resumeFile).FileName, tone);
    EXPECT_EQ(processesOf(Prog + QStringLiteral("orvanta_guard")), guards) << "no second guard";
}

// An X server of the test's own, on a display number it picks itself, so that tests never meet.
class VirtualDisplay
{
public:
    ~VirtualDisplay()
    {
        if (FProc.state() != QProcess::NotRunning) {
            FProc.terminate();
            if (!FProc.waitForFinished(5000)) {
                FProc.kill();
                FProc.waitForFinished(5000);
            }
        }
    }
    bool start(QString *AError)
    {
        const QString numberFile = FDir.path() + QStringLiteral("/display");
        FProc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProc.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"),
                     QStringLiteral("exec Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>\"$1\""),
                     QStringLiteral("sh"), numberFile});
        if (!FProc.waitForStarted(5000)) {
            *AError = QStringLiteral("Xvfb cannot start: ") + FProc.errorString();
            return false;
        }
        const bool ready = orvanta::test::settleUntil(
            [&] { return !readAll(numberFile).trimmed().isEmpty() || FProc.state() == QProcess::NotRunning; }, 20000);
        const QByteArray number = readAll(numberFile).trimmed();
        if (!ready || number.isEmpty()) {
            *AError = QStringLiteral("Xvfb gave no display (is the xvfb package installed?)");
            return false;
        }
        Display = QLatin1Char(':') + QString::fromLatin1(number);
        return true;
    }
    // The environment of a program shown on this display.
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), Display);
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // The X keyboard library hands strndup() names that end at the given length, not at a NUL, which is
        // allowed; the strict string check would read on and call it an overflow.
        QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        asan.replace(QLatin1String("strict_string_checks=1"), QLatin1String("strict_string_checks=0"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), asan);
        return env;
    }
    QString Display;

private:
    QTemporaryDir FDir;
    QProcess FProc;
};

struct WindowGrab
{
    QString Title;
    QImage Image;
    quint32 Window = 0;
    int Children = 0;      // windows inside the one grabbed
    quint32 FirstChild = 0;
    QStringList TopLevels; // titles of every top-level window
};

QString windowTitle(xcb_connection_t *AConn, xcb_window_t AWindow, xcb_atom_t ANetWmName)
{
    for (xcb_atom_t atom : {ANetWmName, xcb_atom_t(XCB_ATOM_WM_NAME)}) {
        xcb_get_property_reply_t *r = xcb_get_property_reply(
            AConn, xcb_get_property(AConn, 0, AWindow, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
        QString title;
        if (r) {
            title = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(r)),
                                      xcb_get_property_value_length(r));
            std::free(r);
        }
        if (!title.isEmpty())
            return title;
    }
    return {};
}

// The top-level window whose title begins with APrefix, as the X server shows it.
WindowGrab grabWindow(const QString &ADisplay, const QString &APrefix)
{
    WindowGrab out;
    xcb_connection_t *c = xcb_connect(ADisplay.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return out;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_intern_atom_reply_t *netName =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 12, "_NET_WM_NAME"), nullptr);
    const xcb_atom_t netWmName = netName ? netName->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(netName);
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr);
    if (tree) {
        const xcb_window_t *kids = xcb_query_tree_children(tree);
        for (int i = xcb_query_tree_children_length(tree) - 1; i >= 0; --i) {
            const QString title = windowTitle(c, kids[i], netWmName);
            out.TopLevels << title;
            if (!out.Image.isNull() || !title.startsWith(APrefix))
                continue;
            if (xcb_query_tree_reply_t *inner = xcb_query_tree_reply(c, xcb_query_tree(c, kids[i]), nullptr)) {
                out.Children = xcb_query_tree_children_length(inner);
                out.FirstChild = out.Children > 0 ? xcb_query_tree_children(inner)[0] : 0;
                std::free(inner);
            }
            xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(c, xcb_get_geometry(c, kids[i]), nullptr);
            if (!g)
                continue;
            // Read from the screen: a window that reaches past its edge cannot be read directly.
            const int x0 = qMax(0, int(g->x)), y0 = qMax(0, int(g->y));
            const int w = qMin(int(g->x) + int(g->width), int(screen->width_in_pixels)) - x0;
            const int h = qMin(int(g->y) + int(g->height), int(screen->height_in_pixels)) - y0;
            xcb_get_image_reply_t *img = w > 0 && h > 0
                ? xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, qint16(x0), qint16(y0),
                                                       quint16(w), quint16(h), ~0u), nullptr)
                : nullptr;
            if (img && img->depth == 24 && xcb_get_image_data_length(img) == w * h * 4) {
                out.Title = title;
                out.Window = kids[i];
                out.Image = QImage(xcb_get_image_data(img), w, h, w * 4, QImage::Format_RGB32).copy();
            }
            std::free(img);
            std::free(g);
        }
        std::free(tree);
    }
    xcb_disconnect(c);
    return out;
}

// Presses and releases the key of AKeySym in AWindow, as the X server would deliver a typed key.
bool pressKey(const QString &ADisplay, quint32 AWindow, quint32 AKeySym)
{
    xcb_connection_t *c = xcb_connect(ADisplay.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const xcb_setup_t *setup = xcb_get_setup(c);
    const int first = setup->min_keycode, count = setup->max_keycode - setup->min_keycode + 1;
    xcb_keycode_t code = 0;
    if (xcb_get_keyboard_mapping_reply_t *map =
            xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, xcb_keycode_t(first), quint8(count)), nullptr)) {
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map);
        for (int i = 0; i < count * map->keysyms_per_keycode && !code; ++i)
            if (syms[i] == AKeySym)
                code = xcb_keycode_t(first + i / map->keysyms_per_keycode);
        std::free(map);
    }
    bool sent = code != 0;
    for (const quint8 type : {quint8(XCB_KEY_PRESS), quint8(XCB_KEY_RELEASE)}) {
        xcb_key_press_event_t e{};
        e.response_type = type;
        e.detail = code;
        e.root = xcb_setup_roots_iterator(setup).data->root;
        e.event = AWindow;
        e.child = XCB_WINDOW_NONE;
        e.same_screen = 1;
        xcb_generic_error_t *error = sent ? xcb_request_check(c, xcb_send_event_checked(c, 0, AWindow, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE,
                                                                                      reinterpret_cast<const char *>(&e)))
                                          : nullptr;
        sent = sent && !error;
        std::free(error);
    }
    xcb_disconnect(c);
    return sent;
}

class MainWindow : public Installation
{
};

TEST_F(MainWindow, ShowsUnderXvfbPlaysTheAutoexecPlaylistAndSavesOnTermination)
{
    VirtualDisplay x;
    QString error;
    ORVANTA_REQUIRE_SERVICE(x.start(&error), error);
    writeSystemIni(true); // with the guard, the resume point follows playback
    const QString tone = writeTonePlaylist();
    QFile autoexec(Data + QStringLiteral("autoexec.ini"));
    ASSERT_TRUE(autoexec.open(QIODevice::WriteOnly));
    autoexec.write("StartPlaylist\r\n");
    autoexec.close();
    const QString resumeFile = Data + QStringLiteral("Profile/resumeplayback.ini");

    QProcess *p = startIn(x.Environment());
    ASSERT_TRUE(startedWithin());

    // The window's stages in their order: creation, first showing, the profile's own stage, the deferred one.
    QStringList steps;
    for (const QString &l : startupLog())
        steps << l.section(QLatin1String("] "), 1);
    qsizetype at = 0;
    for (const char *step : {"Starting up", "Init 1", "Init 1 finish", "Init 2 helper wnd", "Init 2 playback",
                             "Loading profile", "Done loading profile", "Init 2 finish", "Update UI done",
                             "Check sound devices", "Watchdog", "Autorun", "Encoders", "All done"}) {
        const qsizetype i = steps.indexOf(QLatin1String(step), at);
        EXPECT_GE(i, at) << step << " in " << steps.join(QLatin1String(" | ")).toStdString();
        at = qMax(at, i);
    }

    // "startplaylist": the first item plays, and its start stores the resume point.
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return LoadResumePoint(resumeFile).FileName == tone; }, 30000));

    WindowGrab grab;
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return !(grab = grabWindow(x.Display, QStringLiteral("Orvanta ("))).Image.isNull(); },
                        20000));
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../../screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(grab.Image.save(dir + QStringLiteral("/main_window_xvfb.png"), "PNG"));
    EXPECT_TRUE(grab.Title.startsWith(QLatin1String("Orvanta ("))) << grab.Title.toStdString();
    EXPECT_GE(grab.Image.width(), 400);
    EXPECT_GE(grab.Image.height(), 300);
    // Drawn controls, not one empty colour: the loading cover is gone and the playlist shows.
    QSet<QRgb> colours;
    for (int y = 0; y < grab.Image.height(); y += 3)
        for (int xx = 0; xx < grab.Image.width(); xx += 3)
            colours.insert(grab.Image.pixel(xx, y));
    EXPECT_GT(colours.size(), 8);

    // Closing saves both settings files and their copies, whatever was there.
    for (const char *f : {"player.ini", "player.ini.bak", "system.ini.bak"})
        QFile::remove(Data + QLatin1String(f));
    const qint64 closing = terminateProgram(*p);
    ASSERT_GE(closing, 0);
    EXPECT_LT(closing, 25000);
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0);
    for (const char *f : {"player.ini", "player.ini.bak", "system.ini", "system.ini.bak"})
        EXPECT_TRUE(QFileInfo::exists(Data + QLatin1String(f))) << f;
    EXPECT_TRUE(readAll(Data + QStringLiteral("system.ini")).contains("FirstRun = False"));
    // The resume point stored at the close is inside the track that played.
    const TResumePoint point = LoadResumePoint(resumeFile);
    EXPECT_EQ(point.FileName, tone);
    EXPECT_GT(point.Pos, 0);
    EXPECT_TRUE(orvanta::test::settleUntil([this] { return processesOf(Prog + QStringLiteral("orvanta_guard")).isEmpty(); }, 10000))
        << "the guard ends with a normal exit";
}

// A video in the playlist of the real program under Xvfb: it plays through the video engine, and the video
// window shows VLC's picture of the test pattern.
class VideoWindow : public Installation
{
};

TEST_F(VideoWindow, AVideoOfThePlaylistShowsItsPictureUnderXvfb)
{
    ORVANTA_REQUIRE_SERVICE(orvanta::test::haveLibVlc(), "libVLC is not installed");
    VirtualDisplay x;
    QString error;
    ORVANTA_REQUIRE_SERVICE(x.start(&error), error);
    writeSystemIni(false);
    const QString clip = orvanta::test::makeTestVideo(QStringLiteral("clip.avi"), 30);
    ASSERT_FALSE(clip.isEmpty());
    writeFile(Data + QStringLiteral("Profile/Default_0.m3u"), "#EXTM3U\r\n" + clip.toUtf8() + "\r\n");
    writeFile(Data + QStringLiteral("autoexec.ini"), "StartPlaylist\r\n");

    startIn(x.Environment());
    ASSERT_TRUE(startedWithin());

    // The test pattern has many colours; the window without VLC's picture is black.
    const auto colours = [](const QImage &AImage) {
        QSet<QRgb> out;
        for (int y = 0; y < AImage.height(); y += 2)
            for (int xx = 0; xx < AImage.width(); xx += 2)
                out.insert(AImage.pixel(xx, y));
        return out.size();
    };
    WindowGrab grab;
    EXPECT_TRUE(orvanta::test::settleUntil([&] { return colours((grab = grabWindow(x.Display, QStringLiteral("Video"))).Image) > 8; },
                        30000))
        << "colours: " << colours(grab.Image);
    ASSERT_FALSE(grab.Image.isNull()) << "the video window never showed";
    EXPECT_EQ(grab.Title, QStringLiteral("Video"));
    // The picture is VLC's drawing in our panel, not a window VLC opened of its own over ours.
    EXPECT_EQ(grab.Children, 1) << "the panel VLC draws into";
    EXPECT_FALSE(grab.TopLevels.contains(QStringLiteral("VLC media player"))) << grab.TopLevels.join(u'|').toStdString();

    // Enter toggles full screen while the video plays: the picture stays in the same panel (VLC cannot move
    // to another), now over the screen.
    constexpr quint32 kReturn = 0xff0d;
    ASSERT_TRUE(pressKey(x.Display, grab.Window, kReturn));
    WindowGrab full;
    EXPECT_TRUE(orvanta::test::settleUntil([&] {
        full = grabWindow(x.Display, QStringLiteral("Video"));
        return full.Image.width() == 1920 && full.Window == grab.Window && full.FirstChild == grab.FirstChild
            && colours(full.Image) > 8;
    }, 20000)) << full.Image.width() << " wide, window " << full.Window << " was " << grab.Window << ", panel "
               << full.FirstChild << " was " << grab.FirstChild << ", colours: " << colours(full.Image);
    ASSERT_TRUE(pressKey(x.Display, grab.Window, kReturn));
    EXPECT_TRUE(orvanta::test::settleUntil([&] {
        full = grabWindow(x.Display, QStringLiteral("Video"));
        return full.Image.size() == grab.Image.size() && full.FirstChild == grab.FirstChild && colours(full.Image) > 8;
    }, 20000)) << "back to its size: " << full.Image.width() << " wide, colours: " << colours(full.Image);
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../../screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(grab.Image.save(dir + QStringLiteral("/video_window_xvfb.png"), "PNG"));
}

// The built program itself, as `make run` starts it: from the build folder, with the installation id the
// build wrote beside it, for a user whose home is new.
class FirstStart : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (FProc.state() != QProcess::NotRunning) {
            FProc.kill();
            FProc.waitForFinished(10000);
        }
    }
    // Files under AFolder changed after AThan, the folder's own name cut off.
    static QStringList newerFiles(const QString &AFolder, const QDateTime &AThan)
    {
        QStringList out;
        QDirIterator it(AFolder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo f(it.next());
            if (f.lastModified() > AThan)
                out << f.filePath().mid(AFolder.size() + 1);
        }
        return out;
    }
    QProcess FProc;
};

TEST_F(FirstStart, TheBuiltProgramKeepsItsDataInItsDataFolderAndLogsNoError)
{
    sltest::PulseServer pulse;
    VirtualDisplay x;
    QString error;
    ORVANTA_REQUIRE_SERVICE(pulse.start() && x.start(&error), error.isEmpty() ? pulse.error() : error.toStdString());
    const QString prog = QStringLiteral(ORVANTA_PROGRAM_DIR);
    const QString program = prog + QStringLiteral("/orvanta");
    const QDateTime built = QFileInfo(program).lastModified();

    // What the build put beside the program: an installation id and the English language file.
    orvanta::IniFile uidIni;
    ASSERT_TRUE(uidIni.load(prog + QStringLiteral("/uid.ini")));
    const QString uid = uidIni.readString(QStringLiteral("Settings"), QStringLiteral("UID"));
    ASSERT_FALSE(uid.isEmpty());
    ASSERT_TRUE(QFileInfo(prog + QStringLiteral("/Lang/En/lang.ini")).isFile());

    const QString home = orvanta::test::makeScratchDir(QStringLiteral("newhome"));
    const QString data = home + QStringLiteral("/.local/share/Tamberly/Orvanta_") + uid + QLatin1Char('/');
    const QString music = home + QStringLiteral("/Music/");
    QDir().mkpath(music);
    QByteArray m3u("#EXTM3U\r\n");
    for (const char *name : {"one.wav", "two.wav", "three.wav"}) {
        writeTone(music + QLatin1String(name), 8);
        m3u += (music + QLatin1String(name)).toUtf8() + "\r\n";
    }
    writeFile(music + QStringLiteral("list.m3u"), m3u);
    // The operator's start-up command, the only file there before the first start.
    writeFile(data + QStringLiteral("autoexec.ini"), "StartPlaylist\r\n");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "WAYLAND_DISPLAY", "LANGUAGE"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), x.Display);
    // As in the test above: the X keyboard library's bounded strndup() is no overflow.
    QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    asan.replace(QLatin1String("strict_string_checks=1"), QLatin1String("strict_string_checks=0"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), asan);
    FProc.setProcessEnvironment(env);
    FProc.setProcessChannelMode(QProcess::ForwardedChannels);
    FProc.start(program, {QStringLiteral("list"), music + QStringLiteral("list.m3u")});
    ASSERT_TRUE(FProc.waitForStarted(10000));

    const auto startupLog = [&] {
        return QString::fromUtf8(readAll(data + QStringLiteral("startuplog.txt")))
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    };
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return !startupLog().isEmpty() && startupLog().last().endsWith(QLatin1String("] All done")); },
                        60000))
        << startupLog().join(QLatin1Char('\n')).toStdString();
    for (const char *sub : {"Profile", "Log", "VoiceTracks"})
        EXPECT_TRUE(QFileInfo(data + QLatin1String(sub)).isDir()) << sub;

    // The playlist plays: the event log's playback lines name its first file.
    const QString report = data + QStringLiteral("Report/");
    const auto eventLog = [&] { return eventLogIn(report); };
    EXPECT_TRUE(orvanta::test::settleUntil([&] { return eventLog().contains(QLatin1String("one.wav")); }, 30000))
        << eventLog().toStdString();

    // A few seconds on air: the lengths are in and the time labels have ticked.
    orvanta::test::settleUntil([] { return false; }, 3000);
    // The window once it is drawn (many colours, not one empty one).
    const auto drawn = [](const QImage &AImage) {
        QSet<QRgb> colours;
        for (int y = 0; y < AImage.height(); y += 3)
            for (int xx = 0; xx < AImage.width(); xx += 3)
                colours.insert(AImage.pixel(xx, y));
        return colours.size() > 8;
    };
    WindowGrab grab;
    EXPECT_TRUE(orvanta::test::settleUntil([&] { return drawn((grab = grabWindow(x.Display, QStringLiteral("Orvanta ("))).Image); },
                        20000));
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../../screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(grab.Image.save(dir + QStringLiteral("/main_window_first_start.png"), "PNG"));

    // The system ending the program: the profile (auto-saved), the last profile and the run statistics.
    ASSERT_GE(terminateProgram(FProc), 0);
    EXPECT_EQ(FProc.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(FProc.exitCode(), 0);
    for (const char *f : {"Profile/Default.prf", "Profile/lastprofile.ini", "Profile/run.ini"})
        EXPECT_TRUE(QFileInfo(data + QLatin1String(f)).isFile()) << f;

    const QRegularExpression errorLine(QStringLiteral("error"), QRegularExpression::CaseInsensitiveOption);
    for (const QString &line : eventLog().split(QLatin1Char('\n')))
        EXPECT_FALSE(line.contains(errorLine)) << line.toStdString();
    for (const QString &line : startupLog())
        EXPECT_FALSE(line.contains(errorLine)) << line.toStdString();
    EXPECT_EQ(newerFiles(prog, built), QStringList()) << "written into the build tree";
}

TEST_F(MainWindow, WithoutADisplaySaysHowToRunInOneLine)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QLatin1String(name));
    QProcess *p = startIn(env, {}, QProcess::SeparateChannels);
    ASSERT_TRUE(p->waitForFinished(30000));
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 1);
    const QString err = QString::fromLocal8Bit(p->readAllStandardError()).trimmed();
    EXPECT_EQ(err.count(QLatin1Char('\n')), 0) << err.toStdString();
    EXPECT_TRUE(err.startsWith(QLatin1String("Orvanta needs a desktop session"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QLatin1String("xvfb-run"))) << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Data)) << "nothing was started";
}

// What the remote interface answers to AQuery (with the password "pw"), or empty.
QByteArray askRemote(quint16 APort, const QByteArray &AQuery)
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), APort);
    if (!s.waitForConnected(3000))
        return {};
    s.write("GET /?pass=pw&" + AQuery + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray reply;
    while (s.waitForReadyRead(5000))
        reply += s.readAll();
    reply += s.readAll();
    const qsizetype body = reply.indexOf("\r\n\r\n");
    return body < 0 ? QByteArray() : reply.mid(body + 4);
}

quint16 freePort()
{
    return quint16(orvanta::test::freeLoopbackPort());
}

// Busy processes pinned to one processor, ended (by their ids) with the object.
class CpuLoad
{
public:
    CpuLoad(int ACpu, int ACount)
    {
        for (int i = 0; i < ACount; ++i) {
            auto p = std::make_unique<QProcess>();
            p->start(QStringLiteral("taskset"), {QStringLiteral("-c"), QString::number(ACpu), QStringLiteral("timeout"),
                                                 QStringLiteral("120"), QStringLiteral("sh"), QStringLiteral("-c"),
                                                 QStringLiteral("while :; do :; done")});
            if (p->waitForStarted(5000))
                FProcs.push_back(std::move(p));
        }
    }
    ~CpuLoad()
    {
        // "timeout" passes a termination on to its loop; killed, it would leave the loop running.
        for (auto &p : FProcs) {
            ::kill(pid_t(p->processId()), SIGTERM);
            p->waitForFinished(5000);
        }
    }
    int Count() const { return int(FProcs.size()); }

private:
    std::vector<std::unique_ptr<QProcess>> FProcs;
};

class ScheduledOverlay : public Installation
{
protected:
    // The main playlist starts with the program, whose remote interface answers on a free port (APort).
    void startPlaylistWithRemote(quint16 &APort)
    {
        {
            QFile autoexec(Data + QStringLiteral("autoexec.ini"));
            ASSERT_TRUE(autoexec.open(QIODevice::WriteOnly));
            autoexec.write("StartPlaylist\r\n");
        }
        APort = freePort();
        ASSERT_NE(APort, 0);
        TPlayerIni player;
        player.RemoteEnable = true;
        player.RemotePort = APort;
        player.RemotePassword = QStringLiteral("pw");
        ASSERT_TRUE(player.Save(Data + QStringLiteral("player.ini")));
    }
    // Starts the program on one processor, the last one this test may run on (ACpu), so that a load put on
    // it competes with the program; the test itself keeps all of them.
    void startOnOneProcessor(int &ACpu)
    {
        cpu_set_t mine;
        CPU_ZERO(&mine);
        ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
        ACpu = -1;
        for (int i = 0; i < CPU_SETSIZE; ++i)
            if (CPU_ISSET(i, &mine))
                ACpu = i;
        ASSERT_GE(ACpu, 0);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(ACpu, &one);
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        start();
        ASSERT_EQ(sched_setaffinity(0, sizeof mine, &mine), 0);
    }
};

// A scheduled 20 s overlay started through the remote interface over the playing main playlist plays its
// whole length in the program while busy processes share its one processor.
TEST_F(ScheduledOverlay, RunsItsFullLengthInTheProgramUnderLoad)
{
    writeSystemIni(false);
    writeTonePlaylist();
    quint16 port = 0;
    ASSERT_NO_FATAL_FAILURE(startPlaylistWithRemote(port));
    QDir().mkpath(Data + QStringLiteral("Playlist"));
    const QString jingle = Data + QStringLiteral("Playlist/jingle.wav");
    writeTone(jingle, 20);

    // The program and the load on one processor.
    int cpu = -1;
    ASSERT_NO_FATAL_FAILURE(startOnOneProcessor(cpu));
    ASSERT_TRUE(orvanta::test::settleUntil([this] { return started(); }, 90000)) << startupLog().join(QLatin1Char('\n')).toStdString();
    QByteArray info;
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return (info = askRemote(port, "action=playbackinfo")).contains(" state=\"play\""); }, 30000))
        << info.toStdString();

    const QString event =
        QStringLiteral("<item TaskName=\"jingle\" FileName=\"%1\" Above=\"True\" MuteLev=\"50\" />").arg(EscapeXml(jingle));
    ASSERT_EQ(askRemote(port, "action=schedule&type=add&event=" + QUrl::toPercentEncoding(event)), QByteArray("OK"));
    const QByteArray list = askRemote(port, "action=schedule&type=list");
    const QRegularExpressionMatch id = QRegularExpression(QStringLiteral(" Id=\"([A-Za-z]+)\"")).match(QString::fromUtf8(list));
    ASSERT_TRUE(id.hasMatch()) << list.toStdString();

    CpuLoad load(cpu, 6);
    ASSERT_EQ(load.Count(), 6);
    QElapsedTimer t;
    t.start();
    ASSERT_EQ(askRemote(port, "action=schedule&type=run&id=" + id.captured(1).toLatin1()), QByteArray("OK"));
    // Starved, the player may fall behind the clock; it must not end before the jingle's last second.
    const QRegularExpression line(QStringLiteral("<Overlay [^\\r\\n]* len=\"(\\d+)\" pos=\"(\\d+)\""));
    qint64 firstSeen = -1;
    int lastPos = -1, len = 0;
    QStringList seen;
    while (t.elapsed() < 90000) {
        info = askRemote(port, "action=playbackinfo");
        if (info.isEmpty())
            continue;
        const QRegularExpressionMatch m = line.match(QString::fromUtf8(info));
        if (!m.hasMatch() && firstSeen >= 0)
            break;
        if (m.hasMatch()) {
            if (firstSeen < 0)
                firstSeen = t.elapsed();
            len = m.captured(1).toInt();
            if (m.captured(2).toInt() > 0)
                lastPos = m.captured(2).toInt();
            seen << QStringLiteral("%1 ms: pos %2").arg(t.elapsed()).arg(m.captured(2));
        }
        QThread::msleep(250);
    }
    ASSERT_GE(firstSeen, 0) << "the overlay never showed";
    EXPECT_EQ(len, 20000);
    EXPECT_GE(lastPos, 19000) << seen.join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(t.elapsed() - firstSeen, 19000) << seen.join(QLatin1Char('\n')).toStdString();
}

} // namespace

namespace {

class PulsePlayback : public ScheduledOverlay
{
};

// The main playlist played to the sound server with the default buffer keeps the clock while busy processes
// share its processor.
TEST_F(PulsePlayback, KeepsRealTimeUnderLoad)
{
    sltest::PulseServer pulse;
    ORVANTA_REQUIRE_SERVICE(pulse.start(), "PulseAudio cannot start: " + pulse.error());
    {
        QDir().mkpath(Data + QStringLiteral("Profile"));
        TSystemIni ini;
        useNoSoundCards(ini);
        TOutputDevice *d = ini.OutputDevice->Items(0);
        d->Method = 1;
        d->DeviceID = QStringLiteral(":auto");
        d->DevType = TSoundDevice::odMixer; // the default 75 ms buffer
        ASSERT_TRUE(ini.Save(Data + QStringLiteral("system.ini")));
    }
    writeTonePlaylist();
    quint16 port = 0;
    ASSERT_NO_FATAL_FAILURE(startPlaylistWithRemote(port));
    int cpu = -1;
    ASSERT_NO_FATAL_FAILURE(startOnOneProcessor(cpu));
    ASSERT_TRUE(orvanta::test::settleUntil([this] { return started(); }, 90000)) << startupLog().join(QLatin1Char('\n')).toStdString();
    const QRegularExpression posRe(QStringLiteral("<Playback pos=\"(\\d+)\"[^>]* state=\"play\""));
    const auto position = [&] {
        const QRegularExpressionMatch m = posRe.match(QString::fromUtf8(askRemote(port, "action=playbackinfo")));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return position() > 500; }, 30000));
    CpuLoad load(cpu, 6);
    ASSERT_EQ(load.Count(), 6);
    QThread::msleep(1000);
    QElapsedTimer t;
    const int p0 = position();
    t.start();
    QThread::msleep(12000);
    const int p1 = position();
    const double ratio = double(p1 - p0) / double(t.elapsed());
    std::printf("position advanced %d ms in %lld ms: %.3f of real time\n", p1 - p0, t.elapsed(), ratio);
    // Before the sound server's buffer was bounded by the output's own, this was 0.57 with or without load.
    EXPECT_GE(ratio, 0.9);
}

} // namespace
