#pragma once

// A ":decode" device graph whose main DSP chain the DSP tests fill, and level measures on what it renders.

#include "audio/device/audio_device.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_systemini.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace dsptest {

struct ChainGraph {
    ChainGraph();
    ~ChainGraph();
    std::unique_ptr<TSystemIni> ini;
    TPlayerIni player;
    QStringList errors;
    std::unique_ptr<TAudio> audio;
    // Plays a stereo sine of `hz` at `amp` into the music mixer for the next render only.
    void tone(double hz, float amp);
    // Pulls `frames` stereo frames of the main mix in blocks of `block` frames.
    std::vector<float> render(std::size_t frames, std::size_t block = 441);

private:
    quint32 FTone = 0;
};

// Peak of channel 0 from frame `from`, in dB full scale.
double peakDb(const std::vector<float> &s, std::size_t from);
// Amplitude of a sine on channel 0 from frame `from` (RMS times the square root of 2), in dB full scale:
// unlike the sampled peak it holds near the Nyquist frequency too.
double sineDb(const std::vector<float> &s, std::size_t from);
double toDb(double linear);

} // namespace dsptest
