/*
 * Tests the main log and its daily CSV report files. The tests cover the exact bytes written per
 * line, the split and join of fields, and reloading the last lines of yesterday's and today's
 * files. They also cover trimming and filtering of the entry list, notification of selected lines,
 * a report file locked by another holder, and the startup log's line format. Each test uses a
 * ReportsEnv with its own scratch folder and a clock driven by env.Now, so file names and time
 * stamps are fixed. Report writing happens asynchronously, so tests wait with WaitReportWritten or
 * poll before reading a file.
 */
#include "reports_env.h"

#include "broadcast/reports/main_log.h"
#include "broadcast/reports/report_csv.h"
#include "broadcast/reports/track_xml.h"
#include "broadcast/stats/broadcast_stats.h"
#include "core/items/basetype.h"
#include "core/util/startup_log.h"
#include "test_files.h"

#include <QThread>

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

using rptest::At;
using rptest::ReportText;
using rptest::ReportsEnv;

namespace {

// A track whose text needs escaping in XML (ampersands, quotes) and in CSV. Its numbers check the
// formatting: 65000 ms shows as 01:05, and an intro of 1500 and an outro of 2000 show as 1.50 and
// 2.00.
TPlaylistEntry ReportTrack()
{
    TPlaylistEntry e;
    e.Artist = QStringLiteral("A & B");
    e.Title = QStringLiteral("Song \"1\"");
    e.Year = QStringLiteral("2020");
    e.Filename = QStringLiteral("/m/a b.mp3");
    e.Duration = 65000;
    e.PlayCount = 3;
    e.Intro = 1500;
    e.Outro = 2000;
    e.Rating = 4;
    e.BPM = QStringLiteral("120");
    e.Identifier = QStringLiteral("id&1");
    return e;
}

// Collects the event text of each entry, in list order.
QStringList EventsOf(const TMainLog &ALog)
{
    QStringList out;
    for (const auto &e : ALog.Entries())
        out << e->Event;
    return out;
}

TEST(DailyReport, LinesAreByteExact)
{
    ReportsEnv env(QStringLiteral("report_exact"));
    env.Now = At(2024, 3, 7, 14, 5, 9);
    // The listener count appears as LISTENERS="7" in the track line. It is set back to 0 after the
    // last write, so later code starts from zero.
    SetTotalListeners(7);
    TMainLog &log = env.Log();
    WriteLog(QStringLiteral("Started"), rtSystem);
    // CR, LF and CRLF each become a single space. The field contains a semicolon and quotes, so it
    // is quoted and its inner quotes are doubled, as the second expected line shows.
    WriteLog(QStringLiteral("two\r\nlines;\"quoted\"\rand\nmore"), rtError, QStringLiteral("/x/f.mp3"));
    const TPlaylistEntry t = ReportTrack();
    WriteLog(QStringLiteral("Now playing"), rtNone, QStringLiteral("/m/a b.mp3"), &t);
    WriteLog(QStringLiteral("tab\there"), rtScheduler);
    SetTotalListeners(0);
    const QString file = env.Dir + QStringLiteral("Report/2024-03-07.csv");
    EXPECT_EQ(log.ReportFileName(), file);
    ASSERT_TRUE(log.WaitReportWritten(5000));

    // Every line ends in CRLF and has a trailing filename field even when it is empty, so system
    // lines end in ';'. Fields containing a space, tab, semicolon or quote are quoted, while
    // "Started" stays bare. rtNone writes an empty type field. The track XML escapes ampersands
    // and quotes inside its attributes, and the whole XML is then quoted again for CSV.
    const QString expected =
        QStringLiteral("14:05:09;system;Started;\r\n"
                       "14:05:09;error;\"two lines;\"\"quoted\"\" and more\";/x/f.mp3\r\n"
                       "14:05:09;;\"Now playing\";\"/m/a b.mp3\";\"<TRACK SKIPREPORT=\"\"False\"\" LISTENERS=\"\"7\"\" "
                       "IDENT=\"\"id&amp;1\"\" ARTIST=\"\"A &amp; B\"\" TITLE=\"\"Song &quot;1&quot;\"\" ALBUM=\"\"\"\" "
                       "YEAR=\"\"2020\"\" GENRE=\"\"\"\" COMMENT=\"\"\"\" FILENAME=\"\"/m/a b.mp3\"\" DURATION=\"\"01:05\"\"  "
                       "PLAYCOUNT=\"\"3\"\" LASTPLAYED=\"\"\"\" INTRO=\"\"1.50\"\" OUTRO=\"\"2.00\"\" LANGUAGE=\"\"\"\" "
                       "RATING=\"\"4\"\" BPM=\"\"120\"\" TAGS=\"\"\"\" F1=\"\"\"\" F2=\"\"\"\" F3=\"\"\"\" F4=\"\"\"\" "
                       "F5=\"\"\"\" />\"\r\n"
                       "14:05:09;scheduler;\"tab\there\";\r\n");
    bool mark = false;
    EXPECT_EQ(ReportText(file, &mark), expected);
    EXPECT_TRUE(mark);
    const QByteArray bytes = readAll(file);
    // The file starts with the UTF-16LE byte order mark, followed by '1' and '4' as two-byte
    // little-endian units: the hour of the first line.
    EXPECT_EQ(bytes.left(6), QByteArray("\xFF\xFE" "1\0" "4\0", 6));

    // A restart on the same day appends without a second mark.
    env.Now = At(2024, 3, 7, 23, 59, 59);
    // A second log instance stands for a restart. It is not installed, so it is called directly.
    // It writes to the same file because the clock still gives 7 March.
    TMainLog second;
    second.SetClock([&env] { return env.Now; });
    second.SetClock24h(1);
    second.Log(QStringLiteral("again"), rtSystem, QString(), nullptr);
    ASSERT_TRUE(second.WaitReportWritten(5000));
    EXPECT_EQ(ReportText(file), expected + QStringLiteral("23:59:59;system;again;\r\n"));
    // Finding exactly one mark shows that the append did not write another.
    EXPECT_EQ(readAll(file).count(QByteArray("\xFF\xFE")), 1);

    // Midnight: the next line opens the next day's file with its own mark.
    env.Now = At(2024, 3, 8, 0, 0, 1);
    // Once the clock reads 8 March, the next line goes to a new file that starts with its own
    // mark.
    second.Log(QStringLiteral("new day"), rtSystem, QString(), nullptr);
    ASSERT_TRUE(second.WaitReportWritten(5000));
    bool mark2 = false;
    EXPECT_EQ(ReportText(env.Dir + QStringLiteral("Report/2024-03-08.csv"), &mark2), QStringLiteral("00:00:01;system;\"new day\";\r\n"));
    EXPECT_TRUE(mark2);
}

TEST(DailyReport, SplitIsTheInverseOfJoin)
{
    // The cases cover empty fields, separators and quotes inside fields, tabs, control characters,
    // non-ASCII text and XML with quotes. Each must come back unchanged from a join followed by a
    // split.
    const QList<QStringList> cases = {
        {q("a"), q("b c"), q("x;y"), q("q\"q"), q("")},
        {q(""), q(""), q(""), q("")},
        {q("t\tab"), q("\x01"), q("end")},
        {q("emoji \xF0\x9F\x98\x80"), q("<TRACK A=\"1\" />")},
    };
    for (const QStringList &c : cases)
        EXPECT_EQ(SplitReportLine(JoinReportFields(c)), c) << JoinReportFields(c).toStdString();
    // A trailing semicolon yields a final empty field, and an unquoted space also splits, so "a
    // b;c" gives three fields.
    EXPECT_EQ(SplitReportLine(q("a;b;c;")), (QStringList{q("a"), q("b"), q("c"), q("")}));
    EXPECT_EQ(SplitReportLine(q("a b;c")), (QStringList{q("a"), q("b"), q("c")}));
}

TEST(DailyReport, ReloadKeepsTheLastLinesAndReportsWhatWasSkipped)
{
    ReportsEnv env(QStringLiteral("report_reload"));
    env.Now = At(2024, 3, 7, 10, 0, 0);
    // Yesterday: 1500 lines, of which the first 300 are skipped; today: good lines and two broken ones.
    QString y;
    // Yesterday's 1500 lines exceed what reload keeps from that file, so only its last 1200 are
    // loaded and the first 300 are reported as skipped.
    for (int i = 0; i < 1500; ++i)
        y += QStringLiteral("09:00:00;system;\"y %1\";\r\n").arg(i);
    // Today's file has two valid lines and two that cannot be parsed: one without separators and
    // one with an unterminated quote. The reload reports them with a count of 2 after the loaded
    // lines.
    QString d = QStringLiteral("10:00:00;error;\"a;b\";/f.mp3\r\nbroken line\r\n\"unterminated;\r\n"
                               "10:00:01;;Track;/t.mp3;\"<TRACK />\"\r\n");
    // Builds the file bytes as the byte order mark followed by the string's UTF-16 code units as
    // they are stored in memory.
    const auto utf16 = [](const QString &S) {
        QByteArray b("\xFF\xFE");
        b.append(reinterpret_cast<const char *>(S.utf16()), S.size() * 2);
        return b;
    };
    writeFile(env.Dir + QStringLiteral("Report/2024-03-06.csv"), utf16(y));
    writeFile(env.Dir + QStringLiteral("Report/2024-03-07.csv"), utf16(d));
    TMainLog &log = env.Log();
    log.Load();
    const QStringList ev = EventsOf(log);
    // The expected count is one skip note, 1200 lines from yesterday, two good lines from today
    // and one note about the unreadable lines.
    ASSERT_EQ(ev.size(), 1 + 1200 + 2 + 1);
    EXPECT_EQ(ev.at(0), q("Loading log: skipped 300 entries."));
    EXPECT_EQ(ev.at(1), q("y 300"));
    EXPECT_EQ(ev.at(1200), q("y 1499"));
    EXPECT_EQ(ev.at(1201), q("a;b"));
    EXPECT_EQ(log.Entries()[1201]->Filename, q("/f.mp3"));
    EXPECT_EQ(ev.at(1202), q("Track"));
    EXPECT_EQ(ev.at(1203), QStringLiteral("Loading log: 2 unreadable lines skipped in \"%1\".").arg(env.Dir + q("Report/2024-03-07.csv")));
    // A loaded entry's Date is midnight of the file's day, not the 09:00 written in the line.
    EXPECT_DOUBLE_EQ(log.Entries()[1]->Date, At(2024, 3, 6, 0, 0, 0));

    // Below 1300 entries a new line trims nothing.
    WriteLog(q("n1"), rtSystem);
    // With 1204 entries, under the 1300 threshold, one more line gives 1205 and drops nothing. The
    // view's row count follows the entry count.
    EXPECT_EQ(log.Entries().size(), 1205u);
    EXPECT_EQ(log.rowCount(), int(log.Entries().size()));
}

TEST(DailyReport, TwoFullFilesShrinkByAHundredPerLine)
{
    ReportsEnv env(QStringLiteral("report_full"));
    // With MakeReport off, no report file is written, so the two loaded files are the only source
    // of old entries.
    env.Ini.MakeReport = false;
    env.Now = At(2024, 3, 7, 10, 0, 0);
    for (const char *day : {"2024-03-06", "2024-03-07"}) {
        QString text;
        for (int i = 0; i < 1200; ++i)
            text += QStringLiteral("09:00:00;system;l%1;\r\n").arg(i);
        QByteArray b("\xFF\xFE");
        b.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        writeFile(env.Dir + QStringLiteral("Report/%1.csv").arg(QLatin1String(day)), b);
    }
    TMainLog &log = env.Log();
    log.Load();
    ASSERT_EQ(log.Entries().size(), 2400u);
    std::vector<std::size_t> sizes;
    // Above the limit, each new line adds one entry and removes a hundred. So 2400 becomes 2301,
    // then 2202, and so on down to 1212 after twelve lines.
    for (int i = 0; i < 12; ++i) {
        WriteLog(q("n"), rtSystem);
        sizes.push_back(log.Entries().size());
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{2301, 2202, 2103, 2004, 1905, 1806, 1707, 1608, 1509, 1410, 1311, 1212}));
    EXPECT_EQ(log.rowCount(), 1212);
}

