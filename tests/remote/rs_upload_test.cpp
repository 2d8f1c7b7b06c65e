/*
 * Exercises the remote advertisement upload from end to end. A Python script, run once per suite,
 * writes ZIP packages into a scratch folder. Each test wraps a package in the head that uploadBody
 * builds and posts it with curl to the server on FServer's port. It then checks the HTTP status,
 * the reply text, the files under the data folder's Temp/AdsRemote folders and the events the
 * scheduler received through the loader that SetUp installs. treeOf takes a snapshot of the data
 * folder before and after each refused upload, so "nothing written" is checked as an equal, sorted
 * list of paths and sizes.
 */
#include "remote_test_util.h"

#include "audio/playlist/m3u.h"
#include "core/schedule/schedule.h"
#include "qstring_print.h"
#include "remote/server/ov_remote.h"
#include "remote/upload/ads_upload.h"
#include "scheduler/engine/scheduler.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace remotetest;

namespace {

// Builds the packages into the folder argv[1]: a good one, two more, and the hostile ones.
const char *const kPackageScript = R"PY(
import io, math, os, struct, sys, wave, zipfile, zlib
out = sys.argv[1]
BOM = b'\xef\xbb\xbf'

def tone(freq):
    b = io.BytesIO()
    w = wave.open(b, 'wb'); w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000)
    w.writeframes(b''.join(struct.pack('<h', int(8000 * math.sin(2 * math.pi * freq * i / 8000))) for i in range(4000)))
    w.close()
    return b.getvalue()

def events(*names):
    t = ''
    for i, fn in enumerate(names):
        t += '[event%d]\r\nTaskName=[SpotPlanner]\r\nFileName=%s\r\n\r\n' % (i, fn)
    return BOM + t.encode('utf-8')

def pack(name, entries):
    with zipfile.ZipFile(os.path.join(out, name), 'w', zipfile.ZIP_DEFLATED) as z:
        for n, data in entries:
            z.writestr(n if isinstance(n, zipfile.ZipInfo) else zipfile.ZipInfo(n), data)

block1 = ('#EXTM3U\r\n#EXTINF:1,One\r\nC:\\Ads\\spot1.wav\r\n#EXTINF:1,Two\r\nC:\\Ads\\sp\u00f6t2.wav\r\n').encode('cp1252')
block2 = BOM + '#EXTM3U\r\nD:\\Other\\sp\u00f6t2.wav\r\n'.encode('utf-8')
good = [('Events.sdl', events('C:\\SpotPlanner\\Blocks\\block1.m3u', 'C:\\SpotPlanner\\Blocks\\block2.M3U8')),
        ('block1.m3u', block1), ('block2.M3U8', block2),
        ('spot1.wav', tone(440)), ('sp\u00f6t2.wav', tone(880))]
pack('good.zip', good)
pack('second.zip', [('Events.sdl', events('block3.m3u')), ('block3.m3u', b'#EXTM3U\r\nspot3.wav\r\n'),
                    ('spot3.wav', tone(660))])
pack('clear.zip', [('tmp_clear_events', b''), ('Events.sdl', events('/x/block4.m3u')),
                   ('block4.m3u', b'#EXTM3U\r\nspot4.wav\r\n'), ('spot4.wav', tone(550))])

# Hostile packages: each also carries a good events file, so only its one fault refuses it.
def hostile(name, extra):
    pack(name, good + extra)
hostile('dotdot.zip', [('../evil.txt', b'x')])
hostile('nested.zip', [('spots/../../evil.txt', b'x')])
hostile('backslash.zip', [('..\\evil.txt', b'x')])
hostile('absolute.zip', [(sys.argv[2], b'x')])
hostile('drive.zip', [('C:/evil.txt', b'x')])
link = zipfile.ZipInfo('link'); link.create_system = 3; link.external_attr = 0o120777 << 16
hostile('symlink.zip', [(link, '/etc/passwd')])
hostile('many.zip', [('f%04d.txt' % i, b'') for i in range(2001)])
pack('command_event.zip', [('Events.sdl', events('C:\\x\\poweroff.command'))])
pack('tab_event.zip', [('Events.sdl', events('block1.m3u\tpoweroff')), ('block1.m3u', block1)])
pack('command_item.zip', [('Events.sdl', events('block1.m3u')), ('block1.m3u', b'#EXTM3U\r\nC:\\reboot.command\r\n')])
with open(os.path.join(out, 'good.zip'), 'rb') as f:
    g = f.read()
