#pragma once

// "Sound properties": the desktop's PulseAudio mixer (pavucontrol), started with an argument list.

#include <QString>

namespace orvanta::settingsui {

// Its path; empty when it is not installed (the button is then hidden).
QString SoundPropertiesProgram();
// Starts it detached; false with AError when it is missing or does not start.
bool StartSoundProperties(QString *AError = nullptr);

} // namespace orvanta::settingsui
