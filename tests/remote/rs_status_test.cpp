/*
 * Tests the status and song-request actions of remote control by sending queries through
 * TRemoteServerScope's Ask and comparing the reply bytes. Each test runs inside its own settings
 * scope, with Playlist and Log folders under DataFolder. The song-request singleton persists
 * between tests, so SetUp and TearDown reset it, and TearDown also uninstalls the played history,
 * stream archive and song-request store that a test may install. Coverage spans the last-played
 * list, adding, listing, logging and clearing song requests, the store's hand-over order and
 * bounds, and the encoder, stream-archive and about actions.
 */
#include "remote_test_util.h"

#include "audio/playlist/playlist.h"
#include "broadcast/reports/played_tracks.h"
#include "services/broadcast/stream_archive.h"
#include "core/settings/broadcast_outputs.h"
#include "core/util/mz_datetime.h"
#include "remote/requests/ov_songrequest.h"
#include "remote/server/ov_remote.h"
#include "remote/server/rs_actions.h"
#include "remote/server/rs_server.h"
#include "services/remote/song_request_hooks.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

using namespace remotetest;

namespace {

// UTF-8 byte order mark, which starts every XML reply the server sends.
const QByteArray kStatusBom = QByteArray("\xEF\xBB\xBF");

// Reply of an XML document with these lines (declaration first).
QByteArray statusXml(const QStringList &ALines)
{
    // Builds expected reply bytes the way the server frames XML: the mark, the declaration, then
    // each given line ending in CRLF.
    QByteArray out = kStatusBom;
    out += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
    for (const QString &l : ALines)
        out += l.toUtf8() + "\r\n";
    return out;
}

class StatusArchive : public IStreamArchive
{
public:
    void SetArchiveMode(bool, bool, bool) override {}
    void SetStreamArchiveParams(const QString &, int) override {}
    bool GetArchiveState() const override { return Recording; }
    bool Recording = false;
};

class RemoteStatusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp stops the test if the server scope has not bound a port.
        ASSERT_GT(FServer.Port(), 0);
        QDir().mkpath(DataFolder + QStringLiteral("Playlist"));
        QDir().mkpath(DataFolder + QStringLiteral("Log"));
        // SongRequests() is shared by all tests, so both its list and its LastPlayed record are
        // cleared before each one.
        SongRequests().Clear();
        SongRequests().LastPlayed = {};
    }
    void TearDown() override
    {
        orvanta::remote::SetRemotePlayedHistory(nullptr);
        orvanta::SetStreamArchive(nullptr);
        RemoveSongRequestStore();
        SongRequests().Clear();
        CloseSongRequestLog();
    }
    QByteArray ask(const QByteArray &AQuery) { return FServer.Ask(AQuery); }
    QString inPlaylist(const QString &AName) const { return DataFolder + QStringLiteral("Playlist/") + AName; }
    // File and message are percent-encoded so that '&', '<' and quotes in them reach the action
    // intact rather than splitting the query.
    QByteArray request(const QString &AFile, const QString &AMsg)
    {
        return ask("action=songrequest&filename=" + QUrl::toPercentEncoding(AFile) +
                   "&message=" + QUrl::toPercentEncoding(AMsg));
    }

    TSettingsScope FScope{QStringLiteral("remote_status")};
    TRemoteServerScope FServer;
};