open(os.path.join(out, 'truncated.zip'), 'wb').write(g[:len(g) // 2])
open(os.path.join(out, 'garbage.zip'), 'wb').write(b'PK\x03\x04' + bytes(range(256)) * 8)

# One deflated entry whose headers claim `size` bytes (Zip64); the data inflates to `real` zero bytes.
def bomb(name, size, real):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    block = c.compress(bytes(1 << 24)) + c.flush(zlib.Z_FULL_FLUSH)
    data = block * (real >> 24) + c.flush(zlib.Z_FINISH)
    n = b'big.wav'
    extra = struct.pack('<HHQQ', 1, 16, size, len(data))
    local = struct.pack('<IHHHHHIIIHH', 0x04034b50, 45, 0, 8, 0, 0x21, 0, 0xFFFFFFFF, 0xFFFFFFFF, len(n), len(extra)) + n + extra
    central = struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 45, 45, 0, 8, 0, 0x21, 0, 0xFFFFFFFF, 0xFFFFFFFF,
                          len(n), len(extra), 0, 0, 0, 0, 0) + n + extra
    body = local + data
    end = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 1, 1, len(central), len(body), 0)
    open(os.path.join(out, name), 'wb').write(body + central + end)
bomb('bomb.zip', 3 << 30, 3 << 30)
bomb('lying.zip', 1000, 64 << 20)
)PY";

// The advertisement tool's body: password length (7 bits a byte), UTF-16 LE password, type, package.
QByteArray uploadBody(const QString &APassword, qint32 AType, const QByteArray &APackage)
{
    QByteArray b;
    // The length counts the bytes of the UTF-16 text, two per QChar, so "pw" gives 4 and
    // kUploadPassword gives 128.
    quint32 len = quint32(APassword.size() * 2);
    // The low seven bits go first, with the high bit set while more bits follow: 128 gives
    // 0x00|0x80 = 0x80 and then 0x01. Because this is a do loop, a length of zero still writes one
    // 0x00 byte.
    do {
        quint8 byte = len & 0x7F;
        len >>= 7;
        if (len)
            byte |= 0x80;
        b.append(char(byte));
    } while (len);
    // Each UTF-16 unit is written low byte first, so 0x20AC becomes AC 20; a character beyond the
    // BMP is written as its two surrogate units.
    for (const QChar c : APassword) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    // The type is four little-endian bytes, so 1 becomes 01 00 00 00. The server answers type 2
    // with "E: Incorrect type".
    for (int i = 0; i < 4; ++i)
        b.append(char((quint32(AType) >> (8 * i)) & 0xFF));
    // The package follows the type directly, with no length of its own, so it runs to the end of
    // the body.
    return b + APackage;
}

// Every file and folder below ARoot, relative, with the size of files.
QStringList treeOf(const QString &ARoot)
{
    QStringList out;
    // Hidden and System are included so that a leftover hidden or system entry would also change
    // the snapshot.
    QDirIterator it(ARoot, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // Each line is the path with the root cut off, then a space and the size, so a file that
        // changed only in length still makes two snapshots differ.
        out << it.filePath().mid(ARoot.size()) + QLatin1Char(' ') + QString::number(it.fileInfo().size());
    }
    // The lines are sorted because the order of QDirIterator is not fixed; two snapshots then
    // compare equal exactly when they list the same entries.
    out.sort();
    return out;
}

