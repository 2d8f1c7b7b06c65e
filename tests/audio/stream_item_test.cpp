#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "core/items/ov_audiohelpers.h"
#include "core/settings/basetype_settings.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "engine_test_util.h"
#include "playback_fixture.h"
#include "stream_test_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>

using namespace enginetest;
using namespace streamtest;

namespace {

class StreamItemTest : public PlaybackFixture
{
protected:
    void configure(TPlayerIni &AIni) override
    {
        AIni.NetBuffer = 2000;
        AIni.NetReadTimeout = 2000;
        AIni.StreamStallTimeout = 1000;
        AIni.StreamRestartAttempts = 40;
        AIni.StreamRestartTimeoutMS = 250;
    }
    void hook(TPlayback &APlayer) override
    {
        APlayer.OnReportEvent = [this](const QString &AMsg, int) { FReports << AMsg; };
    }

    // Renders in real time (10 ms blocks) until APred holds; the loudest sample of what was rendered.
    bool renderUntil(const std::function<bool()> &APred, int AMs, float *APeak = nullptr)
    {
        QElapsedTimer t;
        t.start();
        float peak = 0;
        while (!APred()) {
            if (t.elapsed() > AMs)
                return false;
            const auto out = pump(FMixer, 441, 441);
            for (float v : out)
                peak = std::max(peak, std::fabs(v));
            QThread::msleep(8);
        }
        if (APeak)
            *APeak = peak;
        return true;
    }

    // An item of AUrl with a length, played at once.
    TPlaylistItem *playItem(const QString &AUrl)
    {
        auto it = std::make_unique<TPlaylistItem>();
        it->FN = AUrl + QStringLiteral(" #120");
        it->T.Filename = it->FN;
        TPlaylistItem *item = it.get();
        FPlaylist->AddItem(std::move(it));
        FPlaylist->SetCurrentTrack(item);
        FPlayer->Play(-1, false);
        return item;
    }

    float renderPeak(int AMs)
    {
        float peak = 0;
        renderUntil([] { return false; }, AMs);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 500) {
            for (float v : pump(FMixer, 441, 441))
                peak = std::max(peak, std::fabs(v));
            QThread::msleep(8);
        }
        return peak;
    }

    QStringList FReports;
};

} // namespace

// A stream item with a length connects, plays, shows its ICY title, and when its server goes away and comes
// back it reconnects and plays on.
TEST_F(StreamItemTest, ConnectsPlaysShowsTheTitleAndReconnects)
{
    HttpTestServer server;
    server.setRoute("/live", icyLiveRoute("Item Radio"));
    server.setTitle("/live", "Artist - One");
    ASSERT_TRUE(server.start());

    TPlaylistItem *item = playItem(server.url("/live"));

    float peak = 0;
    ASSERT_TRUE(renderUntil([&] { return item->TrackTitle.contains(QStringLiteral("Artist - One")); }, 15000, &peak))
        << qPrintable(item->TrackTitle) << " " << qPrintable(FReports.join(QStringLiteral(" | ")));
    EXPECT_GT(renderPeak(500), 0.2f);

    server.stop();
    ASSERT_TRUE(renderUntil([&] { return FReports.contains(QStringLiteral("Stream connection lost/unstable: reconnecting")); },
                            15000))
        << qPrintable(FReports.join(QStringLiteral(" | ")));
    EXPECT_LT(renderPeak(300), 0.01f);
    ASSERT_TRUE(server.start());
    EXPECT_TRUE(renderUntil([&] { return server.requests("/live") >= 2; }, 10000));
    EXPECT_GT(renderPeak(4000), 0.2f) << qPrintable(FReports.join(QStringLiteral(" | ")));
    EXPECT_EQ(FPlayer->PlaybackState(), psPlay);
}

// A stream whose server goes away for good: the reconnect gives up and reports the code and text of the
// failure, not a code 0 read after the engine let its stream go.
TEST_F(StreamItemTest, AFailedReconnectReportsItsRealError)
{
    HttpTestServer server;
    server.setRoute("/live", icyLiveRoute("Gone Radio"));
    server.setTitle("/live", "Artist - Last");
    ASSERT_TRUE(server.start());

    TPlaylistItem *item = playItem(server.url("/live"));
    ASSERT_TRUE(renderUntil([&] { return item->TrackTitle.contains(QStringLiteral("Artist - Last")); }, 15000))
        << qPrintable(FReports.join(QStringLiteral(" | ")));
    EXPECT_GT(renderPeak(500), 0.2f);

    FIni->StreamRestartAttempts = 2;
    server.stop();
    const auto failed = [&] {
        for (const QString &r : FReports)
            if (r.startsWith(QStringLiteral("Unable to play! Error code ")))
                return r;
        return QString();
    };
    ASSERT_TRUE(renderUntil([&] { return !failed().isEmpty(); }, 20000)) << qPrintable(FReports.join(QStringLiteral(" | ")));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Unable to play! Error code (\\d+) \\((.+)\\)\\.$")).match(failed());
    ASSERT_TRUE(m.hasMatch()) << qPrintable(failed());
    const int code = m.captured(1).toInt();
    EXPECT_NE(code, 0) << qPrintable(failed());
    EXPECT_EQ(m.captured(2), GetAudioErrorText(code, false));
    EXPECT_NE(m.captured(2), QStringLiteral("No description"));
}
