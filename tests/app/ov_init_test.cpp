/*
 * Checks start-up helpers without starting the program: parsing of the delay option, the
 * single-instance lock in the data folder and its hand-over to a running instance, and the first
 * sound-device choice. Each lock test points the global DataFolder at a fresh scratch folder, so
 * the lock file "~tmp" and the restart marker live there. lockFree probes that lock from an open
 * file description of its own. Each device test builds a TSystemIni, stores a prior choice and
 * compares what the selection routines leave in its first output or input.
 */
#include "app/events/main_wndproc.h"
#include "app/startup/ov_init.h"
#include "app/startup/startup_devices.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_systemini.h"
#include "test_env.h"
#include "wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// One argument list and the delay in seconds that StartupDelaySeconds must read from it.
struct DelayCase
{
    QStringList Args;
    int Seconds;
};

class StartupDelay : public ::testing::TestWithParam<DelayCase>
{
};

TEST_P(StartupDelay, ReadsOnlyTheFirstExactOption)
{
    EXPECT_EQ(StartupDelaySeconds(GetParam().Args), GetParam().Seconds) << GetParam().Args.join(QLatin1Char(' ')).toStdString();
}

// Traced cases: no option, an empty value, a non-numeric value and a negative value all give 0.
// The name is case-sensitive, so --DELAY=5 gives 0. Of two --delay options the first one (3) wins.
// An oversized value comes back as 2147483.
INSTANTIATE_TEST_SUITE_P(
    Args, StartupDelay,
    ::testing::Values(DelayCase{{}, 0}, DelayCase{{QStringLiteral("--delay=0")}, 0},
                      DelayCase{{QStringLiteral("--delay=")}, 0}, DelayCase{{QStringLiteral("--delay=abc")}, 0},
                      DelayCase{{QStringLiteral("--delay=5")}, 5}, DelayCase{{QStringLiteral("--DELAY=5")}, 0},
                      DelayCase{{QStringLiteral("x"), QStringLiteral("--delay=3"), QStringLiteral("--delay=9")}, 3},
                      DelayCase{{QStringLiteral("--delay=-4")}, 0},
                      DelayCase{{QStringLiteral("--delay=99999999999")}, 2147483}));

