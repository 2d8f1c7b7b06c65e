// The sibling programs' records: their layout, what the window does with each kind, and the socket they
// arrive by, driven from a real second process (one of them run by another user).

#include "services/mainwindow/sibling_msgs.h"

#include "core/schedule/schedule.h"
#include "platform/wndmsg/wnd_server.h"
#include "test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace {

using namespace orvanta;

// Fake target for TSiblingMessages that only records each call, so a test can check what a record
// led to by reading these lists instead of watching a window.
struct TSiblingFake : ISiblingTarget
{
    // Returned by DataFolder(); the refusal test points it at a subfolder so that paths beside it
    // fall outside.
    QString Folder;
    QStringList Loaded;
    // Kept in step with Loaded: entry i is the ADeleteOld flag of the i-th load.
    QList<bool> LoadedFlags;
    // Owns every event handed over by AddScheduleEvent, in arrival order; two identical records
    // give two entries.
    std::vector<std::unique_ptr<TSchedule>> Events;
    QStringList NewTexts;
    // One entry per refused record; the refusal test expects exactly one for each of its eight bad
    // records.
    QStringList Reports;

    QString DataFolder() const override { return Folder; }
    // Always succeeds, so a test sees only whether the file was passed on, not what loading it
    // would do.
    bool LoadAdsSchedule(const QString &AFileName, bool ADeleteOld) override
    {
        Loaded << AFileName;
        LoadedFlags << ADeleteOld;
        return true;
    }
    // Takes the text before the first '|', then everything after its first space, trimmed:
    // "makelibrary Rock|/music/rock" gives "makelibrary Rock" and then "Rock", which the event's
    // task name is built from.
    QString LibraryName(const QString &ACommand) const override
    {
        return ACommand.section(QLatin1Char('|'), 0, 0).section(QLatin1Char(' '), 1).trimmed();
    }
    // Takes ownership of the event; the test reads it back through Events.
    void AddScheduleEvent(std::unique_ptr<TSchedule> AEvent) override { Events.push_back(std::move(AEvent)); }
    void NewEventText(const QString &AText) override { NewTexts << AText; }
    void Report(const QString &AText) override { Reports << AText; }
};

// Pins the byte layouts: a file-name record is 2052 bytes with UTF-16LE text from offset 0 and the
// flag at byte 2050; a library record is 4120 bytes with seven day characters, a little-endian
// double at 8 and the UTF-16LE command from 16.
TEST(SiblingRecords, LayoutsAreExactAndTextsEndAtTheirZero)
{
    const QByteArray f = EncodeFileNameRecord({QStringLiteral("Ads/Événements.txt"), true});
    ASSERT_EQ(f.size(), 2052);
    EXPECT_EQ(qFromLittleEndian<quint16>(f.constData()), u'A');
    EXPECT_EQ(f.at(2050), 1);
    const auto back = DecodeFileNameRecord(f);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Text, QStringLiteral("Ads/Événements.txt"));
    EXPECT_TRUE(back->Flag);

    TLibraryUpdateRecord lib;
    lib.Days = {'1', '0', '1', '0', '1', '0', '1'};
    lib.Time = 46000.75;
    lib.Command = QStringLiteral("makelibrary Pop|/music/pop");
    const QByteArray l = EncodeLibraryUpdateRecord(lib);
    ASSERT_EQ(l.size(), 4120);
    EXPECT_EQ(QByteArray(l.constData(), 7), QByteArray("1010101"));
    EXPECT_EQ(qFromLittleEndian<double>(l.constData() + 8), 46000.75);
    EXPECT_EQ(qFromLittleEndian<quint16>(l.constData() + 16), u'm');
    const auto lb = DecodeLibraryUpdateRecord(l);
    ASSERT_TRUE(lb);
    EXPECT_EQ(lb->Command, lib.Command);
    EXPECT_EQ(lb->Days, lib.Days);

    // A name that fills the field is cut so that a zero unit ends it.
    const QString longName(2000, QLatin1Char('x'));
    // 2000 characters do not fit, so the answer keeps 1024 units and puts a zero unit in the last
    // slot at byte 2048, making the record 2050 bytes.
    const QByteArray a = EncodeNeighbourAnswer(longName);
    ASSERT_EQ(a.size(), 2050);
    EXPECT_EQ(qFromLittleEndian<quint16>(a.constData() + 2048), 0);
    EXPECT_EQ(DecodeNeighbourAnswer(a), QString(1024, QLatin1Char('x')));

    // A text without its zero ends at the field's end instead of reading past it.
    QByteArray full(2052, '\0');
    // Fills all 1025 text units (2050 bytes) with no terminator; the decoder must stop at the
    // field end and return exactly 1025 characters.
    for (int i = 0; i < 1025; ++i)
        qToLittleEndian<quint16>(u'y', full.data() + 2 * i);
    EXPECT_EQ(DecodeFileNameRecord(full)->Text.size(), 1025);
}

