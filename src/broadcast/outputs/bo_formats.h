#pragma once

// The formats of a streaming output: encoder argument lists and content types per format code, the
// built-in server's address text, and how metadata texts are encoded for each kind of server. Pure
// functions, safe on any thread.

#include <QByteArray>
#include <QString>
#include <QStringList>

class TBroadcastOutput;
class TCustomEncoders;

namespace orvanta {

enum : int {
    fmtMP3 = 0,
    fmtOGG = 1,
    fmtAAC = 2,
    fmtAACPlus = 3,
    fmtFLAC = 4,
    fmtOPUS = 5,
    fmtWMA = 6,
    fmtCustom = 7, // and above: the custom encoders in their order
};

struct TEncoderFormat {
    QString Program;      // "lame", "oggenc", ...; empty: no encoder program (WMA, unknown custom index)
    QStringList Args;     // the arguments after the program
    QString CommandLine;  // the command line as shown to the operator
    QString ContentType;  // sent to a SHOUTcast or Icecast server ("audio/unknown" when none)
    bool StandIn = false; // AAC+: ffmpeg's AAC encoder stands in for HE-AAC
};

// The exact rate in kHz with at least one decimal: 44100 gives "44.1", 48000 "48.0", 22050 "22.05".
QString KSampleRateText(int ASampleRate);
// The encoder of an output. AEncLame: the extra LAME options; ACustom: the custom encoders (may be nullptr).
TEncoderFormat EncoderFormat(const TBroadcastOutput &AOutput, const QString &AEncLame, const TCustomEncoders *ACustom);
// The Content-Type the built-in server sends; empty for formats it has no type for.
QString InternalServerContentType(int AFormat);
// Channels of the output's mixer: 2 where the encoder down-mixes itself, else the output's own.
int MixerChannels(const TBroadcastOutput &AOutput);
// The bitrate announced to a server: for FLAC the raw PCM rate (rate × channels / 62.5, truncated).
int AnnouncedBitrate(const TBroadcastOutput &AOutput);
// The built-in server's buffer block: round(ms × bitrate / 8000) × 1024 bytes, 1400 in place of the bitrate
// for FLAC.
int InternalServerBlockSize(const TBroadcastOutput &AOutput, int ABufferMs);

// "[IA]:port[:limit]" or "[IL]:port[:limit]".
bool IsInternalServer(const QString &AServer);
struct TInternalServerAddress {
    bool AllAddresses = false; // "[IA]"; "[IL]" listens on 127.0.0.1 only
    int Port = 0;
    int Limit = 0;             // 0: no limit
};
TInternalServerAddress ParseInternalServer(const QString &AServer);

// Metadata texts by server kind (GetServerType; the built-in server counts as kind 0) and `iEncoding`.
QByteArray EncodeStationInfo(const QString &AText, int AServerKind, int AEncoding);
QByteArray EncodeTitle(const QString &AText, int AServerKind, int AEncoding, int AFormat);

} // namespace orvanta
