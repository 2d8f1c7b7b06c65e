#pragma once

#include "platform/soundlib/sl_types.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class TSystemIni;
class TPlayerIni;

namespace audiotest {

constexpr int kDeviceRate = 48000;

// A stereo sine generator (decode, float); `frames` counts the frames it produced.
sl::Handle toneStream(double hz, float amp, std::shared_ptr<std::atomic<std::int64_t>> frames = nullptr);
// System settings whose seven output slots are all the plain API's ":decode" and whose inputs are unset.
std::unique_ptr<TSystemIni> decodeIni();
// The texts of a start-up log file's lines, without their time stamps.
QStringList startupLogTexts(const QString &fileName);
// Peak of one channel of interleaved stereo float samples, from frame `from`.
float peak(const float *s, std::size_t frames, int channel, std::size_t from = 0);

} // namespace audiotest
