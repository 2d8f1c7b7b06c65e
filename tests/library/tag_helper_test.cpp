// The tag helper as a real child process: served requests, a helper killed in the middle of one, a reply
// that comes too late, and track information written and read back through it and in this process.
#include "media_fixture.h"
#include "qstring_print.h"
#include "test_env.h"

#include "library/db/dm_sqlite.h"
#include "library/info/helper_client.h"
#include "library/info/tag_manager.h"
#include "library/info/tagger.h"
#include "library/library_storage.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>

using namespace orvanta::library;

namespace {

class TagHelper : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Dir = orvanta::test::makeScratchDir(QStringLiteral("taghelper"));
        SetTagHelperProgram(QStringLiteral(ORVANTA_HELPER_PATH));
        UseHelper(true);
        Mp3 = MakeAudioFile(Dir, QStringLiteral("one.mp3"), QStringLiteral("First title"), QStringLiteral("First artist"));
        Flac = MakeAudioFile(Dir, QStringLiteral("two.flac"), QStringLiteral("Second title"), QStringLiteral("Second artist"));
        ASSERT_FALSE(Mp3.isEmpty());
        ASSERT_FALSE(Flac.isEmpty());
    }
    void TearDown() override { UseHelper(false); }

    static void UseHelper(bool AOn)
    {
        SetUseTagReadHelper(AOn);
        InitTagLibLoader();
    }
    static THelperProcess &Helper() { return dynamic_cast<TTagLibExternal &>(GetTagLibLoader()).Helper(); }

    static int Read(const QString &AFile, QString &ATitle)
    {
        TTagLibTags t;
        QMutexLocker lock(&TagLibLock());
        const int rc = GetTagLibLoader().ReadTag(AFile, false, t);
        ATitle = t.Title;
        return rc;
    }

    QString Fifo(const char *AName)
    {
        const QString fn = Dir + QLatin1Char('/') + QLatin1String(AName);
        EXPECT_EQ(mkfifo(QFile::encodeName(fn).constData(), 0600), 0);
        return fn;
    }

    QString Dir, Mp3, Flac;
};

} // namespace

TEST_F(TagHelper, ServesTheSameAnswersAsTheLibraryInProcess)
{
    QString title;
    ASSERT_EQ(Read(Mp3, title), 0) << Helper().LastError().toStdString();
    EXPECT_EQ(title, QStringLiteral("First title"));
    const pid_t pid = Helper().Pid();
    EXPECT_GT(pid, 0);
    ASSERT_EQ(Read(Flac, title), 0);
    EXPECT_EQ(title, QStringLiteral("Second title"));
    EXPECT_EQ(Helper().Pid(), pid); // one helper serves them all
    const QString viaHelper = GetAudioPropertiesText(Mp3);
    TTagLibTagger w;
    w.Title = QStringLiteral("Written by the helper é");
    w.Artist = QStringLiteral("A");
    w.Year = QStringLiteral("2001");
    ASSERT_TRUE(w.SaveToFile(Flac));
    UseHelper(false);
    EXPECT_EQ(GetAudioPropertiesText(Mp3), viaHelper);
    TTagLibTagger r;
    ASSERT_TRUE(r.ReadFromFile(Flac));
    EXPECT_EQ(r.Title, QStringLiteral("Written by the helper é"));
    EXPECT_EQ(r.Year, QStringLiteral("2001"));
    EXPECT_EQ(Read(Dir + QStringLiteral("/missing.mp3"), title), -1);
}

