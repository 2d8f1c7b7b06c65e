#pragma once

// Command lines of archive-style encoders (shared with the offline mix-down), their reading back, the
// recording file names made from a date-time template, and the argument list a command line becomes.

#include "core/util/mz_datetime.h"

#include <QString>
#include <QStringList>

struct TCodecParams {
    QString FriendlyName;
    int FormatIdx = 0; // 0 MP3, 1 OGG, 2 AAC, 3 FLAC, 4 OPUS
    int Bitrate = 0;   // kbit/s
    int Channels = 1;
    QString Ext;
};

QString BuildArchiveEncoderCommandLine(int ACodec, int ABitrate, int AChannels);
TCodecParams ParseArchiveCommandLine(const QString &ACommandLine);
// %y %m %d %hh %nn %ss %t (any case) from ANow; "." and AExt appended when AExt is not empty.
QString ExpandArchiveFileName(const QString &ATemplate, const QString &AExt, TDateTime ANow);
QString ExpandArchiveFileName(const QString &ATemplate, const QString &AExt);
// File extensions by codec index.
QString ArchiveExtension(int ACodec);

// The program and its arguments: the command line split into words (quotes group), then in each word
// "::s" becomes AFileName, "%SRh" the rate in Hz and "%SR" the rate in kHz with the decimals it needs (22.05, 44.1, 48). The program is
// the Plugins/ copy beside AProgramFolder when there is one, else the name looked up in PATH (".exe" and
// the "2" of "oggenc2" dropped). Empty when the line holds no program.
QStringList ArchiveEncoderArguments(const QString &ACommandLine, const QString &AFileName, int ASampleRate,
                                    const QString &AProgramFolder);
