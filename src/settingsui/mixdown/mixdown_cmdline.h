#pragma once

// The encoder of a mix-down: the archive encoders' command lines (MP3, OGG, AAC+, FLAC, OPUS by index)
// fed the two channels the mix-down delivers.

#include <QString>
#include <QStringList>

// "mp3", "ogg", "aac", "flac", "opus"; empty for another index.
QString MixdownExtension(int AFormat);
// "%SRh" and "%SR" filled in (Hz; kHz with one decimal or as many as the rate needs, 44.1, 22.05, 192.0),
// "::s" kept. The input is declared as two channels; for mono the encoder down-mixes.
QString MixdownCommandLine(int AFormat, int ABitrate, int AChannels, int ARate);
// The program and its arguments, "::s" being AFileName as one argument.
QStringList MixdownEncoderArguments(int AFormat, int ABitrate, int AChannels, int ARate, const QString &AFileName,
                                    const QString &AProgramFolder);