// Each record kind reaches its own target call with its own answer: ads events and new-event text
// answer 0, an accepted library update answers 1.
TEST(SiblingRecords, EachKindDoesWhatItCarriesAndWrongSizesAreIgnored)
{
    QTemporaryDir data;
    TSiblingFake t;
    t.Folder = data.path();
    TSiblingMessages m(&t);
    const QString ads = data.filePath(QStringLiteral("Ads/week.txt"));

    EXPECT_EQ(m.CopyData(CopyDataAdsEvents, EncodeFileNameRecord({ads, true})), 0);
    EXPECT_EQ(t.Loaded, QStringList{ads});
    EXPECT_EQ(t.LoadedFlags, QList<bool>{true});

    TLibraryUpdateRecord lib;
    lib.Days = {'0', '1', '1', '1', '1', '1', '0'};
    lib.Time = 46001.25;
    // Spaces around the command are trimmed before it becomes the event's FileName, and its
    // library name "Rock" gives the task name "LibraryUpdate-Rock".
    lib.Command = QStringLiteral("  makelibrary Rock|/music/rock  ");
    // Two records with the same command add two events.
    EXPECT_EQ(m.CopyData(CopyDataLibraryUpdate, EncodeLibraryUpdateRecord(lib)), 1);
    EXPECT_EQ(m.CopyData(CopyDataLibraryUpdate, EncodeLibraryUpdateRecord(lib)), 1);
    ASSERT_EQ(t.Events.size(), 2u);
    const TSchedule &e = *t.Events.front();
    EXPECT_EQ(e.TaskName, QStringLiteral("LibraryUpdate-Rock"));
    EXPECT_EQ(e.FileName, QStringLiteral("makelibrary Rock|/music/rock"));
    EXPECT_EQ(e.Time, 46001.25);
    EXPECT_TRUE(e.UseDaysOfWeek);
    EXPECT_EQ(QByteArray(e.Days.data(), 7), QByteArray("0111110"));

    EXPECT_EQ(m.CopyData(CopyDataNewEventText, EncodeFileNameRecord({QStringLiteral("/music/jingle.mp3"), false})), 0);
    EXPECT_EQ(t.NewTexts, QStringList{QStringLiteral("/music/jingle.mp3")});

    // Two bytes short, two bytes short, one byte long and an unknown kind: each must answer 0,
    // reach no target call and, unlike a refused content, add no report.
    struct { qint64 Kind; QByteArray Data; } ignored[] = {
        {CopyDataAdsEvents, EncodeFileNameRecord({ads, false}).left(2050)},
        {CopyDataLibraryUpdate, EncodeLibraryUpdateRecord(lib).left(4118)},
        {CopyDataNewEventText, EncodeFileNameRecord({ads, false}) + '\0'},
        {0x8090, EncodeFileNameRecord({ads, false})},
    };
    for (const auto &c : ignored)
        EXPECT_EQ(m.CopyData(c.Kind, c.Data), 0) << c.Kind;
    EXPECT_EQ(t.Loaded.size(), 1);
    EXPECT_EQ(t.Events.size(), 2u);
    EXPECT_EQ(t.NewTexts.size(), 1);
    EXPECT_TRUE(t.Reports.isEmpty());
}