QByteArray readBytes(const QString &AFileName)
{
    QFile f(AFileName);
    // A missing or unreadable file gives an empty array, so a comparison fails instead of the test
    // stopping.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// 64 characters, one beyond Latin-1: the length needs two bytes (0x80 0x01).
const QString kUploadPassword = QString(63, u'p') + QChar(0x20AC);

// The fixture gives each test fresh settings, a running server, a scheduler of its own and the
// packages that the suite built once.
class RemoteUploadTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The trailing slash lets package names be appended directly; the script's os.path.join
        // accepts it too.
        FPackages = orvanta::test::makeScratchDir(QStringLiteral("ads_packages")) + QLatin1Char('/');
        // The target sits in a scratch folder of its own; the script passes it as argv[2], and
        // absolute.zip uses it as an entry name so the hostile test can check that it never
        // appears.
        FAbsoluteTarget = orvanta::test::makeScratchDir(QStringLiteral("ads_outside")) + QStringLiteral("/abs.txt");
        QProcess p;
        p.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(kPackageScript), FPackages,
                                            FAbsoluteTarget});
        // Waits at most two minutes for the script.
        p.waitForFinished(120000);
        // A nonzero exit keeps the script's stderr, and SetUp then fails every test with that text
        // instead of running against packages that are absent.
        FScriptError = p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
    }
    void SetUp() override
    {
        ASSERT_TRUE(FScriptError.isEmpty()) << FScriptError.toStdString();
        ASSERT_GT(FServer.Port(), 0);
        // The server checks uploads against this password, which is the one that upload() always
        // sends.
        orvanta::remote::RemoteDispatcher().SetPassword(kUploadPassword);
        // Stored packages are placed below Temp/AdsRemote, so the Temp folder must exist before
        // the first upload.
        QDir().mkpath(DataFolder + QStringLiteral("Temp"));
        // The lambda forwards both the events file and the clear flag to this fixture's scheduler;
        // the clear.zip test shows the flag being honoured.
        orvanta::remote::SetAdsScheduleLoader(
            [this](const QString &AFileName, bool AClear) { return FScheduler.LoadAdsSchedule(AFileName, AClear); });
    }
    // The loader captures this, so it is removed before the fixture is destroyed; a later upload
    // then cannot reach a scheduler that no longer exists.
    void TearDown() override { orvanta::remote::SetAdsScheduleLoader({}); }

    CurlReply post(const QByteArray &ABody)
    {
        // The same body.bin is reused and truncated on every call.
        const QString file = FPackages + QStringLiteral("body.bin");
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ABody);
        f.close();
        // --data-binary with @file sends the bytes unchanged, including NULs and line ends.
        return curl({QStringLiteral("--data-binary"), QLatin1Char('@') + file, QStringLiteral("-H"),
                     QStringLiteral("Content-Type: application/octet-stream"),
                     QStringLiteral("http://127.0.0.1:%1/").arg(FServer.Port())});
    }
    // Always sends the correct password and type 1, so only the package decides the result.
    CurlReply upload(const QString &APackage) { return post(uploadBody(kUploadPassword, 1, package(APackage))); }
    static QByteArray package(const QString &AName) { return readBytes(FPackages + AName); }
    // The number is padded to two digits: folder(0) is ".../Temp/AdsRemote/00/", with a trailing
    // slash so that file names can be appended.
    QString folder(int N) const { return DataFolder + QStringLiteral("Temp/AdsRemote/%1/").arg(N, 2, 10, QLatin1Char('0')); }

    // The three static members are filled once in SetUpTestSuite and shared by every test of the
    // suite.
    static inline QString FPackages;
    static inline QString FAbsoluteTarget;
    static inline QString FScriptError;
    // Members are built in declaration order, so the settings scope exists before the server and
    // the scheduler, and it is destroyed after them.
    TSettingsScope FScope{QStringLiteral("remote_upload")};
    TRemoteServerScope FServer;
    orvanta::scheduler::TScheduler FScheduler;
};

