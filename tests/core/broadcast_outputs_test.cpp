/*
 * Tests for the broadcast output settings: the defaults of a new output and its 60-entry listener
 * history, unique four-letter encoder ids, how the server string marks an output as stats-only or
 * WMA, the status text derived from the global switch, the output's own switch and its reader
 * thread, and a save and load through the component text format. The equalizer band collection is
 * tested in the same file.
 */
#include "core/settings/broadcast_outputs.h"
#include "core/components/component_stream.h"
#include "core/settings/eq_bands.h"
#include "core/util/random_letters.h"
#include "stream_fixtures.h"

#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

namespace {

TEST(BroadcastOutputs, NewOutputDefaultsAndListenerHistory)
{
    TBroadcastOutput o;
    EXPECT_TRUE(o.EncoderID.isEmpty());
    EXPECT_EQ(o.iBitrate, 128);
    EXPECT_EQ(o.iSampleRate, 44100);
    EXPECT_EQ(o.ReconnectMS, 5000);
    EXPECT_EQ(o.LastQMinute, -1);
    EXPECT_EQ(o.PeakListeners(), 0);
    // Q holds 60 entries; after 61 additions the first is dropped, so Item(0) holds L=2 and
    // Item(59) holds L=61.
    ASSERT_EQ(o.Q->Size(), 60);
    for (int i = 1; i <= 61; ++i)
        o.Q->Add(TBOListeners{i, double(i)});
    EXPECT_EQ(o.Q->Count(), 60);
    EXPECT_EQ(o.Q->Item(0).L, 2);
    EXPECT_EQ(o.Q->Item(59).L, 61);
}

TEST(BroadcastOutputs, EncoderIdsAreFourCapitalsAndUnique)
{
    // 2000 draws from 26^4 identities collide several times, so the redraw is exercised.
    TBroadcastOutputs outs;
    QSet<QString> ids;
    for (int i = 0; i < 2000; ++i) {
        const QString id = outs.Add()->EncoderID;
        ASSERT_EQ(id.size(), 4);
        for (QChar c : id)
            ASSERT_TRUE(c >= u'A' && c <= u'Z') << id.toStdString();
        ids.insert(id);
    }
    // All 2000 ids are distinct, so Add must redraw an id that is already taken.
    EXPECT_EQ(ids.size(), 2000);
    EXPECT_EQ(RandomUpperLetters(20).size(), 20);
}

TEST(BroadcastOutputs, ServerForms)
{
    struct Case
    {
        const char *server;
        bool statsOnly, wma;
    } cases[] = {
        {"", true, false},      {"   ", true, false}, {"\t\r\n ", true, false},
        {"127.0.0.1:8000", false, false}, {"WMA:8080", false, true}, {"wma:8080", false, false},
        {" WMA", false, false},
    };
    // A server that is empty or only whitespace is stats-only; WMA is recognised only with an
    // upper-case prefix at the very start, so "wma:8080" and " WMA" are plain servers.
    for (const Case &c : cases) {
        TBroadcastOutput o;
        o.sServer = QString::fromLatin1(c.server);
        EXPECT_EQ(o.StatsOnly(), c.statsOnly) << c.server;
        EXPECT_EQ(o.IsWMA(), c.wma) << c.server;
    }
}

TEST(BroadcastOutputs, StatusFollowsSwitchesAndReaderThread)
{
    TStatusSettings s;
    QThread reader;
    TBroadcastOutput *running = s.BOutputs()->Add();
    running->bEnabled = true;
    running->ReaderThrd = &reader;
    TBroadcastOutput *waiting = s.BOutputs()->Add();
    waiting->bEnabled = true;
    TBroadcastOutput *disabled = s.BOutputs()->Add();
    // This output has a reader thread but is not enabled, so it must stay off even once
    // broadcasting is on.
    disabled->ReaderThrd = &reader;

    // The lock is re-entrant: a holder may update the status itself.
    TBroadcastSettingsCS::EnterCS();
    s.UpdateEncoderStatus();
    TBroadcastSettingsCS::LeaveCS();
    // With bEnableBroadcast false, every output reports "off", whatever its own switch or thread.
    EXPECT_EQ(running->Status, "off");
    EXPECT_EQ(waiting->Status, "off");
    EXPECT_EQ(disabled->Status, "off");

    s.bEnableBroadcast = true;
    s.UpdateEncoderStatus();
    // Enabled with a reader thread gives "active", enabled without one gives "idle", and not
    // enabled gives "off".
    EXPECT_EQ(running->Status, "active");
    EXPECT_EQ(waiting->Status, "idle");
    EXPECT_EQ(disabled->Status, "off");
}

TEST(BroadcastOutputs, OutputsSurviveASaveAndALoad)
{
    TStatusSettings s;
    TBroadcastOutput *o = s.BOutputs()->Add();
    o->sServer = QStringLiteral("127.0.0.1:8000");
    // The apostrophe checks that quoting in the text format survives a round trip.
    o->sPassword = QStringLiteral("hack'me");
    // Zero differs from the default of 128, so the load must restore the stored value instead of
    // keeping the constructor's default.
    o->iBitrate = 0;
    o->Status = QStringLiteral("active");
    QByteArray text;
    ASSERT_TRUE(ComponentToText(&s, text).ok());
    // Status is runtime state: it is not written, and it is empty after the load.
    EXPECT_FALSE(text.contains(" Status = ")) << text.toStdString();

    TStatusSettings back;
    ASSERT_TRUE(TextToComponent(text, &back).ok());
    ASSERT_EQ(back.BOutputs()->Count(), 1);
    const TBroadcastOutput *b = back.BOutputs()->Items(0);
    EXPECT_EQ(b->EncoderID, o->EncoderID);
    EXPECT_EQ(b->sPassword, o->sPassword);
    EXPECT_EQ(b->iBitrate, 0);
    EXPECT_TRUE(b->Status.isEmpty());
}

TEST(EQBands, AddItemsAndAssign)
{
    TEQBands bands;
    const int freqs[] = {31, 62, 125, 250, 500, 1000, 2000, 4000, 8000, 12000, 14000, 16000};
    for (int f : freqs)
        bands.Add()->CenterFreq = f;
    ASSERT_EQ(bands.Count(), 12);
    EXPECT_EQ(bands.Items(11)->CenterFreq, 16000);
    EXPECT_EQ(bands.Items(3)->Index(), 3);

    TEQBandsBand loose;
    loose.CenterFreq = 90;
    // The item at index 0 takes the loose band's frequency and still belongs to bands, as
    // Collection() shows.
    bands.SetItem(0, &loose);
    EXPECT_EQ(bands.Items(0)->CenterFreq, 90);
    EXPECT_EQ(bands.Items(0)->Collection(), &bands);

    bands.Delete(0);
    EXPECT_EQ(bands.Count(), 11);
    EXPECT_EQ(bands.Items(0)->CenterFreq, 62);
    // Past the end, Items throws std::out_of_range instead of returning null.
    EXPECT_THROW(bands.Items(11), std::out_of_range);
    bands.Clear();
    EXPECT_EQ(bands.Count(), 0);
}

} // namespace