TEST_F(TagHelper, AKilledHelperFailsItsRequestAndComesBack)
{
    QString title;
    ASSERT_EQ(Read(Mp3, title), 0);
    const pid_t first = Helper().Pid();
    const QString stuck = Fifo("stuck.mp3"); // the helper blocks opening it, like a hung network file
    QElapsedTimer timer;
    timer.start();
    auto pending = std::async(std::launch::async, [&] {
        QString t;
        return Read(stuck, t);
    });
    QThread::msleep(150);
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    EXPECT_EQ(pending.get(), -1);
    EXPECT_LT(timer.elapsed(), 150 + 500); // within the reply wait
    // Within 5 s of the launch no new helper is started: the request fails at once.
    timer.restart();
    EXPECT_EQ(Read(Mp3, title), -1);
    EXPECT_LT(timer.elapsed(), 1000);
    QThread::msleep(5100);
    ASSERT_EQ(Read(Flac, title), 0) << Helper().LastError().toStdString();
    EXPECT_EQ(title, QStringLiteral("Second title"));
    EXPECT_NE(Helper().Pid(), first);
}

// A stand-in helper (same protocol) that answers its first read after 700 ms and every other one at once,
// each with the file name it was asked for as the title.
const char SlowHelper[] = R"(#!/usr/bin/python3
import socket, struct, sys, time
s = socket.socket(socket.AF_UNIX); s.connect(sys.argv[2])
def recv(n):
    b = b''
    while len(b) < n:
        c = s.recv(n - len(b))
        if not c: sys.exit(0)
        b += c
    return b
def rec(b): return struct.pack('<i', len(b)) + b
def txt(t): return rec(t.encode('utf-16-le'))
first = True
while True:
    n, i, code = struct.unpack('<III', recv(12)); body = recv(n - 8)
    if code == 32874: out = struct.pack('<i', 1)
    else:
        name = body[4:].decode('utf-16-le')
        if first: time.sleep(0.7); first = False
        out = txt('0') + txt('artist') + txt('') + txt(name) + txt('') * 2 + txt('0') + txt('') * 2 + rec(b'')
    s.sendall(struct.pack('<III', 8 + len(out), i, code) + out)
)";