TEST_F(RemoteUploadTest, PackageLandsInItsFolderAndItsEventsInTheScheduler)
{
    // A scheduled event that exists beforehand shows that an upload without the clear entry
    // appends events and keeps the earlier ones.
    FScheduler.Events().Add(std::make_unique<TSchedule>()).TaskName = QStringLiteral("News");
    const CurlReply r = upload(QStringLiteral("good.zip"));
    ASSERT_EQ(r.Status, 200) << r.Body.toStdString();
    EXPECT_EQ(r.Body, QByteArray("<HTML><BODY><B>200 OK</B></BODY></HTML>"));

    const QString f = folder(0);
    // The two staging names, the incoming folder and the received ZIP, are gone after a successful
    // upload.
    EXPECT_FALSE(QFileInfo::exists(DataFolder + QStringLiteral("Temp/AdsRemote.incoming")));
    EXPECT_FALSE(QFileInfo::exists(DataFolder + QStringLiteral("Temp/AdsRemote.zip")));
    // The count is the one earlier event plus the two events from Events.sdl, in that order.
    ASSERT_EQ(FScheduler.Events().Count(), 3);
    EXPECT_EQ(FScheduler.Events().At(0).TaskName, QStringLiteral("News"));
    EXPECT_EQ(FScheduler.Events().At(1).FileName, f + QStringLiteral("block1.m3u"));
    EXPECT_EQ(FScheduler.Events().At(2).FileName, f + QStringLiteral("block2.M3U8"));
    EXPECT_EQ(FScheduler.Events().At(2).TaskName, QStringLiteral("[SpotPlanner]"));

    // ".m3u" in the ANSI code page without a mark, ".M3U8" in UTF-8 with one; only the paths remain.
    const QByteArray fb = f.toUtf8();
    // The #EXTINF lines are dropped, each entry's folder becomes the package folder, and "ö" stays
    // the single cp1252 byte F6, so the file's encoding is kept.
    EXPECT_EQ(readBytes(f + QStringLiteral("block1.m3u")),
              "#EXTM3U\r\n" + fb + "spot1.wav\r\n" + fb + "sp\xF6t2.wav\r\n");
    EXPECT_EQ(readBytes(f + QStringLiteral("block2.M3U8")),
              "\xEF\xBB\xBF#EXTM3U\r\n" + fb + "sp\xC3\xB6t2.wav\r\n");
    // The playlists name the package's own audio, which arrived intact.
    QVector<orvanta::M3UItem> items;
    ASSERT_EQ(orvanta::readM3UFile(f + QStringLiteral("block1.m3u"), items), M3U_OK);
    ASSERT_EQ(items.size(), 2);
    for (const auto &i : items)
        EXPECT_TRUE(QFileInfo(i.Filename).isFile()) << i.Filename.toStdString();
    // 44 bytes of WAV header plus 4000 mono 16-bit samples at 8000 Hz make 8044 bytes.
    EXPECT_EQ(QFileInfo(f + QStringLiteral("spot1.wav")).size(), 44 + 8000);
}

TEST_F(RemoteUploadTest, PackagesAccumulateUntilOneClearsThem)
{
    ASSERT_EQ(upload(QStringLiteral("good.zip")).Status, 200);
    ASSERT_EQ(upload(QStringLiteral("second.zip")).Status, 200);
    // The first package stays in 00 while the second takes 01, with its playlist entry rewritten
    // to 01.
    EXPECT_TRUE(QFileInfo::exists(folder(0) + QStringLiteral("block1.m3u")));
    EXPECT_EQ(readBytes(folder(1) + QStringLiteral("block3.m3u")), "#EXTM3U\r\n" + folder(1).toUtf8() + "spot3.wav\r\n");
    // The count is two events from good.zip plus one from second.zip.
    EXPECT_EQ(FScheduler.Events().Count(), 3);

    // clear.zip carries tmp_clear_events, so the earlier folders are removed and the new package
    // takes 00.
    const CurlReply r = upload(QStringLiteral("clear.zip"));
    ASSERT_EQ(r.Status, 200) << r.Body.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder(1)));
    EXPECT_FALSE(QFileInfo::exists(folder(0) + QStringLiteral("block1.m3u")));
    EXPECT_TRUE(QFileInfo(folder(0) + QStringLiteral("spot4.wav")).isFile());
    // Only clear.zip's event remains; "/x/" was replaced by the package folder like any other
    // folder.
    ASSERT_EQ(FScheduler.Events().Count(), 1);
    EXPECT_EQ(FScheduler.Events().At(0).FileName, folder(0) + QStringLiteral("block4.m3u"));
}