// Refusals that do report: events files outside the data folder and library commands other than a
// plain makelibrary.
TEST(SiblingRecords, EventsFilesOutsideTheDataFolderAndOtherCommandsAreRefused)
{
    QTemporaryDir data;
    TSiblingFake t;
    t.Folder = data.path() + QStringLiteral("/Data");
    QDir().mkpath(t.Folder);
    TSiblingMessages m(&t);
    // Covers an absolute path elsewhere, a ".." climb out of the folder, a sibling folder whose
    // name only starts with the data folder's name ("Data2"), and an empty name.
    const QString outside[] = {
        QStringLiteral("/etc/passwd"), t.Folder + QStringLiteral("/../secret.txt"),
        data.path() + QStringLiteral("/Data2/ads.txt"), QString(),
    };
    for (const QString &f : outside)
        EXPECT_EQ(m.CopyData(CopyDataAdsEvents, EncodeFileNameRecord({f, false})), 0) << f.toStdString();
    EXPECT_TRUE(t.Loaded.isEmpty());

    // A different command, a valid command with a second line appended, a word that only starts
    // with "makelibrary", and an empty command.
    const QString commands[] = {
        QStringLiteral("run /bin/sh -c reboot"), QStringLiteral("makelibrary Pop|/music\nrun /bin/rm"),
        QStringLiteral("makelibraryX"), QString(),
    };
    for (const QString &c : commands) {
        TLibraryUpdateRecord lib;
        lib.Command = c;
        EXPECT_EQ(m.CopyData(CopyDataLibraryUpdate, EncodeLibraryUpdateRecord(lib)), 0) << c.toStdString();
    }
    EXPECT_TRUE(t.Events.empty());
    // Four refused files plus four refused commands: one report each.
    EXPECT_EQ(t.Reports.size(), 8);
}

// Rows 1, 2, 3 and 5 (comment, pause, empty, URL) are skipped; only rows 0, 4 and 6 count as
// tracks.
TEST(SiblingRecords, NeighbourRowsSkipEverythingButPlainFiles)
{
    const QStringList rows = {
        QStringLiteral("/m/a.mp3"), QStringLiteral("News at six.comment"), QStringLiteral("pause 00:05"), QString(),
        QStringLiteral("/m/b.mp3"), QStringLiteral("http://radio/stream"), QStringLiteral("/m/c.mp3"),
    };
    // From 4 backwards skips rows 3 to 1 and lands on 0; no track past either end, a zero
    // direction, and a start outside the list all give -1; a direction of 5 still moves to the
    // next track (6), not five rows on.
    struct { int From; int Dir; int Row; } cases[] = {
        {4, -1, 0}, {0, 1, 4}, {4, 1, 6}, {6, 1, -1}, {0, -1, -1}, {4, 0, -1}, {-1, 1, -1}, {9, -1, -1}, {4, 5, 6},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NeighbourTrackRow(rows, c.From, c.Dir), c.Row) << c.From << " " << c.Dir;
}

// Taking returns every added file in order and empties the list, so a second take finds nothing.
TEST(SiblingRecords, EditedFilesAreTakenAsAWhole)
{
    AddCueBenchEditedFile(QStringLiteral("/m/a.mp3"));
    AddCueBenchEditedFile(QStringLiteral("/m/b.mp3"));
    EXPECT_EQ(TakeCueBenchEditedFiles(), (QStringList{QStringLiteral("/m/a.mp3"), QStringLiteral("/m/b.mp3")}));
    EXPECT_TRUE(TakeCueBenchEditedFiles().isEmpty());
}

