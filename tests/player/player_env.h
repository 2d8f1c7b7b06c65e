#pragma once

// The player core's test world: settings globals whose outputs are all ":decode", a data folder of its own,
// an event log kept in memory, and the main window's pages and playlist frames as small stand-ins (the seam
// to the window subsystems).

#include "services/frames/playlist_frame.h"
#include "services/mainwindow/playlist_pages.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

class TdmPlayer;
class TPlayback;
class TPlayerIni;
class TPlaylist;
class TProfileStd;
class TSystemIni;

namespace playertest {

class Frame : public IPlaylistFrame
{
public:
    Frame();
    ~Frame() override;
    TPlaylist *Playlist() const override { return FPlaylist.get(); }
    int FocusedRow() const override { return Focused; }
    QVector<int> SelectedRows() const override { return Selected; }
    void SelectOnly(int ARow) override
    {
        Selected = {ARow};
        Focused = ARow;
    }
    void ScrollIntoView(int) override {}
    void SetCurrentTrack() override;
    void RunMenuCommand(const QString &ACaption) override { Commands << ACaption; }
    void RepaintTree() override {}
    bool SavePlaylist(const QString &AFileName) override;
    // Records the file and loads ALoaded copies of LoadItem.
    int LoadFromPlaylist(const QString &AFileName, bool AShuffle) override;

    int Focused = -1;
    QVector<int> Selected;
    QStringList Commands;
    QStringList Loaded;
    QString LoadItem;
    int LoadCount = 0;
    std::unique_ptr<TPlaylist> FPlaylist;
};

class Pages : public IPlaylistPages
{
public:
    int PageCount() const override { return int(Frames.size()); }
    int ActivePage() const override { return Active; }
    void SetActivePage(int AIndex) override { Active = AIndex; }
    IPlaylistFrame *PageFrame(int AIndex) const override { return Frames.at(std::size_t(AIndex)); }
    std::vector<IPlaylistFrame *> Frames;
    int Active = 0;
};

// Installs the globals for one test and restores them after.
class Env
{
public:
    explicit Env(const QString &AName);
    ~Env();
    // "type:text" of every event-log line.
    QStringList Log;
    QString Dir; // the data folder, with a trailing "/"
    std::unique_ptr<TSystemIni> System;
    std::unique_ptr<TPlayerIni> Player;
    std::unique_ptr<TProfileStd> ProfileObj;
};

// A data module on ":decode" whose one page shows a frame's playlist as the playing tab.
class PlayerFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<TdmPlayer> build(Frame &AFrame, Pages &APages);
    static void teardown(std::unique_ptr<TdmPlayer> &ADm, Frame &AFrame);
    // Items of the files, titled by their base names.
    static void addTracks(Frame &AFrame, const QStringList &AFiles);

    Env FEnv{QStringLiteral("player")};
};

// A main player on a decoding mixer that the test pulls, set as the main player of overlays and carts, which
// play into the same mixer.
class MainOnMixer
{
public:
    MainOnMixer();
    ~MainOnMixer();
    std::uint32_t Mixer = 0;
    std::unique_ptr<TPlayback> Main;
};

// Pulls about AMs of AMixer in 4,096-frame blocks (they do not divide the 50 ms ticks), running the event
// loop and sleeping ASleepMs after each, so that timers and volume slides run alongside.
std::vector<float> renderLive(std::uint32_t AMixer, int AMs, int ASleepMs = 80);
// The level of an AHz tone over the last 100 ms of a stereo render.
double tailLevel(const std::vector<float> &AStereo, double AHz);
// Runs the events until the player's stream volume is AVol (within 0.5), at most 2 s; whether it is.
bool waitStreamVolume(const TPlayback &APlayer, double AVol);
// AList, holding one AHz tone of a minute, becomes the player's playlist and plays.
void playTone(TPlayback &APlayer, TPlaylist &AList, int AHz);

// A stereo 44.1 kHz float WAV of a sine at AHz, amplitude 0.25, lasting ASeconds.
QString toneFile(const QString &AName, int AHz, double ASeconds);
// Runs the event loop for AMs.
void spin(int AMs);

} // namespace playertest
