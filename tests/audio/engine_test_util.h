#pragma once

// Rendering engines through a decoding mixer pulled by the test, with the engines' messages delivered
// between blocks as the main thread would see them.

#include "platform/soundlib/soundlib.h"

#include <QString>

#include <functional>
#include <vector>

namespace enginetest {

constexpr int kRate = 44100;

// A stereo float WAV in the scratch folder holding `frames` frames of f(frame) on both channels.
QString wavOf(const QString &name, int frames, float (*f)(int frame));
QString constantWav(const QString &name, int frames, float value);

// A decoding float stereo mixer at 44.1 kHz that never ends.
sl::Handle playerMixer();

// Delivers every queued engine message (syncs included) to its window.
void deliver();

// Pulls `frames` stereo frames in blocks of `block` frames; after each block calls `after(framesSoFar)`,
// then delivers the messages.
std::vector<float> pump(sl::Handle mixer, int frames, int block = 441, const std::function<void(int)> &after = {});

// Magnitude of `hz` in the left channel of frames [from, from + n) (Goertzel), relative to full scale.
double toneLevel(const std::vector<float> &stereo, int from, int n, double hz, int channels = 2);

} // namespace enginetest