// Whether another open file description could take the lock now.
bool lockFree(const QString &AFile)
{
    // flock locks belong to the open file description, so this fresh open conflicts with a lock
    // held through any other one, even in this process. A file that cannot be opened, missing
    // included, counts as free.
    const int fd = ::open(QFile::encodeName(AFile).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return true;
    // Non-blocking, so it returns at once; a lock taken here is dropped by the close below.
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

TEST(SingleInstance, LockIsHeldUntilReleasedAndTheFileStays)
{
    DataFolder = orvanta::test::makeScratchDir(QStringLiteral("lock")) + QLatin1Char('/');
    const QString lock = DataFolder + QStringLiteral("~tmp");
    QFile marker(GetRestartMarkerFileName());
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    // Left by a crashed run: present, but held by nobody.
    QFile stale(lock);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("old");
    stale.close();

    // false means this start goes on: a stale file held by nobody does not stop it, and taking the
    // lock empties the file and removes the marker.
    ASSERT_FALSE(CheckSingleInstance());
    EXPECT_TRUE(InstanceLockHeld());
    EXPECT_FALSE(lockFree(lock));
    EXPECT_EQ(QFileInfo(lock).size(), 0);
    EXPECT_FALSE(QFileInfo::exists(GetRestartMarkerFileName())) << "the start that takes the lock deletes the marker";

    // Releasing drops the lock but leaves the file, so the next start finds it and can lock it
    // again.
    ReleaseInstanceLock();
    EXPECT_FALSE(InstanceLockHeld());
    EXPECT_TRUE(lockFree(lock));
    EXPECT_TRUE(QFileInfo::exists(lock)) << "the lock file stays on disk";
}

TEST(SingleInstance, SecondStartHandsOverToTheRunningInstance)
{
    DataFolder = orvanta::test::makeScratchDir(QStringLiteral("handover")) + QLatin1Char('/');
    // The running instance: its receiver (this very program, so the executable matches) and its lock,
    // held through a descriptor of its own.
    orvanta::TMainWndProc running;
    // Counts activation messages; the second start must send exactly one.
    int told = 0;
    running.SetHandler(orvanta::WM_ACTIVATE_INSTANCE, [&told](qint64, qint64) { ++told; });
    QString err;
    ASSERT_TRUE(running.Listen(orvanta::InstanceKey(), &err)) << err.toStdString();
    // Locked through a descriptor separate from any that CheckSingleInstance opens, so the call
    // meets it as another instance's lock.
    const int fd = ::open(QFile::encodeName(DataFolder + QStringLiteral("~tmp")).constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);

    // true means this start must end: it must not take the lock and must notify the listener
    // instead.
    EXPECT_TRUE(CheckSingleInstance()) << "this start must end";
    EXPECT_FALSE(InstanceLockHeld());
    // The message arrives asynchronously, so events are processed for up to 5000 ms.
    orvanta::test::settleUntil([&] { return told > 0; }, 5000);
    EXPECT_EQ(told, 1);
    ::close(fd);
}

// One output case: the stored Method and DeviceID, the devices offered, the answer to the
// question, and the expected Method, DeviceID and whether the question was asked.
struct DeviceCase
{
    const char *Name;
    QString StoredId;
    int StoredMethod;
    TSoundDeviceList Devices;
    bool Answer;
    int Method;
    QString Id;
    bool Asked;
};

// Builds one device entry; its Name is "Name of " plus its Id.
TSoundDeviceInfo dev(int AMethod, int AIndex, const char *AId, bool AInput, bool ADefault, bool ALoopback = false)
{
    TSoundDeviceInfo d;
    d.Method = AMethod;
    d.Index = AIndex;
    d.Id = QString::fromLatin1(AId);
    d.Name = QStringLiteral("Name of ") + d.Id;
    d.IsInput = AInput;
    d.IsDefault = ADefault;
    d.IsLoopback = ALoopback;
    return d;
}

class StartupDevices : public ::testing::TestWithParam<DeviceCase>
{
};

TEST_P(StartupDevices, SettlesTheMainOutput)
{
    const DeviceCase &c = GetParam();
    TSystemIni ini;
    ini.PadDeviceLists();
    ini.OutputDevice->Items(0)->Method = c.StoredMethod;
    ini.OutputDevice->Items(0)->DeviceID = c.StoredId;
    bool asked = false;
    SelectStartupSoundDevices(ini, c.Devices, [&] {
        asked = true;
        return c.Answer;
    });
    EXPECT_EQ(asked, c.Asked) << c.Name;
    EXPECT_EQ(ini.OutputDevice->Items(0)->Method, c.Method) << c.Name;
    EXPECT_EQ(ini.OutputDevice->Items(0)->DeviceID, c.Id) << c.Name;
}

// A method-0 default output, two method-1 sinks of which sink.b is the default, and a default
// loopback input "mon" that :auto must not pick.
const TSoundDeviceList withSink = {dev(0, 1, "default", false, true), dev(1, 0, "sink.a", false, false),
                                   dev(1, 1, "sink.b", false, true), dev(1, 2, "mon", true, true, true)};
// An input only, so no output can be chosen and the question is asked.
const TSoundDeviceList noCard = {dev(1, 2, "mic", true, true)};

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupDevices,
    ::testing::Values(
        DeviceCase{"auto takes the default sink", QStringLiteral(":auto"), 1, withSink, true, 1, QStringLiteral("sink.b"), false},
        DeviceCase{"auto without a sink, no card, yes", QStringLiteral(":auto"), 1, noCard, true, 0, QStringLiteral(":decode"), true},
        DeviceCase{"auto without a sink, no card, no", QStringLiteral(":auto"), 1, noCard, false, 0, QStringLiteral(":default"), true},
        DeviceCase{"default with a card", QStringLiteral(":default"), 0, withSink, true, 0, QStringLiteral(":default"), false},
        DeviceCase{"a named device is left alone", QStringLiteral("sink.a"), 1, noCard, true, 1, QStringLiteral("sink.a"), false}));

TEST(StartupInputs, FirstInputTakesTheDefaultCaptureDevice)
{
    // With a default capture device the input takes mic.b; without one only Method becomes 1 and
    // "kept" stays. The default loopback and the non-default mic.a are not picked.
    for (bool withDefault : {true, false}) {
        TSystemIni ini;
        ini.PadDeviceLists();
        TInputDevice *in = ini.Inputs->Items(0);
        in->Method = -2;
        in->DeviceID = QStringLiteral("kept");
        TSoundDeviceList list = {dev(1, 0, "mon", true, true, true), dev(1, 1, "mic.a", true, false)};
        if (withDefault)
            list << dev(1, 2, "mic.b", true, true);
        AutoSelectWasapiInput(ini, list);
        EXPECT_EQ(in->Method, 1);
        EXPECT_EQ(in->DeviceID, withDefault ? QStringLiteral("mic.b") : QStringLiteral("kept"));
    }
}

} // namespace
