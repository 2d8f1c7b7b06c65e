#pragma once

// Text to speech into wave files (espeak-ng), and the peak level that normalises them.

#include <QString>

// Speaks AText (or, when it names a text file inside the TTS text folder, that file's contents) into a new
// mono 16-bit wave file at the synthesiser's own rate, in a private temporary folder under a random name.
// ARate: -10 (slowest) .. 10 (fastest), 0 normal. Returns the file's path; empty with AError set when the
// speech failed. ANotice, when given, receives why a named text file was not read (the text itself was
// spoken then). Any thread; calls are serialised.
QString SpeakToWav(const QString &AText, int ARate, QString &AError, QString *ANotice = nullptr);

// Peak level in dB of a whole sound file: 0 when it cannot be opened, minus infinity when it is silent.
float PeakLevelDb(const QString &AFN);

namespace orvanta {
// The folder SpeakToWav writes into (created on first use, owner-only, removed at exit).
QString ttsTempFolder();
} // namespace orvanta