TEST_F(RemoteStatusTest, LastPlayedListsTheNewest101)
{
    // 500 tracks one second apart, indices 0 to 499. Every seventh one, index a multiple of 7, is
    // marked as sent.
    TPlayedHistory history;
    const QDateTime base(QDate(2026, 3, 1), QTime(10, 0, 0));
    for (int i = 0; i < 500; ++i) {
        auto t = std::make_unique<TPlayedTrack>();
        t->T.Title = QStringLiteral("t%1").arg(i);
        t->T.Filename = QStringLiteral("/music/%1.mp3").arg(i);
        t->Title = QStringLiteral("A & B %1").arg(i);
        t->TitleSent = i % 7 == 0; // sent ones exist beyond the newest 101 too
        t->TS = base.addSecs(i);
        history.AddPlayedTrack(std::move(t));
    }
    // Without an installed history the list is empty.
    EXPECT_EQ(ask("action=getlastplayed"), statusXml({QStringLiteral("<LastPlayed>"), QStringLiteral("</LastPlayed>")}));
    orvanta::remote::SetRemotePlayedHistory(&history);

    const QString all = QString::fromUtf8(ask("action=getlastplayed"));
    // Captures each entry's start time and the index from its cast title. The '&' in the titles
    // must arrive escaped as "&amp;".
    const QRegularExpression cast(QStringLiteral("STARTTIME=\"([^\"]*)\" CASTTITLE=\"A &amp; B (\\d+)\" />\r\n"));
    QList<int> seen;
    auto it = cast.globalMatch(all);
    while (it.hasNext()) {
        const auto m = it.next();
        seen << m.captured(2).toInt();
        EXPECT_EQ(m.captured(1), base.addSecs(m.captured(2).toInt()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    // Newest first, 101 entries: 499 down to 399, since 499 - 399 + 1 = 101.
    ASSERT_EQ(seen.size(), 101);
    EXPECT_EQ(seen.front(), 499);
    EXPECT_EQ(seen.back(), 399);
    EXPECT_TRUE(all.contains(QStringLiteral("TITLE=\"t499\""))) << all.left(400).toStdString();

    QList<int> sent;
    // filter=1 keeps only sent titles among those same 101 newest. So the sent ones below 399 stay
    // out, leaving the multiples of 7 from 406 to 497, 14 entries.
    it = cast.globalMatch(QString::fromUtf8(ask("action=getlastplayed&filter=1")));
    while (it.hasNext())
        sent << it.next().captured(2).toInt();
    QList<int> expected;
    for (int i = 499; i >= 399; --i)
        if (i % 7 == 0)
            expected << i;
    EXPECT_EQ(sent, expected);
}

TEST_F(RemoteStatusTest, SongRequestActions)
{
    EXPECT_EQ(ask("action=songrequestlist"), statusXml({QStringLiteral("<SongRequest>"), QStringLiteral("</SongRequest>")}));
    struct Case
    {
        QString File;
        QString Msg;
        QByteArray Reply;
    };
    // The first file is accepted. The same path in other case still answers OK but is stored once,
    // with the first message. An empty message is accepted. A path outside the playlist folder, a
    // ".." step out of it, or an empty file name each get E102.
    const Case cases[] = {
        {inPlaylist(QStringLiteral("One.mp3")), QStringLiteral("for <Anna> & Bo \"x\""), "OK"},
        {inPlaylist(QStringLiteral("ONE.MP3")), QStringLiteral("again"), "OK"}, // same file by case: kept once
        {inPlaylist(QStringLiteral("two.mp3")), QString(), "OK"},
        {QStringLiteral("/etc/passwd"), QStringLiteral("x"), "E102: incorrect parameter"},
        {inPlaylist(QStringLiteral("../system.ini")), QStringLiteral("x"), "E102: incorrect parameter"},
        {QString(), QStringLiteral("x"), "E102: incorrect parameter"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(request(c.File, c.Msg), c.Reply) << c.File.toStdString();
    // The listing escapes the message's markup characters and quotes, and it lists only the two
    // distinct files.
    EXPECT_EQ(ask("action=songrequestlist"),
              statusXml({QStringLiteral("<SongRequest>"),
                         QStringLiteral("<Request filename=\"%1\" message=\"for &lt;Anna&gt; &amp; Bo &quot;x&quot;\" />")
                             .arg(inPlaylist(QStringLiteral("One.mp3"))),
                         QStringLiteral("<Request filename=\"%1\" message=\"\" />").arg(inPlaylist(QStringLiteral("two.mp3"))),
                         QStringLiteral("</SongRequest>")}));

    // Every accepted request is logged once.
    CloseSongRequestLog();
    QFile log(SongRequestLogFileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split(QStringLiteral("\n"), Qt::SkipEmptyParts);
    // Two lines, not three: the request that repeated a stored file by case is not logged again.
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('|')).toStdString();
    // Each line is a bracketed time stamp, then the song and message in quotes, with a trailing
    // space and an optional CR.
    const QRegularExpression line(QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\] Requested Song: \"(.*)\" Message: \"(.*)\" \r?$"));
    // The first line may begin with a byte order mark, U+FEFF, which is stripped before matching.
    const auto m = line.match(lines[0].startsWith(QChar(0xFEFF)) ? lines[0].mid(1) : lines[0]);
    ASSERT_TRUE(m.hasMatch()) << lines[0].toStdString();
    EXPECT_EQ(m.captured(1), inPlaylist(QStringLiteral("One.mp3")));
    EXPECT_EQ(m.captured(2), QStringLiteral("for <Anna> & Bo \"x\""));

    EXPECT_EQ(ask("action=songrequestclear"), QByteArray("OK"));
    EXPECT_EQ(SongRequests().Count(), 0);
    EXPECT_EQ(ask("action=songrequestlist"), statusXml({QStringLiteral("<SongRequest>"), QStringLiteral("</SongRequest>")}));
}

// Store rules: the N-minute wait, the hand-over order, five played kept, the bound.
TEST_F(RemoteStatusTest, SongRequestStore)
{
    TSongRequest &s = SongRequests();
    const qint64 now = TickCount64();
    // Requests a, b, c and d have waited 10, 2, 30 and 0 minutes when they are added, in that
    // order.
    const qint64 ages[] = {10 * 60000, 2 * 60000, 30 * 60000, 0}; // arrival order a, b, c, d
    for (int i = 0; i < 4; ++i) {
        auto q = std::make_unique<TSongRequest::TRequest>();
        q->FN = QStringLiteral("/m/%1.mp3").arg(QChar('a' + i));
        q->TS = now - ages[i];
        ASSERT_EQ(s.Add(q), TSongRequest::arAdded);
    }
    InstallSongRequestStore();
    struct Delay
    {
        const char *Cmd;
        bool CanRun;
    };
    // Only "playrequestedsong 45" is refused, since no request has waited 45 minutes. With 5, both
    // a and c qualify. The plain form, a non-numeric argument, and other commands are all allowed.
    const Delay delays[] = {{"playrequestedsong", true}, {"playrequestedsong 5", true}, {"playrequestedsong 45", false},
                            {"playrequestedsong x", true}, {"stop", true}};
    for (const Delay &d : delays)
        EXPECT_EQ(CanRunRequestedSongCommand(QString::fromLatin1(d.Cmd)), d.CanRun) << d.Cmd;
    // Oldest in arrival order that waited long enough, each once.
    EXPECT_EQ(TakeNextRequestedSong(5 * 60000), QStringLiteral("/m/a.mp3"));
    EXPECT_EQ(s.LastPlayed.FN, QStringLiteral("/m/a.mp3"));
    EXPECT_EQ(TakeNextRequestedSong(5 * 60000), QStringLiteral("/m/c.mp3"));
    EXPECT_EQ(TakeNextRequestedSong(5 * 60000), QString());
    EXPECT_EQ(TakeNextRequestedSong(0), QStringLiteral("/m/b.mp3"));
    EXPECT_EQ(TakeNextRequestedSong(0), QStringLiteral("/m/d.mp3"));
    EXPECT_EQ(TakeNextRequestedSong(0), QString());
    // Taken requests stay in the store, marked as played, so the count is still 4.
    EXPECT_EQ(s.Count(), 4);

    // Played requests beyond five go, oldest first; unplayed ones stay.
    for (int i = 0; i < 3; ++i) {
        auto q = std::make_unique<TSongRequest::TRequest>();
        q->FN = QStringLiteral("/m/n%1.mp3").arg(i);
        q->TS = now - 60000;
        ASSERT_EQ(s.Add(q), TSongRequest::arAdded);
    }
    auto late = std::make_unique<TSongRequest::TRequest>();
    late->FN = QStringLiteral("/m/late.mp3");
    // Arrival one hour in the future. The store is removed before this request's turn, so it is
    // never taken here.
    late->TS = now + 3600000;
    ASSERT_EQ(s.Add(late), TSongRequest::arAdded);
    EXPECT_EQ(TakeNextRequestedSong(0), QStringLiteral("/m/n0.mp3"));
    EXPECT_EQ(TakeNextRequestedSong(0), QStringLiteral("/m/n1.mp3"));
    RemoveSongRequestStore();
    // With the store removed, nothing is handed over, even though n2 and late are still unplayed.
    EXPECT_EQ(TakeNextRequestedSong(0), QString());
    QStringList left;
    for (int i = 0; i < s.Count(); ++i)
        left << s.Items(i).FN + (s.Items(i).Played ? QStringLiteral("*") : QString());
    // After n0 and n1 are taken, six requests are played. The oldest, a, is dropped to keep five,
    // while the unplayed n2 and late stay.
    EXPECT_EQ(left.join(QLatin1Char(' ')),
              QStringLiteral("/m/b.mp3* /m/c.mp3* /m/d.mp3* /m/n0.mp3* /m/n1.mp3* /m/n2.mp3 /m/late.mp3"));
    // Items checks its index and throws std::out_of_range one past the end.
    EXPECT_THROW(s.Items(s.Count()), std::out_of_range);

    // Bounded: a full store refuses and the action says so.
    s.Clear();
    // These requests have no time stamp set; only the count matters for the bound.
    for (int i = 0; i < TSongRequest::kMaxRequests; ++i) {
        auto q = std::make_unique<TSongRequest::TRequest>();
        q->FN = QStringLiteral("/m/%1.mp3").arg(i);
        ASSERT_EQ(s.Add(q), TSongRequest::arAdded);
    }
    // The refusal comes back as the action's reply text, and the store is left at the maximum.
    EXPECT_EQ(request(inPlaylist(QStringLiteral("more.mp3")), QString()), QByteArray("Error: too many song requests"));
    EXPECT_EQ(s.Count(), TSongRequest::kMaxRequests);
}

TEST_F(RemoteStatusTest, EncoderArchiveAbout)
{
    // With no outputs configured, the list is empty.
    EXPECT_EQ(ask("action=encoderstatus"), statusXml({QStringLiteral("<Encoders>"), QStringLiteral("</Encoders>")}));
    PlayerIni->bEnableBroadcast = true;
    // An enabled output with a connect error reports "idle" with the escaped error. With no
    // display name set, its server address is shown as the name, and its listener count is
    // reported.
    TBroadcastOutput *failed = PlayerIni->BOutputs->Add();
    failed->bEnabled = true;
    failed->sServer = QStringLiteral("icecast://h:8000/a&b");
    failed->ConnectError = QStringLiteral("Connection refused <1>");
    failed->SetListeners(7);
    // An output left disabled reports "off" with an empty error, even though ConnectError and
    // Status are set. Its display name is escaped. Index is the output's position in the list.
    TBroadcastOutput *off = PlayerIni->BOutputs->Add();
    off->sDisplayName = QStringLiteral("Off \"air\"");
    off->ConnectError = QStringLiteral("old error");
    off->Status = QStringLiteral("<forged>");
    EXPECT_EQ(ask("action=encoderstatus"),
              statusXml({QStringLiteral("<Encoders>"),
                         QStringLiteral("<Encoder index=\"0\" status=\"idle\" error=\"Connection refused &lt;1&gt;\" "
                                        "name=\"icecast://h:8000/a&amp;b\" listeners=\"7\" />"),
                         QStringLiteral("<Encoder index=\"1\" status=\"off\" error=\"\" name=\"Off &quot;air&quot;\" "
                                        "listeners=\"0\" />"),
                         QStringLiteral("</Encoders>")}));

    // Without an installed archive the reply is "0". An installed archive reports "1" only while
    // it is recording.
    EXPECT_EQ(ask("action=streamarchivestatus"), QByteArray("0"));
    StatusArchive archive;
    orvanta::SetStreamArchive(&archive);
    EXPECT_EQ(ask("action=streamarchivestatus"), QByteArray("0"));
    archive.Recording = true;
    EXPECT_EQ(ask("action=streamarchivestatus"), QByteArray("1"));

    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Orvanta \\(c\\) [^\\r\\n]+ \\d+\\.\\d+\\.\\d+\\.\\d+$"))
                    .match(QString::fromUtf8(ask("action=about")))
                    .hasMatch());
}

} // namespace