// All packages together stay under a total: the oldest make room for a new one, and one larger than the
// total alone is refused with nothing written.
TEST_F(RemoteUploadTest, StoredPackagesStayUnderTheirTotal)
{
    orvanta::remote::TAdsPackageLimits limits;
    limits.MaxStoredBytes = 20000; // one package of two tones, or one of one tone, but never both
    orvanta::remote::SetAdsPackageLimits(limits);
    struct Step
    {
        const char *Package;
        int Status;
        const char *Present; // in folder 00 afterwards
        const char *Gone;
    };
    // Each tone file is 8044 bytes, so any two packages exceed 20000. Each upload therefore evicts
    // the one before it and lands in 00, which is why folder 01 never appears.
    const Step steps[] = {
        {"good.zip", 200, "block1.m3u", nullptr},
        {"second.zip", 200, "block3.m3u", "block1.m3u"},
        {"good.zip", 200, "block1.m3u", "block3.m3u"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.Package);
        const CurlReply r = upload(QString::fromLatin1(s.Package));
        EXPECT_EQ(r.Status, s.Status) << r.Body.toStdString();
        EXPECT_TRUE(QFileInfo::exists(folder(0) + QLatin1String(s.Present)));
        if (s.Gone) {
            EXPECT_FALSE(QFileInfo::exists(folder(0) + QLatin1String(s.Gone)));
        }
        EXPECT_FALSE(QFileInfo::exists(folder(1)));
    }
    // 10000 is less than good.zip's two tones (2 × 8044 = 16088), so the package cannot fit even
    // when everything stored is evicted.
    limits.MaxStoredBytes = 10000;
    orvanta::remote::SetAdsPackageLimits(limits);
    const QStringList before = treeOf(DataFolder);
    const CurlReply big = upload(QStringLiteral("good.zip"));
    // The limits are restored at once, before any check, so no later test inherits the small
    // total.
    orvanta::remote::SetAdsPackageLimits(orvanta::remote::TAdsPackageLimits{});
    EXPECT_EQ(big.Status, 500);
    EXPECT_TRUE(big.Body.contains("more than all packages may take together")) << big.Body.toStdString();
    // An equal tree shows that the stored package was not evicted for a package that was then
    // refused.
    EXPECT_EQ(treeOf(DataFolder), before);
}

TEST_F(RemoteUploadTest, UploadsAtTheSameTimeGetFoldersOfTheirOwn)
{
    QFile a(FPackages + QStringLiteral("body_a.bin")), b(FPackages + QStringLiteral("body_b.bin"));
    ASSERT_TRUE(a.open(QIODevice::WriteOnly) && b.open(QIODevice::WriteOnly));
    a.write(uploadBody(kUploadPassword, 1, package(QStringLiteral("good.zip"))));
    b.write(uploadBody(kUploadPassword, 1, package(QStringLiteral("second.zip"))));
    a.close();
    b.close();
    QProcess pa, pb;
    // Both curl processes are started before either is waited on, so the uploads overlap.
    for (auto [p, file] : {std::pair{&pa, &a}, std::pair{&pb, &b}})
        p->start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                          QStringLiteral("-w"), QStringLiteral("%{http_code}"),
                                          QStringLiteral("--data-binary"), QLatin1Char('@') + file->fileName(),
                                          QStringLiteral("-H"), QStringLiteral("Content-Type: application/zip"),
                                          QStringLiteral("http://127.0.0.1:%1/").arg(FServer.Port())});
    // The loop keeps this thread's event loop turning in 5 ms slices while both run, where
    // waitForFinished would block it.
    while (pa.state() != QProcess::NotRunning || pb.state() != QProcess::NotRunning)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(pa.readAllStandardOutput(), "200");
    EXPECT_EQ(pb.readAllStandardOutput(), "200");
    EXPECT_EQ(FScheduler.Events().Count(), 3);
    // Which upload finishes first is not fixed, so the folder holding good.zip decides where
    // second.zip must be.
    const bool goodFirst = QFileInfo::exists(folder(0) + QStringLiteral("block1.m3u"));
    EXPECT_TRUE(QFileInfo::exists(folder(goodFirst ? 1 : 0) + QStringLiteral("block3.m3u")));
    EXPECT_TRUE(QFileInfo::exists(folder(goodFirst ? 0 : 1) + QStringLiteral("spot1.wav")));
}

