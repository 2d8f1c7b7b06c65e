/*
 * Builds each streaming output's encoder command from its format code, bitrate, sample rate and
 * channel count. It also derives the values that depend on the format: the built-in server's
 * content type, the mixer's channel count, the announced bitrate and the server's block size. It
 * parses the built-in server's address text. For metadata it chooses, per server kind and encoding
 * setting, between UTF-8 and unicodeToAnsi. Every function reads only its arguments and returns a
 * new value.
 */
#include "broadcast/outputs/bo_formats.h"

#include "core/items/ov_serverforms.h"
#include "core/settings/broadcast_outputs.h"
#include "core/util/ansi_text.h"

#include <QProcess>
#include <QRegularExpression>

#include <cmath>

namespace orvanta {

namespace {

// Splits on single spaces and drops empty pieces, so "  -q  2 " gives "-q" and "2"; quotes are not
// honoured here, unlike QProcess::splitCommand for the custom encoders.
QStringList words(const QString &AText)
{
    return AText.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Replaces every occurrence of AName whatever its case, so "{bitrate}" and "{BITRATE}" both match;
// the copy taken by value is changed and returned.
QString replaceNoCase(QString AText, const QString &AName, const QString &AValue)
{
    return AText.replace(AName, AValue, Qt::CaseInsensitive);
}

} // namespace

// Divisibility by 100 and then by 10 picks one or two decimals, and a rate with a nonzero units
// digit gets three, which always shows an integer Hz rate exactly in kHz.
QString KSampleRateText(int ASampleRate)
{
    // One decimal rounded would tell lame 22100 Hz for 22050 Hz input, and it would resample a rate that
    // is not there: as many decimals as the rate needs, at least one.
    const int decimals = ASampleRate % 100 == 0 ? 1 : ASampleRate % 10 == 0 ? 2 : 3;
    return QString::number(ASampleRate / 1000.0, 'f', decimals);
}

// Starts from "audio/unknown" with no program, so WMA and an unknown custom index return just
// that. MP3, OGG, FLAC and OPUS break out of the switch to the shared CommandLine at the end,
// while AAC, AAC+ and custom encoders build CommandLine themselves and return early.
TEncoderFormat EncoderFormat(const TBroadcastOutput &AOutput, const QString &AEncLame, const TCustomEncoders *ACustom)
{
    TEncoderFormat f;
    f.ContentType = QStringLiteral("audio/unknown");
    const bool mono = AOutput.iChannels == 1;
    const QString br = QString::number(AOutput.iBitrate);
    const QString rate = QString::number(AOutput.iSampleRate);
    const QString ch = QString::number(AOutput.iChannels);
    const QString kRate = KSampleRateText(AOutput.iSampleRate);
    switch (AOutput.iFormat) {
    case fmtMP3:
        f.Program = QStringLiteral("lame");
        // The mixer stays at 2 channels for MP3 (see MixerChannels), so a mono output is made by
        // these lame options.
        if (mono)
            f.Args << QStringLiteral("-m") << QStringLiteral("m") << QStringLiteral("-a");
        // The extra LAME options sit between the input rate and "-b", so they come before the
        // bitrate and resample options; the two trailing "-" are stdin and stdout.
        f.Args << QStringLiteral("-r") << QStringLiteral("-s") << kRate << words(AEncLame) << QStringLiteral("-b") << br
               << QStringLiteral("--resample") << kRate << QStringLiteral("-") << QStringLiteral("-");
        f.ContentType = QStringLiteral("audio/mpeg");
        break;
    case fmtOGG:
        f.Program = QStringLiteral("oggenc");
        f.Args << QStringLiteral("-Q");
        if (mono)
            f.Args << QStringLiteral("--downmix");
        // The raw input is always declared as 2 channels of 16 bits at the output's rate, matching
        // the 2-channel mixer MixerChannels gives OGG; "--downmix" then yields the mono stream.
        f.Args << QStringLiteral("--ignorelength") << QStringLiteral("-r") << QStringLiteral("--raw-rate=") + rate
               << QStringLiteral("--raw-chan=2") << QStringLiteral("--raw-bits=16") << QStringLiteral("-b") << br
               << QStringLiteral("-");
        f.ContentType = QStringLiteral("audio/ogg");
        break;
    case fmtAAC:
    case fmtAACPlus: {
        f.Program = QStringLiteral("ffmpeg");
        // Reads 16-bit little-endian PCM from stdin with the output's own channel count, as
        // MixerChannels gives AAC a mono mixer for mono outputs, and writes ADTS; 96 kbit/s
        // becomes "96k".
        f.Args << QStringLiteral("-loglevel") << QStringLiteral("-8") << QStringLiteral("-f") << QStringLiteral("s16le")
               << QStringLiteral("-ac") << ch << QStringLiteral("-ar") << rate << QStringLiteral("-i") << QStringLiteral("-")
               << QStringLiteral("-f") << QStringLiteral("adts") << QStringLiteral("-b:a") << br + QStringLiteral("k");
        QString codec = QStringLiteral(" -c:a aac");
        // Cut-off by bitrate: 128 and above gives 20000, 80 to 127 gives 18000, below 80 none. The
        // HE v2 profile is chosen only at 56 or less and stereo: 48 stereo gives aac_he_v2, 48
        // mono aac_he.
        if (AOutput.iFormat == fmtAACPlus) {
            codec = QStringLiteral(" -c:a libfdk_aac");
            QString cutoff;
            if (AOutput.iBitrate >= 128)
                cutoff = QStringLiteral(" -cutoff 20000");
            else if (AOutput.iBitrate >= 80)
                cutoff = QStringLiteral(" -cutoff 18000");
            codec += cutoff;
            codec += AOutput.iBitrate <= 56 && !mono ? QStringLiteral(" -profile:a aac_he_v2") : QStringLiteral(" -profile:a aac_he");
            // Debian has no HE-AAC encoder: ffmpeg's own AAC encoder stands in, with the same cut-off.
            f.StandIn = true;
            // CommandLine shows libfdk_aac with its profile, while Args, which start the process,
            // get only "-c:a aac" and the cut-off; StandIn marks that the two differ.
            f.CommandLine = f.Program + QLatin1Char(' ') + f.Args.join(QLatin1Char(' ')) + QLatin1Char(' ') + codec + QStringLiteral(" -");
            f.Args << QStringLiteral("-c:a") << QStringLiteral("aac") << words(cutoff) << QStringLiteral("-");
            f.ContentType = QStringLiteral("audio/aacp");
            return f;
        }
        f.CommandLine = f.Program + QLatin1Char(' ') + f.Args.join(QLatin1Char(' ')) + QLatin1Char(' ') + codec + QStringLiteral(" -");
        // Here the shown and started commands agree: words() splits " -c:a aac" into its two
        // arguments.
        f.Args << words(codec) << QStringLiteral("-");
        f.ContentType = QStringLiteral("audio/aac");
        return f;
    }
    case fmtFLAC:
        f.Program = QStringLiteral("flac");
        // FLAC takes the output's channel count, the same one MixerChannels uses for its mixer,
        // and wraps the stream in Ogg to match "audio/ogg".
        f.Args << QStringLiteral("-s") << QStringLiteral("-c") << QStringLiteral("-8") << QStringLiteral("--channels=") + ch
               << QStringLiteral("--bps=16") << QStringLiteral("--sample-rate=") + rate << QStringLiteral("--force-raw-format")
               << QStringLiteral("--sign=signed") << QStringLiteral("--endian=little") << QStringLiteral("--ogg")
               << QStringLiteral("-");
        f.ContentType = QStringLiteral("audio/ogg");
        break;
    case fmtOPUS:
        f.Program = QStringLiteral("opusenc");
        if (mono)
            f.Args << QStringLiteral("--downmix-mono");
        f.Args << QStringLiteral("--bitrate") << br << QStringLiteral("--raw") << QStringLiteral("--raw-bits=16")
               << QStringLiteral("--raw-rate=") + rate << QStringLiteral("--raw-chan=2") << QStringLiteral("--ignorelength")
               << QStringLiteral("--raw-endianness") << QStringLiteral("0") << QStringLiteral("-") << QStringLiteral("-");
        f.ContentType = QStringLiteral("audio/ogg");
        break;
    case fmtWMA:
        return f;
    default: {
        // Custom encoders are numbered from fmtCustom, so format 9 is custom item 2. A negative or
        // too large index, or a null ACustom, returns the default with no program.
        const int idx = AOutput.iFormat - fmtCustom;
        if (!ACustom || idx < 0 || idx >= ACustom->Count())
            return f;
        const TCustomEncoder *e = ACustom->Items(idx);
        QString line = e->CommandLine;
        // "{SampleRate}" cannot match inside "{KSampleRate}" because of the K after the brace, so
        // the order of replacement does not matter: "enc -b {bitrate} -r {KSampleRate}" at 128 and
        // 44100 gives "enc -b 128 -r 44.1".
        line = replaceNoCase(line, QStringLiteral("{Bitrate}"), br);
        line = replaceNoCase(line, QStringLiteral("{Channels}"), ch);
        line = replaceNoCase(line, QStringLiteral("{SampleRate}"), rate);
        line = replaceNoCase(line, QStringLiteral("{KSampleRate}"), kRate);
        f.CommandLine = line;
        // splitCommand keeps quoted parts together, so a quoted program path with spaces stays one
        // part; an empty line leaves Program and Args empty.
        const QStringList parts = QProcess::splitCommand(line);
        if (!parts.isEmpty()) {
            f.Program = parts.first();
            f.Args = parts.mid(1);
        }
        f.ContentType = e->ContentType;
        return f;
    }
    }
    f.CommandLine = f.Program + QLatin1Char(' ') + f.Args.join(QLatin1Char(' '));
    return f;
}

// Only built-in formats get a type, and AAC and AAC+ share "audio/aacp" here; WMA and custom
// formats give an empty string.
QString InternalServerContentType(int AFormat)
{
    switch (AFormat) {
    case fmtMP3:
        return QStringLiteral("audio/mpeg");
    case fmtOGG:
    case fmtFLAC:
    case fmtOPUS:
        return QStringLiteral("audio/ogg");
    case fmtAAC:
    case fmtAACPlus:
        return QStringLiteral("audio/aacp");
    default:
        return {};
    }
}

// AAC, AAC+, FLAC and WMA mixers follow the output, 1 for mono and 2 for anything else; all other
// formats mix 2 channels and let the encoder down-mix.
int MixerChannels(const TBroadcastOutput &AOutput)
{
    switch (AOutput.iFormat) {
    case fmtAAC:
    case fmtAACPlus:
    case fmtFLAC:
    case fmtWMA:
        return AOutput.iChannels == 1 ? 1 : 2;
    default:
        return 2;
    }
}

int AnnouncedBitrate(const TBroadcastOutput &AOutput)
{
    if (AOutput.iFormat == fmtFLAC)
        return int(AOutput.iSampleRate * AOutput.iChannels / 62.5);
    return AOutput.iBitrate;
}

int InternalServerBlockSize(const TBroadcastOutput &AOutput, int ABufferMs)
{
    // 500 ms at 128 kbit/s gives 500 × 128 / 8000 = 8, and 8 × 1024 = 8192 bytes.
    const int br = AOutput.iFormat == fmtFLAC ? 1400 : AOutput.iBitrate;
    return int(std::lround(double(ABufferMs) * br / 8000.0)) * 1024;
}

bool IsInternalServer(const QString &AServer)
{
    // Any text beginning "[I" counts, so both "[IA]" and "[IL]" match.
    return AServer.startsWith(QLatin1String("[I"));
}

TInternalServerAddress ParseInternalServer(const QString &AServer)
{
    TInternalServerAddress a;
    // Port and limit are the fields after the first and second colon; missing or non-numeric ones
    // stay 0. "[IL]:8000:50" gives port 8000 and limit 50, on the local address only.
    a.AllAddresses = AServer.startsWith(QLatin1String("[IA]"));
    const QStringList parts = AServer.split(QLatin1Char(':'));
    if (parts.size() > 1)
        a.Port = parts.at(1).trimmed().toInt();
    if (parts.size() > 2)
        a.Limit = parts.at(2).trimmed().toInt();
    return a;
}

QByteArray EncodeStationInfo(const QString &AText, int AServerKind, int AEncoding)
{
    // SHOUTcast always gets the ANSI form, and encoding 1 forces it for every other kind; anything
    // else goes as UTF-8.
    if (AServerKind == srvShoutcast || AEncoding == 1)
        return unicodeToAnsi(AText);
    return AText.toUtf8();
}

QByteArray EncodeTitle(const QString &AText, int AServerKind, int AEncoding, int AFormat)
{
    bool utf8;
    // Encoding 1 forces ANSI and 2 forces UTF-8. Otherwise SHOUTcast gets ANSI, Icecast gets UTF-8
    // only for OGG (so MP3 on Icecast goes as ANSI), and every other kind gets UTF-8.
    if (AEncoding == 1)
        utf8 = false;
    else if (AEncoding == 2)
        utf8 = true;
    else if (AServerKind == srvShoutcast)
        utf8 = false;
    else if (AServerKind == srvIcecast)
        utf8 = AFormat == fmtOGG;
    else
        utf8 = true;
    return utf8 ? AText.toUtf8() : unicodeToAnsi(AText);
}

} // namespace orvanta