TEST(DailyReport, TrimsAndFiltersTheView)
{
    ReportsEnv env(QStringLiteral("report_trim"));
    env.Ini.MakeReport = false;
    env.Now = At(2024, 3, 7, 10, 0, 0);
    TMainLog &log = env.Log();
    // Odd indices are scheduler lines and even indices are rtNone track lines, 650 of each.
    for (int i = 0; i < 1300; ++i)
        WriteLog(QStringLiteral("l%1").arg(i), i % 2 ? rtScheduler : rtNone);
    EXPECT_EQ(log.rowCount(), 1300);
    // The 1301st entry crosses the 1300 threshold, so the oldest 100 are dropped. That leaves l100
    // to l1299 plus "last": 1201 entries.
    WriteLog(q("last"), rtError);
    EXPECT_EQ(log.Entries().size(), 1201u);
    EXPECT_EQ(log.rowCount(), 1201);
    EXPECT_EQ(log.Entries().front()->Event, q("l100"));
    // Among l100 to l1299, the even rtNone lines number 600; rfErrors then leaves only "last".
    log.SetFilter(rfTracks);
    EXPECT_EQ(log.rowCount(), 600);
    log.SetFilter(rfErrors);
    ASSERT_EQ(log.rowCount(), 1);
    // Column 2 holds the event text.
    EXPECT_EQ(log.data(log.index(0, 2)).toString(), q("last"));
    EXPECT_TRUE(log.ReportFileName().isEmpty()); // MakeReport off: no file
}