TEST_F(RemoteUploadTest, HostilePackagesAreRefusedWithNothingWritten)
{
    // An upload that succeeds first gives a stored package and an event, which every refused
    // upload must leave untouched.
    ASSERT_EQ(upload(QStringLiteral("second.zip")).Status, 200);
    const QStringList before = treeOf(DataFolder);
    struct Case
    {
        const char *Package;
        const char *Reason;
    };
    // Every hostile package also holds good.zip's files, so its one extra fault is the only reason
    // for refusal. lying.zip claims 1000 bytes but inflates to 64 MiB, and truncated.zip is
    // good.zip cut in half.
    const Case cases[] = {
        {"dotdot.zip", "outside its folder"},       {"nested.zip", "outside its folder"},
        {"backslash.zip", "outside its folder"},    {"absolute.zip", "outside its folder"},
        {"drive.zip", "outside its folder"},        {"symlink.zip", "link"},
        {"many.zip", "more than 2000 files"},       {"bomb.zip", "inflates to more than"},
        {"lying.zip", "big.wav"},                   {"truncated.zip", "ZIP"},
        {"garbage.zip", "ZIP"},                     {"command_event.zip", "may not run: \"poweroff\""},
        {"tab_event.zip", "control character"},     {"command_item.zip", "may not run: \"reboot\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Package);
        const CurlReply r = upload(QString::fromLatin1(c.Package));
        EXPECT_EQ(r.Status, 500);
        EXPECT_TRUE(r.Body.contains(c.Reason)) << r.Body.toStdString();
        // The tree is compared after each case, so one refusal that leaves files behind cannot be
        // hidden by another.
        EXPECT_EQ(treeOf(DataFolder), before);
        EXPECT_FALSE(QFileInfo::exists(FAbsoluteTarget));
    }
    // This is the folder that a "../evil.txt" entry would reach from the data folder.
    EXPECT_FALSE(QFileInfo::exists(DataFolder + QStringLiteral("../evil.txt")));
    // The count is only the event from second.zip.
    EXPECT_EQ(FScheduler.Events().Count(), 1);
}

TEST_F(RemoteUploadTest, BadHeadsAreAnsweredAndWriteNothing)
{
    const QStringList before = treeOf(DataFolder);
    // A valid package is reused, so each case fails on its head alone.
    const QByteArray good = package(QStringLiteral("good.zip"));
    struct Case
    {
        const char *Name;
        QByteArray Body;
        int Status;
        const char *Reply;
    };
    // Six 0x80 bytes keep asking for another length byte. FF FF FF FF 7F carries 4 × 7 + 7 = 35
    // bits. "\x10pw" claims 16 password bytes but only 2 follow. Compared with uploadBody, the
    // password comparison is case sensitive.
    const Case cases[] = {
        {"wrong password", uploadBody(QStringLiteral("pw"), 1, good), 400, "E: Incorrect password"},
        {"password in other case", uploadBody(kUploadPassword.toUpper(), 1, good), 400, "E: Incorrect password"},
        {"type 2", uploadBody(kUploadPassword, 2, good), 400, "E: Incorrect type"},
        {"six length bytes", QByteArray(6, '\x80') + good, 500, "longer than five bytes"},
        {"length beyond 32 bits", QByteArray("\xFF\xFF\xFF\xFF\x7F", 5) + good, 500, "too large"},
        {"short body", QByteArray("\x10pw", 3), 500, "shorter than its head"},
        {"empty body", QByteArray(), 500, "ends inside its password length"},
        {"no package", uploadBody(kUploadPassword, 1, {}), 500, "ZIP"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const CurlReply r = post(c.Body);
        EXPECT_EQ(r.Status, c.Status);
        EXPECT_TRUE(r.Body.contains(c.Reply)) << r.Body.toStdString();
        // A wrong password is answered no sooner than 200 ms after the request, as timed by the
        // reply's Ms.
        if (c.Status == 400 && QByteArray(c.Reply).contains("password")) {
            EXPECT_GE(r.Ms, 200);
        }
        EXPECT_EQ(treeOf(DataFolder), before);
    }
    // No event reached the scheduler in any case.
    EXPECT_EQ(FScheduler.Events().Count(), 0);
}

TEST_F(RemoteUploadTest, WithoutASchedulerNothingIsStored)
{
    // With no loader, the upload is refused before anything is stored, as the unchanged tree
    // shows.
    orvanta::remote::SetAdsScheduleLoader({});
    const QStringList before = treeOf(DataFolder);
    const CurlReply r = upload(QStringLiteral("good.zip"));
    EXPECT_EQ(r.Status, 500);
    EXPECT_TRUE(r.Body.contains("scheduler is not running"));
    EXPECT_EQ(treeOf(DataFolder), before);
}

} // namespace