// A second process that sends one encoded record to the socket at APath (as user AUid when it is not
// -1) and exits 0 with the answer on its pipe, or 1 when it was refused.
struct TSiblingSender
{
    // -1 when the pipe could not be made; no child was started then.
    pid_t Pid = -1;
    // Read end of the pipe the child writes its eight-byte answer to; FinishSiblingSender closes
    // it.
    int ReadFd = -1;
};

// Exit codes: 0 answer delivered, 1 connect, send or reply failed (a refusal closes the socket
// before eight bytes arrive), 2 pipe write failed, 3 user switch failed.
TSiblingSender StartSiblingSender(const QString &APath, const QByteArray &AWire, int AUid)
{
    const QByteArray path = QFile::encodeName(APath);
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here on.
        ::close(fds[0]);
        // The group is set before the user because once the user id is dropped, setgid is no
        // longer permitted.
        if (AUid >= 0 && (::setgid(gid_t(AUid)) != 0 || ::setuid(uid_t(AUid)) != 0))
            ::_exit(3);
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // Copies at most one byte less than sun_path holds; addr was zero-initialised, so the path
        // always ends in a zero.
        std::memcpy(addr.sun_path, path.constData(), size_t(qMin<qsizetype>(path.size(), sizeof(addr.sun_path) - 1)));
        if (s < 0 || ::connect(s, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0)
            ::_exit(1);
        if (::write(s, AWire.constData(), size_t(AWire.size())) != AWire.size())
            ::_exit(1);
        char reply[8];
        size_t got = 0;
        // Reads until all eight answer bytes arrive, since a stream socket may deliver them in
        // pieces; end of stream or an error counts as refused.
        while (got < sizeof(reply)) {
            const ssize_t n = ::read(s, reply + got, sizeof(reply) - got);
            if (n <= 0)
                ::_exit(1);
            got += size_t(n);
        }
        ::_exit(::write(fds[1], reply, sizeof(reply)) == ssize_t(sizeof(reply)) ? 0 : 2);
    }
    ::close(fds[1]);
    return {pid, fds[0]};
}

// Runs the event loop until the sender ends; its exit code, and the answer when it got one.
int FinishSiblingSender(const TSiblingSender &ASender, qint64 *AAnswer)
{
    // The server runs in this process, so waiting has to keep the event loop turning or it could
    // never accept the child's connection.
    const int code = test::waitChildWithEvents(ASender.Pid, 10000);
    char reply[8] = {};
    // The answer is read only after a normal exit and only when all eight bytes are there;
    // otherwise *AAnswer keeps its value.
    if (code >= 0 && ::read(ASender.ReadFd, reply, sizeof(reply)) == ssize_t(sizeof(reply)) && AAnswer)
        *AAnswer = qFromLittleEndian<qint64>(reply);
    ::close(ASender.ReadFd);
    return code < 0 ? -1 : code;
}

// Real socket server in this process feeding a real TSiblingMessages, with the recording fake
// behind it.
struct TSiblingSocket : ::testing::Test
{
    QTemporaryDir Data;
    TSiblingFake Target;
    std::unique_ptr<TSiblingMessages> Messages;
    std::unique_ptr<TWndServer> Server;
    // Counts every record that reached the handler, whatever its kind; the other-user test expects
    // none.
    int Calls = 0;

    void SetUp() override
    {
        Target.Folder = Data.path();
        Messages = std::make_unique<TSiblingMessages>(&Target);
        // Only WM_COPYDATA records go to CopyData, with LParam as the record kind; anything else
        // answers 0.
        Server = std::make_unique<TWndServer>([this](const TWndRecord &R) -> qint64 {
            ++Calls;
            return R.Msg == quint32(WM_COPYDATA) ? Messages->CopyData(R.LParam, R.Data) : 0;
        });
        QString error;
        ASSERT_TRUE(Server->Listen(Data.path(), &error)) << error.toStdString();
    }

    int Send(qint64 AKind, const QByteArray &ABlock, int AUid, qint64 *AAnswer)
    {
        // Wraps the block as a WM_COPYDATA record with the kind in LParam and 0 in the second
        // field.
        const QByteArray wire = EncodeWndRecord(TWndRecord{quint32(WM_COPYDATA), 0, AKind, ABlock});
        return FinishSiblingSender(StartSiblingSender(Server->Path(), wire, AUid), AAnswer);
    }
};