TEST(DailyReport, ServerAndErrorLinesAreNotified)
{
    ReportsEnv env(QStringLiteral("report_notify"));
    env.Ini.MakeReport = false;
    TMainLog &log = env.Log();
    QStringList sent;
    // Each notification is recorded as its kind number and its text, so the expected list checks
    // both.
    orvanta::SetEventLogNotificationSender([&sent](const QString &T, TOVNotifyType K) { sent << QStringLiteral("%1:%2").arg(int(K)).arg(T); });
    WriteLog(q("Connected (output 1)"), rtBroadcast);
    WriteLog(q("[E49] Cannot start broadcasting (output 2)"), rtError);
    WriteLog(q("plain error"), rtError);
    WriteLog(q("plain system"), rtSystem);
    log.PushDoNotNotify();
    WriteLog(q("kept quiet"), rtError);
    WriteLog(q("after quiet"), rtError);
    env.Ini.NotifyFilterEncoderErrors = false;
    WriteLog(q("[E49] Cannot start broadcasting (OUTPUT 2)"), rtError);
    ReportErrorNoNotify(q("worker error"));
    orvanta::SetEventLogNotificationSender({});
    // The connect line notifies with kind 0. The first [E49] line is held back while
    // NotifyFilterEncoderErrors is on. Plain errors notify with kind 2, and the system line does
    // not notify. PushDoNotNotify silences only the next line. After the filter is turned off, the
    // [E49] line notifies with kind 0. ReportErrorNoNotify logs without notifying.
    EXPECT_EQ(sent, (QStringList{q("0:Connected (output 1)"), q("2:plain error"), q("2:after quiet"),
                                 q("0:[E49] Cannot start broadcasting (OUTPUT 2)")}));
    EXPECT_EQ(EventsOf(log).last(), q("worker error"));
    // Logging from a thread other than the one that made the log throws std::logic_error. The
    // exception is caught in the worker and rethrown here, so EXPECT_THROW can see it.
    EXPECT_THROW(
        {
            std::exception_ptr ex;
            QThread *t = QThread::create([&] {
                try {
                    log.Log(q("x"), rtSystem, QString(), nullptr);
                } catch (...) {
                    ex = std::current_exception();
                }
            });
            t->start();
            t->wait();
            delete t;
            std::rethrow_exception(ex);
        },
        std::logic_error);
}

