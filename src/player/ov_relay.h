#pragma once

// The stream relay: an outside source (a network stream by its URL, or a line input's decoding channel) put
// on air over the station's playlist. While it delivers audio its channel is mixed into the programme and
// the main playlist is turned down like under an overlay; when it drops out or falls silent the playlist
// comes back and the relay keeps trying until it is stopped. At most one relay exists; the routines below
// run on the main thread. Reconnection runs on the relay's reader thread ("RelayReader").

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class TNetStreamReader;
class TOverlayItem;
class TOverlayList;
class TPlayback;
class TSilenceDetector;

// What the relay is wired to; the player data module sets it at start-up.
struct TRelayEnvironment
{
    TPlayback *MainPlayer = nullptr;   // its playlist volume is ramped; its settings give the network options
    std::uint32_t MainMixer = 0;       // the relay mixes here with SeparateMicAndMusicDSP,
    std::uint32_t MusicMixer = 0;      // else here
    TOverlayList *Overlays = nullptr;  // nullptr: the one overlay list
    std::function<void(const QString &)> WriteSystemLog; // an event-log line of type system
};
void SetRelayEnvironment(const TRelayEnvironment &AEnv);

// State codes for the state callback.
enum TRelayState : int { rsActivated = 0, rsDeactivated = 1, rsConnected = 2, rsDisconnected = 3 };

class TRelay
{
public:
    TRelay(std::uint32_t ASourceChan, const QString &ASourceURL);
    ~TRelay();
    TRelay(const TRelay &) = delete;
    TRelay &operator=(const TRelay &) = delete;

    void Start();
    // Main thread: ends the loop and waits for it, takes the relay off air.
    void Stop();
    // The relay delivers audio (any thread).
    bool IsActive();
    TNetStreamReader *NetReader() const { return FNetReader.get(); }
    std::uint32_t RelayChan() const { return FRelayChan.load(); }

private:
    void RelayLoop();
    bool Stopping() const;
    bool IsLineIn() const;
    bool IsSilent() const { return FSilent.load(); }
    void DetachChannel();
    void StartOverlay();
    void StopOverlay();
    void SignalEvent();
    void WaitEvent(int AMs);
    // With "wait for current track to finish": until the main player's track ends or stops, at most
    // RelayMaxWaitSong ms; the relay stays off air meanwhile.
    void WaitForSongEnd();
    // Runs AProc on the main thread unless the loop is stopping; false when it did not run.
    bool OnMain(const std::function<void()> &AProc);

    std::unique_ptr<TNetStreamReader> FNetReader;
    TOverlayItem *RefOverlay = nullptr;
    std::mutex FEventLock;
    std::condition_variable FEventCv;
    bool FEventSet = false;
    std::unique_ptr<TSilenceDetector> FSilenceDet;
    std::atomic<bool> FSilent{false};
    std::atomic<std::uint32_t> FSrcChan{0};
    std::atomic<std::uint32_t> FRelayChan{0};
};

void StartRelay(std::uint32_t ASourceChan, const QString &AURL);
void StopRelay(bool ANotify);
bool IsRelayActive();
bool RelayExists();
TRelay *CurrentRelay();
QString GetRelayStatusText();
void SetRelayMute(bool AMute);
void SetRelayTitleCallback(std::function<void(const QString &)> ACallback);
void SetRelayStateCallback(std::function<void(int)> ACallback);
// Appends a dated line to "Log/relay.log" when the marker file "relaylog" exists in the data folder.
void RelayLog(const QString &S);