TEST_F(TSiblingSocket, ASecondProcessDeliversEachKindAndGetsItsAnswer)
{
    struct stat st{};
    // The socket's folder must be open to its owner only.
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(Server->Path()).absolutePath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    TLibraryUpdateRecord lib;
    lib.Command = QStringLiteral("makelibrary Jazz|/music/jazz");
    // The last case sends an empty library command, which is refused with answer 0 and adds no
    // event.
    const struct { qint64 Kind; QByteArray Block; qint64 Answer; } cases[] = {
        {CopyDataAdsEvents, EncodeFileNameRecord({Data.filePath(QStringLiteral("ads.txt")), false}), 0},
        {CopyDataLibraryUpdate, EncodeLibraryUpdateRecord(lib), 1},
        {CopyDataNewEventText, EncodeFileNameRecord({QStringLiteral("/music/x.mp3"), false}), 0},
        {CopyDataLibraryUpdate, EncodeLibraryUpdateRecord(TLibraryUpdateRecord{}), 0},
    };
    for (const auto &c : cases) {
        qint64 answer = -1;
        EXPECT_EQ(Send(c.Kind, c.Block, -1, &answer), 0);
        EXPECT_EQ(answer, c.Answer) << c.Kind;
    }
    EXPECT_EQ(Target.Loaded.size(), 1);
    EXPECT_EQ(Target.Events.size(), 1u);
    EXPECT_EQ(Target.NewTexts.size(), 1);
}

// Needs root, both to run the sender as "nobody" and to show that opening folder and socket modes
// does not let it through.
TEST_F(TSiblingSocket, AnotherUserIsRefusedEvenWhereTheFilesLetItIn)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to run a sender as another user";
    const int nobody = 65534;
    qint64 answer = -1;
    EXPECT_EQ(Send(CopyDataNewEventText, EncodeFileNameRecord({QStringLiteral("x"), false}), nobody, &answer), 1);
    // With every folder on the way and the socket opened to all, the peer's user id still refuses it.
    const QString root = orvanta::test::scratchRoot();
    QStringList opened;
    // Walks up from the socket's folder, one parent at a time, while still inside the scratch
    // root, to open every folder on the way.
    for (QString dir = QFileInfo(Server->Path()).absolutePath(); dir.startsWith(root);
         dir = QFileInfo(dir).absolutePath())
        opened << dir;
    ASSERT_FALSE(opened.isEmpty());
    for (const QString &dir : opened)
        ::chmod(QFile::encodeName(dir).constData(), 0711);
    ::chmod(QFile::encodeName(Server->Path()).constData(), 0777);
    EXPECT_EQ(Send(CopyDataNewEventText, EncodeFileNameRecord({QStringLiteral("x"), false}), nobody, &answer), 1);
    // Folders go back to 0700 so the mode check stays as in the other tests.
    for (const QString &dir : opened)
        ::chmod(QFile::encodeName(dir).constData(), 0700);
    // No record reached the handler: the refusal happened before any record was handed on.
    EXPECT_EQ(Calls, 0);
    EXPECT_TRUE(Target.NewTexts.isEmpty());
}

TEST_F(TSiblingSocket, AFolderOthersMayEnterIsNotListenedIn)
{
    const QString folder = QFileInfo(Server->Path()).absolutePath();
    // Dropping the first server frees the socket so a second one can try the same folder.
    Server.reset();
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    TWndServer other([](const TWndRecord &) { return qint64(0); });
    QString error;
    EXPECT_FALSE(other.Listen(Data.path(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("only"))) << error.toStdString();
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    // With the mode back to owner-only the same server listens, so the refusal came from the
    // folder's mode alone.
    EXPECT_TRUE(other.Listen(Data.path(), &error)) << error.toStdString();
}

} // namespace