TEST(DailyReport, LockedFileKeepsItsLinesAndSaysSoOnce)
{
    ReportsEnv env(QStringLiteral("report_locked"));
    env.Now = At(2024, 3, 7, 10, 0, 0);
    const QString file = env.Dir + QStringLiteral("Report/2024-03-07.csv");
    // The report file is created empty so that it can be opened and locked before the log tries to
    // write to it.
    writeFile(file, QByteArray());
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    // An exclusive flock held on a separate descriptor makes the log's writes fail until it is
    // released.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    TMainLog &log = env.Log();
    WriteLog(q("one"), rtSystem);
    WriteLog(q("two"), rtSystem);
    // The sleeps let write attempts fail while the lock is held. The note about the unwritable
    // file must appear exactly once, even across a later line written after 1.2 s more.
    QThread::msleep(300);
    WriteLog(q("three"), rtSystem);
    const QString note = QStringLiteral("Report file \"%1\" cannot be written; its lines are kept and written when it can be.").arg(file);
    EXPECT_EQ(EventsOf(log).count(note), 1);
    QThread::msleep(1200);
    WriteLog(q("four"), rtSystem);
    EXPECT_EQ(EventsOf(log).count(note), 1);
    ::flock(fd, LOCK_UN);
    ::close(fd);
    // After unlocking, polls for up to five seconds until the held lines reach the file. All four
    // must appear in their original order.
    for (int i = 0; i < 100 && !ReportText(file).contains(q("four")); ++i)
        QThread::msleep(50);
    EXPECT_EQ(ReportText(file), q("10:00:00;system;one;\r\n10:00:00;system;two;\r\n10:00:00;system;three;\r\n10:00:00;system;four;\r\n"));
}

TEST(DailyReport, StartupLogLineFormat)
{
    ReportsEnv env(QStringLiteral("report_startup"));
    const QString file = env.Dir + q("startuplog.txt");
    orvanta::resetStartupLog(file);
    // Each line is a bracketed time with two decimals, a space, the text and CRLF. The write made
    // after CloseStartupLog must not reach the file.
    WriteStartupLog(q("PlayedLst"));
    CloseStartupLog();
    WriteStartupLog(q("ignored"));
    EXPECT_EQ(readAll(file), QByteArray("[ 0.00] PlayedLst\r\n"));
    orvanta::resetStartupLog(QString());
}

} // namespace
