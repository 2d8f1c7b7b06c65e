// An aux player tab's logic without a window: the outputs, the volume slider's mapping, the shared history
// of opened playlists, the playlist kept as text in the tab record and the "New playlist" question.

#include "frames/auxplayer/aux_player.h"

#include "audio/device/audio_device.h"
#include "audio/playlist/playlist.h"
#include "core/settings/com_lang.h"
#include "qstring_print.h"
#include "test_env.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace orvanta;

TEST(AuxPlayerSettings, OutputsAndVolume)
{
    EXPECT_EQ(AuxOutputNames(),
              (QStringList{QStringLiteral("None"), QStringLiteral("Main soundcard"), QStringLiteral("AUX1"),
                           QStringLiteral("AUX2")}));
    // Only the two AUX outputs map to a slot. None, the main soundcard and any value out of range,
    // such as 7, give -1.
    EXPECT_EQ(AuxOutputSlot(aoNone), -1);
    EXPECT_EQ(AuxOutputSlot(aoMain), -1);
    EXPECT_EQ(AuxOutputSlot(aoAux1), osAux1);
    EXPECT_EQ(AuxOutputSlot(aoAux2), osAux2);
    EXPECT_EQ(AuxOutputSlot(7), -1);

    const struct {
        int Pos, Clamped, Percent;
    } volumes[] = {{0, 0, 0}, {9, 9, 1}, {499, 499, 50}, {999, 999, 100}, {1000, 999, 100}, {-3, 0, 0}};
    for (const auto &v : volumes) {
        SCOPED_TRACE(v.Pos);
        EXPECT_EQ(ClampAuxVolume(v.Pos), v.Clamped);
        EXPECT_EQ(AuxVolumePercent(v.Pos), v.Percent);
    }
}

// New names go on top; a name already there keeps its place; the eleventh new name drops the oldest.
TEST(AuxPlayerSettings, HistoryKeepsTenNewestFirst)
{
    QStringList h;
    for (int i = 1; i <= 10; ++i)
        RecordAuxHistory(h, QStringLiteral("/lists/%1.m3u8").arg(i));
    ASSERT_EQ(h.size(), 10);
    EXPECT_EQ(h.first(), QStringLiteral("/lists/10.m3u8"));
    EXPECT_EQ(h.last(), QStringLiteral("/lists/1.m3u8"));

    const QStringList before = h;
    // Recording a name already in the list leaves the order as it was: 4 keeps its place instead
    // of moving to the top.
    RecordAuxHistory(h, QStringLiteral("/lists/4.m3u8"));
    EXPECT_EQ(h, before);

    // With ten names held, the new one goes on top and pushes the oldest, 1, off the end, leaving
    // 11 down to 2.
    RecordAuxHistory(h, QStringLiteral("/lists/11.m3u8"));
    ASSERT_EQ(h.size(), kAuxHistoryMax);
    EXPECT_EQ(h.first(), QStringLiteral("/lists/11.m3u8"));
    EXPECT_EQ(h.last(), QStringLiteral("/lists/2.m3u8"));
    EXPECT_FALSE(h.contains(QStringLiteral("/lists/1.m3u8")));

    QStringList stored = before + QStringList{QStringLiteral("/a"), QStringLiteral("/b")};
    // Name 3 is already present, so nothing is added, yet the twelve stored names are still cut to
    // kAuxHistoryMax.
    RecordAuxHistory(stored, QStringLiteral("/lists/3.m3u8"));
    EXPECT_EQ(stored.size(), kAuxHistoryMax) << "a longer stored history is cut too";
}

TEST(AuxPlayerSettings, PlaylistTextRoundTripAndSelection)
{
    TAuxPlaylistFrame frame;
    TPlaylist &list = *frame.Playlist();
    for (const char *n : {"/music/one.wav", "/music/two.wav", "/music/three.wav"})
        list.AddTrack(QString::fromLatin1(n), TPlaylistAddParams());
    // The selection keeps the order the rows were given in, 2 then 0.
    frame.SelectRows({2, 0}, -1);
    EXPECT_EQ(frame.SelectedRows(), (QVector<int>{2, 0}));
    EXPECT_EQ(frame.FocusedRow(), 0);

    const QString text = frame.SaveText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("#EXTM3U")));
    TAuxPlaylistFrame again;
    // LoadText returns the number of tracks read, and the round trip keeps their order. An empty
    // text clears the list and returns 0.
    ASSERT_EQ(again.LoadText(text), 3);
    EXPECT_EQ(again.Playlist()->GetPlaylistItem(1)->FN, QStringLiteral("/music/two.wav"));
    EXPECT_EQ(again.LoadText(QString()), 0);
    EXPECT_EQ(again.Playlist()->Count(), 0);
}

TEST(AuxPlayerSettings, SavedListKeepsTitlesAndTheStateOfItsItems)
{
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("aux_save"));
    TAuxPlaylistFrame frame;
    TPlaylist &list = *frame.Playlist();
    for (const QString &n : {dir + QStringLiteral("/one.wav"), dir + QStringLiteral("/sub/two.wav")})
        list.AddTrack(n, TPlaylistAddParams());
    list.GetPlaylistItem(0)->BroadcastTitle = QStringLiteral("On air");
    list.GetPlaylistItem(0)->T.Title = QStringLiteral("tag title");
    list.GetPlaylistItem(0)->Played = true;
    list.GetPlaylistItem(1)->TrackTitle = QStringLiteral("Two");
    // The saved text uses CRLF line ends, a zero length in each EXTINF line and absolute names.
    // The first item's broadcast title wins over its tag title, and the second item's track title
    // is used.
    EXPECT_EQ(frame.SaveText(), QStringLiteral("#EXTM3U\r\n#EXTINF:0,On air\r\n%1/one.wav\r\n#EXTINF:0,Two\r\n%1/sub/two.wav\r\n").arg(dir));

    const QString file = dir + QStringLiteral("/list.m3u");
    ASSERT_TRUE(frame.SavePlaylist(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // When saved to a file, the names are written relative to the file's folder, so they become
    // one.wav and sub/two.wav.
    EXPECT_EQ(f.readAll(), QByteArray("#EXTM3U\r\n#EXTINF:0,On air\r\none.wav\r\n#EXTINF:0,Two\r\nsub/two.wav\r\n"));
    TPlaylist back;
    TPlaylistAddParams a;
    a.LoadFlags = lfLoadPlayed;
    // With lfLoadPlayed, reading the file back restores the first item's played state, though the
    // list's bytes carry no mark of it.
    ASSERT_EQ(back.InsertTracks(file, a), 2);
    EXPECT_TRUE(back.GetPlaylistItem(0)->Played);
    EXPECT_FALSE(back.GetPlaylistItem(1)->Played);
}

// The built-in shared text is in another language: the question is asked in English; a language file's
// text is used as it is.
TEST(AuxPlayerSettings, NewPlaylistQuestionInEnglishByDefault)
{
    // The shared strings are reset at both ends, so the built-in texts hold here and for the tests
    // that follow.
    orvanta::resetLangStrings();
    EXPECT_EQ(AuxNewPlaylistQuestion(), QStringLiteral("Save the current playlist?"));
    // Setting this shared string replaces the English default, and the language text is returned
    // exactly as given.
    LangStrings[1] = QStringLiteral("Aktuelle Playlist speichern?");
    EXPECT_EQ(AuxNewPlaylistQuestion(), QStringLiteral("Aktuelle Playlist speichern?"));
    orvanta::resetLangStrings();
}
