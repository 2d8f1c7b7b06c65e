/*
 * Drives a whole player through the remote HTTP interface against a local Icecast server. A
 * PulledSource mixer is pulled at wall-clock pace so the broadcast encoder always has a programme.
 * A setencoder command adds an output that must mount on the server. Playlist commands then load,
 * play, insert and skip, and a setcasttitle must appear as the mount's title in the server's
 * status JSON. Teardown runs in a fixed order: the remote server and its overrides go first, then
 * broadcasting and title updates, then the source, then the player.
 */
#include "remote_test_util.h"

#include "player_env.h"
#include "stream_test_server.h"

#include "audio/playlist/playlist.h"
#include "broadcast/outputs/bo_encoders.h"
#include "broadcast/outputs/bo_module.h"
#include "broadcast/outputs/bo_titles.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_text.h"
#include "platform/soundlib/soundlib.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "remote/server/ov_remote.h"
#include "remote/server/rs_actions.h"
#include "remote/server/rs_server.h"
#include "wait.h"
#include "require_service.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace remotetest;

namespace {

// A broadcast source mixer pulled in real time, so the output's encoder gets a programme.
class PulledSource
{
public:
    // Creates a stereo 44100 Hz decode mixer in float and non-stop mode, then starts a thread that
    // keeps pulling its output until the destructor sets FStop.
    PulledSource()
        : Mixer(sl::mixerCreate(44100, 2, sl::StreamFlag::Decode | sl::StreamFlag::Float | sl::StreamFlag::MixerNonStop)),
          FThread([this] {
              // One block is 441 stereo frames (10 ms at 44100 Hz), stored as 882 interleaved
              // floats.
              std::vector<float> buf(441 * 2);
              const auto start = std::chrono::steady_clock::now();
              std::int64_t frames = 0;
              while (!FStop) {
                  // due is how many frames should have been consumed by now. After 0.5 s it is
                  // 22050, so the inner loop pulls 50 blocks of 441 before sleeping.
                  const auto due = std::int64_t(
                      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 44100);
                  // FStop is also checked inside the catch-up loop, so a long backlog cannot hold
                  // up the join in the destructor.
                  while (frames + 441 <= due && !FStop) {
                      // The length is given in bytes: 882 floats × 4 = 3528.
                      sl::channelGetData(Mixer, buf.data(), std::uint32_t(buf.size() * sizeof(float)));
                      frames += 441;
                  }
                  // The short sleep stops the loop from spinning; the next pass makes up whatever
                  // time has passed.
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          })
    {
    }
    // The thread is stopped and joined before the mixer is freed, so it never reads from a freed
    // handle.
    ~PulledSource()
    {
        FStop = true;
        FThread.join();
        sl::channelFree(Mixer);
    }
    // Members are initialised in declaration order, so Mixer and FStop already exist when FThread
    // starts its lambda, which uses both.
    const std::uint32_t Mixer;

private:
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

class RemoteEndToEnd : public playertest::PlayerFixture
{
protected:
    // The base fixture is set up first. The test only goes on if Icecast starts, and reports its
    // error otherwise.
    void SetUp() override
    {
        PlayerFixture::SetUp();
        ORVANTA_REQUIRE_SERVICE(FIcecast.start(), FIcecast.error());
    }
    // Reads Icecast's status JSON and returns the title of the mount whose listenurl ends with
    // AMount. It returns "(none)" if that mount has no title.
    QString mountTitle(const std::string &AMount)
    {
        const CurlReply r = curl({QString::fromStdString(FIcecast.mountUrl("/status-json.xsl"))});
        const QJsonValue sources =
            QJsonDocument::fromJson(r.Body).object().value(QStringLiteral("icestats")).toObject().value(QStringLiteral("source"));
        // The status page gives "source" as one object or as an array; both are turned into a
        // list.
        const QJsonArray list = sources.isArray() ? sources.toArray() : QJsonArray{sources};
        for (const QJsonValue &s : list) {
            const QJsonObject o = s.toObject();
            if (o.value(QStringLiteral("listenurl")).toString().endsWith(QString::fromStdString(AMount)))
                return o.value(QStringLiteral("title")).toString(QStringLiteral("(none)"));
        }
        // An empty string means no mount matched, which is kept apart from the "(none)" of a
        // titleless mount.
        return {};
    }
    streamtest::IcecastServer FIcecast;
};

TEST_F(RemoteEndToEnd, PlaylistByCommandInsertSkipAndCastTitle)
{
    playertest::Frame frame;
    playertest::Pages pages;
    std::unique_ptr<TdmPlayer> dm = build(frame, pages);
    QDir().mkpath(DataFolder + QStringLiteral("Playlist"));
    const QString inserted = DataFolder + QStringLiteral("Playlist/inserted.wav");
    // The inserted track is a 660 Hz tone, against the 440 Hz base item, and is placed under
    // DataFolder/Playlist where the insert command looks for it.
    ASSERT_TRUE(QFile::copy(playertest::toneFile(QStringLiteral("remote_e2e_ins"), 660, 20.0), inserted));
    frame.LoadItem = playertest::toneFile(QStringLiteral("remote_e2e_base"), 440, 20.0);
    // The playlist count after cmd=load is checked against this value (3).
    frame.LoadCount = 3;

    PlayerIni->RemotePassword = QStringLiteral("pw");
    PlayerIni->bEnableBroadcast = true;
    orvanta::remote::SetRemoteBindOverride(QStringLiteral("127.0.0.1"), 0);
    // Replaces the track XML with a bare TRACK element holding the escaped filename. The
    // CurrentTrack check on playbackinfo relies on exactly this form.
    orvanta::remote::SetTrackXmlBuilder([](const TPlaylistEntry &E, bool) {
        return QStringLiteral("<TRACK FILENAME=\"%1\" />").arg(EscapeXml(E.Filename));
    });
    QStringList messages;
    // Broadcast messages are collected and printed if the mount never appears.
    InitBroadcasting(PlayerIni, [&messages](const QString &T) { messages << T; }, DataFolder, DataFolder,
                     [] { return false; }, nullptr);
    auto source = std::make_unique<PulledSource>();
    SetBroadcastSourceDSP(source->Mixer, 0);
    StartRemoteServer();
    ASSERT_NE(orvanta::remote::RemoteServer(), nullptr);
    const int port = orvanta::remote::RemoteServer()->Port();
    // Every query carries the password set on PlayerIni above.
    const auto ask = [port](const QByteArray &AQuery) { return get(port, "pass=pw&" + AQuery).Body; };

    // An output added through the interface connects to icecast2.
    const QString enc = QStringLiteral("<Encoder Server=\"127.0.0.1:%1/live\" Password=\"srcpass\" Format=\"0\" "
                                       "Bitrate=\"64\" SampleRate=\"44100\" Channels=\"2\" Enabled=\"True\" />")
                            .arg(FIcecast.port());
    EXPECT_EQ(ask("action=setencoder&data=" + QUrl::toPercentEncoding(enc)), QByteArray("OK"));
    // Up to 15 s is allowed for the encoder to connect and the mount to show up.
    EXPECT_TRUE(FIcecast.waitMount("/live", 15000)) << messages.join(u'\n').toStdString();

    // The bare name resolves under DataFolder/Playlist, as the Loaded check on the next line
    // shows.
    EXPECT_EQ(ask("cmd=load%20show.m3u"), QByteArray("OK"));
    EXPECT_EQ(frame.Loaded, QStringList{DataFolder + QStringLiteral("Playlist/show.m3u")});
    ASSERT_EQ(frame.Playlist()->Count(), 3);
    EXPECT_EQ(ask("cmd=play%201"), QByteArray("OK"));
    // Positions in play and playlistpos count from one. Playing 1 is index 0, the insert lands at
    // index 1, and next then gives playlistpos 2, whose track is the inserted file.
    EXPECT_EQ(ask("action=inserttrack&filename=" + QUrl::toPercentEncoding(inserted)), QByteArray("OK"));
    ASSERT_EQ(frame.Playlist()->Count(), 4);
    EXPECT_EQ(frame.Playlist()->GetPlaylistItem(1)->FN, inserted);
    EXPECT_EQ(ask("cmd=next"), QByteArray("OK"));
    QByteArray info;
    // The switch to the next track happens asynchronously, so playbackinfo is polled for up to 10
    // s.
    EXPECT_TRUE(orvanta::test::settleUntil(
        [&] {
            info = ask("action=playbackinfo");
            return info.contains(" state=\"play\" playlistpos=\"2\"");
        },
        10000))
        << info.toStdString();
    EXPECT_TRUE(info.contains(" netstream=\"n/a\" />")) << info.toStdString();
    EXPECT_TRUE(info.contains("<CurrentTrack>\r\n<TRACK FILENAME=\"" + EscapeXml(inserted).toUtf8() + "\" CASTTITLE="))
        << info.toStdString();

    // The title reaches Icecast asynchronously, so the mount's title is polled for up to 10 s
    // below.
    EXPECT_EQ(ask("action=setcasttitle&title=Live%20from%20the%20studio"), QByteArray("OK"));
    EXPECT_TRUE(orvanta::test::settleUntil([&] { return mountTitle("/live") == QStringLiteral("Live from the studio"); }, 10000))
        << mountTitle("/live").toStdString();

    // The remote server stops before broadcasting is torn down. Clearing the overrides here keeps
    // them out of later tests.
    StopRemoteServer();
    orvanta::remote::SetRemoteBindOverride(QString(), -1);
    orvanta::remote::SetTrackXmlBuilder(nullptr);
    DoneBroadcasting();
    DoneTitleUpdates();
    source.reset();
    teardown(dm, frame);
    // The predicate never holds, so this always waits the full 300 ms, giving pending work time to
    // finish before the process moves on.
    orvanta::test::settleUntil([] { return false; }, 300);
}

} // namespace
