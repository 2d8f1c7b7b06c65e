#pragma once

// Real sound servers for the device tests, private to one test process: PulseAudio in user mode with a
// null sink whose monitor records what was played, and JACK with its clocked dummy driver.

#include <sys/types.h>

#include <string>
#include <vector>

namespace sltest {

class PulseServer
{
public:
    ~PulseServer();
    // Starts the server with a null sink "test_null" as default sink and points this process at it
    // (PULSE_SERVER). False with error() set when it cannot start.
    bool start();
    // Ends the server at once (SIGKILL), as a crashed or vanished server would.
    void kill();
    // Freezes the server (SIGSTOP): its clients' writes hang, as with a stalled device.
    void freeze();
    const std::string &error() const { return mError; }
    const std::string &dir() const { return mDir; }

    // Records `seconds` of a null sink's monitor (float stereo at `rate`) with parec.
    std::vector<float> recordMonitor(double seconds, int rate, const std::string &sink = "test_null");
    // Adds another null sink, shown as `description`; the default sink stays.
    bool addNullSink(const std::string &name, const std::string &description);

private:
    int pactl(const std::vector<std::string> &args);
    std::string mDir;
    std::string mError;
    pid_t mPid = -1;
};

class JackServer
{
public:
    ~JackServer();
    bool start(int rate);
    // Shuts the server down: its clients are told and dropped.
    void kill();
    const std::string &error() const { return mError; }

private:
    bool startOnce(int rate, int attempt);
    std::string mError;
    pid_t mPid = -1;
};

// Level and frequency of one channel of interleaved stereo samples.
double rms(const std::vector<float> &s, int channel, std::size_t from = 0);
double zeroCrossingHz(const std::vector<float> &s, int channel, int rate, std::size_t from = 0);

} // namespace sltest
