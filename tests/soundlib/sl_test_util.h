#pragma once

// Fixtures for the sound library tests: signals written as WAV, encoded by the ffmpeg program, and
// helpers that render a channel to memory.

#include "platform/soundlib/soundlib.h"

#include <QString>

#include <string>
#include <vector>

namespace sltest {

constexpr int kRate = 44100;
constexpr int kLowRate = 8000; // for tests whose signals need few samples
constexpr std::uint32_t kDec = sl::StreamFlag::Decode | sl::StreamFlag::Float;

// Writes interleaved float samples as a 32-bit float WAV file.
void writeWav(const QString &path, const std::vector<float> &samples, int rate, int channels);
// Runs the ffmpeg program quietly with these arguments (after "-y"); true when it succeeded.
bool runFfmpeg(const QStringList &args);
// Encodes `wav` with the ffmpeg program into `out`; codecArgs such as {"-c:a", "libmp3lame", "-b:a", "192k"}.
bool encode(const QString &wav, const QString &out, const QStringList &codecArgs);
// Mono or stereo silence with single full-scale clicks at the given frames.
std::vector<float> clicks(int frames, int channels, const std::vector<int> &at, float level = 0.9f);
// A sine of `hz` at `amp`.
std::vector<float> sine(int frames, int channels, int rate, double hz, float amp);
// Pulls `frames` float frames (less at the end) from a channel.
std::vector<float> render(sl::Handle ch, int frames, int channels);
// Generator stream producing a constant value (decode, float).
sl::Handle constantStream(int rate, int channels, float value);
// Generator stream whose sample n (per channel) is n * step, to check sample identity.
sl::Handle rampStream(int rate, int channels, float step);
// A listening TCP socket on 127.0.0.1 at a free port (written to `port`); `type` may add SOCK_NONBLOCK.
int listenLoopback(int &port, int type = 0);
// Reads an HTTP request from a connected socket up to its blank line (or the end); returns what came.
std::string readRequest(int fd);
// Frame of the first sample whose magnitude exceeds `threshold`; -1 when none.
int firstAbove(const std::vector<float> &s, int channels, float threshold, int from = 0);

} // namespace sltest