TEST_F(TagHelper, ALateReplyNeverReachesTheNextFile)
{
    const QString script = Dir + QStringLiteral("/slow_helper.py");
    WriteAll(script, SlowHelper);
    ASSERT_TRUE(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    SetTagHelperProgram(script);
    UseHelper(true);
    QString title;
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(Read(QStringLiteral("/music/a.mp3"), title), -1); // no reply within 500 ms
    EXPECT_GE(timer.elapsed(), 450);
    const pid_t pid = Helper().Pid();
    QThread::msleep(400); // the late reply is now waiting in the connection
    ASSERT_EQ(Read(QStringLiteral("/music/b.mp3"), title), 0);
    EXPECT_EQ(title, QStringLiteral("/music/b.mp3"));
    ASSERT_EQ(Read(QStringLiteral("/music/c.mp3"), title), 0);
    EXPECT_EQ(title, QStringLiteral("/music/c.mp3"));
    EXPECT_EQ(Helper().Pid(), pid);
    SetTagHelperProgram(QStringLiteral(ORVANTA_HELPER_PATH));
}

// Many reads go to the helper together; each file gets its own answer, the same as in process, also when
// the first answer comes too late (the rest then go one at a time and the late replies are dropped).
TEST_F(TagHelper, ManyReadsGoOutTogetherAndEachGetsItsOwnAnswer)
{
    const QStringList real = {Mp3, Dir + QStringLiteral("/missing.mp3"), Flac};
    QList<int> codes, inProcessCodes;
    QList<TTagLibTags> tags, inProcessTags;
    ReadTagsLocked(real, codes, tags);
    UseHelper(false);
    ReadTagsLocked(real, inProcessCodes, inProcessTags);
    EXPECT_EQ(codes, inProcessCodes);
    EXPECT_EQ(codes, (QList<int>{0, -1, 0}));
    ASSERT_EQ(tags.size(), 3);
    ASSERT_EQ(inProcessTags.size(), 3);
    for (int k : {0, 2}) {
        EXPECT_EQ(tags[k].Title, inProcessTags[k].Title);
        EXPECT_EQ(tags[k].Artist, inProcessTags[k].Artist);
    }
    EXPECT_EQ(tags[2].Title, QStringLiteral("Second title"));

    const QString script = Dir + QStringLiteral("/slow_helper.py");
    WriteAll(script, SlowHelper);
    ASSERT_TRUE(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    SetTagHelperProgram(script);
    UseHelper(true);
    QStringList files; // more than go out at once
    for (int i = 0; i < 37; ++i)
        files << QStringLiteral("/music/%1.mp3").arg(i);
    for (int round = 0; round < 2; ++round) { // the first answer late, then all at once
        SCOPED_TRACE(round);
        ReadTagsLocked(files, codes, tags);
        ASSERT_EQ(codes.size(), files.size());
        ASSERT_EQ(tags.size(), files.size());
        for (qsizetype k = 0; k < files.size(); ++k) {
            EXPECT_EQ(codes[k], 0) << k;
            EXPECT_EQ(tags[k].Title, files[k]);
        }
    }
    SetTagHelperProgram(QStringLiteral(ORVANTA_HELPER_PATH));
}

TEST_F(TagHelper, TrackInformationRoundTripsThroughTheHelperAndInProcess)
{
    for (const TAddInfoStorageType storage : {aiAPE, aiSQLite}) {
        TDatabaseParams p;
        p.DBPath = Dir + (storage == aiAPE ? QStringLiteral("/ape.db") : QStringLiteral("/sql.db"));
        p.UsrDir = Dir + QLatin1Char('/');
        InitAdditionalInfoStorage(storage, p);
        ASSERT_TRUE(dmSQLite && dmSQLite->PingResult());
        for (const bool writeThroughHelper : {true, false}) {
            for (const QString &fn : {Mp3, Flac}) {
                SCOPED_TRACE(::testing::Message() << fn.toStdString() << " storage " << int(storage) << " helper writes "
                                                  << writeThroughHelper);
                UseHelper(writeThroughHelper);
                TPlaylistEntry t;
                // Every tag field differs, so that two fields swapped on any path show.
                t.Title = QStringLiteral("Round trip %1").arg(writeThroughHelper);
                t.Artist = QStringLiteral("Artist");
                t.Album = QStringLiteral("Album");
                t.Comment = QStringLiteral("Comment");
                t.Genre = QStringLiteral("Genre");
                t.Year = QStringLiteral("1987");
                t.CueIn = 1200;
                t.CueOut = 50000;
                t.Level = -2.25;
                t.TagsList = QStringLiteral("morning\tnews");
                EXPECT_EQ(WriteTrackInfo(fn, t, wfAddInfo), trTag | trAdd);
                UseHelper(!writeThroughHelper);
                dmSQLite->CachePurge();
                // First from the file, then from the tag cache the first read filled.
                for (const char *from : {"file", "cache"}) {
                    SCOPED_TRACE(from);
                    TPlaylistEntry back;
                    EXPECT_EQ(ReadTrackInfo(fn, back, rfAddInfo) & (trTag | trAdd), trTag | trAdd);
                    EXPECT_EQ(QStringList({back.Title, back.Artist, back.Album, back.Comment, back.Genre, back.Year}),
                              QStringList({t.Title, t.Artist, t.Album, t.Comment, t.Genre, t.Year}));
                    EXPECT_EQ(back.CueIn, 1200);
                    EXPECT_EQ(back.CueOut, 50000);
                    EXPECT_EQ(back.Level, -2.25);
                    EXPECT_EQ(back.TagsList, t.TagsList);
                }
            }
        }
    }
}

namespace {

// The stand-in helper without the delay, noting every file it is asked to read in a log beside itself.
QByteArray countingHelper()
{
    QByteArray script = SlowHelper;
    script.replace("        if first: time.sleep(0.7); first = False\n",
                   "        with open(sys.argv[0] + '.log', 'a') as log: log.write(name + '\\n')\n");
    return script;
}

QStringList readLog(const QString &AScript)
{
    return QString::fromUtf8(ReadAll(AScript + QStringLiteral(".log"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// Reads sent ahead keep their replies when another request is answered before they are taken: nothing is
// asked of the helper twice.
TEST_F(TagHelper, RepliesOfReadsStillOutSurviveAnotherRequest)
{
    const QString script = Dir + QStringLiteral("/counting_helper.py");
    WriteAll(script, countingHelper());
    ASSERT_TRUE(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    SetTagHelperProgram(script);
    UseHelper(true);
    const QStringList batch = {QStringLiteral("/music/a.mp3"), QStringLiteral("/music/b.mp3"), QStringLiteral("/music/c.mp3")};
    TTagRequests out;
    ASSERT_TRUE(SendTagsLocked(batch, out));
    EXPECT_NE(out.First, 0u);
    QString title;
    ASSERT_EQ(Read(QStringLiteral("/music/d.mp3"), title), 0);
    EXPECT_EQ(title, QStringLiteral("/music/d.mp3"));
    QList<int> codes;
    QList<TTagLibTags> tags;
    TakeTagsLocked(out, codes, tags);
    ASSERT_EQ(codes, (QList<int>{0, 0, 0}));
    for (qsizetype k = 0; k < batch.size(); ++k)
        EXPECT_EQ(tags[k].Title, batch[k]);
    EXPECT_EQ(readLog(script), batch + QStringList{QStringLiteral("/music/d.mp3")});
    SetTagHelperProgram(QStringLiteral(ORVANTA_HELPER_PATH));
}

// A read of many through the helper asks for the next share while it stores one: every file gets its own
// tags and row, and a file listed twice, also on both sides of a share's end, is read once.
TEST_F(TagHelper, ManyFilesAcrossSharesAreEachReadOnce)
{
    TDatabaseParams p;
    p.DBPath = Dir + QStringLiteral("/many.db");
    p.UsrDir = Dir + QLatin1Char('/');
    InitAdditionalInfoStorage(aiSQLite, p);
    ASSERT_TRUE(dmSQLite && dmSQLite->PingResult());
    const QString script = Dir + QStringLiteral("/counting_helper.py");
    WriteAll(script, countingHelper());
    ASSERT_TRUE(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    SetTagHelperProgram(script);
    UseHelper(true);
    QStringList files;
    for (int i = 0; i < 200; ++i) {
        files << Dir + QStringLiteral("/%1.mp3").arg(i, 3, 10, QLatin1Char('0'));
        WriteAll(files.last(), QByteArray("not read here"));
    }
    files[64] = files[63];  // the first share's last file starts the second
    files[150] = files[10]; // a third share's file was in the first
    QList<TPlaylistEntry> entries;
    QList<int> results;
    std::unique_ptr<QThread> reader(QThread::create([&] { ReadTrackInfoMany(files, entries, results, rfAddInfo); }));
    reader->start();
    reader->wait();
    ASSERT_EQ(results.size(), files.size());
    QSet<qint64> ids;
    for (qsizetype k = 0; k < files.size(); ++k) {
        SCOPED_TRACE(files[k].toStdString());
        EXPECT_TRUE(results[k] & trTag);
        EXPECT_EQ(entries[k].Title, files[k]);
        EXPECT_NE(entries[k].TrackId, -1);
        ids.insert(entries[k].TrackId);
    }
    EXPECT_EQ(entries[64].TrackId, entries[63].TrackId);
    EXPECT_EQ(entries[150].TrackId, entries[10].TrackId);
    EXPECT_EQ(ids.size(), 198);
    QStringList once = files;
    once.removeDuplicates();
    QStringList asked = readLog(script);
    EXPECT_EQ(asked.size(), once.size());
    asked.removeDuplicates();
    EXPECT_EQ(asked.size(), once.size());
    SetTagHelperProgram(QStringLiteral(ORVANTA_HELPER_PATH));
}
