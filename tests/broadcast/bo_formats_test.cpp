/*
 * Checks the broadcast encoder table against fixed expectations. For each output format, channel
 * count, rate and bitrate, EncoderFormat must give the program, argument list, content type and
 * shown command line, and a custom encoder must have its placeholders filled. Further helpers are
 * also checked by table: mixer channels, announced bitrate and internal server block size per
 * output, and the server kind an address text names. The table also covers the parts of an
 * internal server address and how station info and titles are encoded for each server kind,
 * encoding setting and format.
 */
#include "broadcast/outputs/bo_formats.h"

#include "core/items/ov_serverforms.h"
#include "core/settings/broadcast_outputs.h"

#include <gtest/gtest.h>

using namespace orvanta;

namespace {

struct FormatCase {
    int format, channels, rate, bitrate;
    const char *program;
    const char *args;
    const char *contentType;
    const char *internalType;
};

// This is the lame option text handed to EncoderFormat; MP3 arguments carry it after the -s rate.
const QString kLame = QStringLiteral("--cbr --flush -h");

TEST(EncoderFormats, ArgumentListsAndContentTypes)
{
    // Rates become kHz with at least one decimal for lame (48000 → 48.0) and stay in Hz elsewhere.
    // Mono MP3 puts -m m -a first, mono OGG and Opus downmix from a 2-channel raw input, and AAC
    // takes -ac 1. AAC announces audio/aac outside but audio/aacp to the internal server, while
    // WMA and a missing custom encoder give no program or arguments and audio/unknown.
    const FormatCase cases[] = {
        {fmtMP3, 2, 44100, 128, "lame", "-r -s 44.1 --cbr --flush -h -b 128 --resample 44.1 - -", "audio/mpeg", "audio/mpeg"},
        {fmtMP3, 1, 22050, 64, "lame", "-m m -a -r -s 22.05 --cbr --flush -h -b 64 --resample 22.05 - -", "audio/mpeg", "audio/mpeg"},
        {fmtMP3, 2, 11025, 32, "lame", "-r -s 11.025 --cbr --flush -h -b 32 --resample 11.025 - -", "audio/mpeg", "audio/mpeg"},
        {fmtMP3, 2, 48000, 320, "lame", "-r -s 48.0 --cbr --flush -h -b 320 --resample 48.0 - -", "audio/mpeg", "audio/mpeg"},
        {fmtOGG, 2, 44100, 128, "oggenc", "-Q --ignorelength -r --raw-rate=44100 --raw-chan=2 --raw-bits=16 -b 128 -", "audio/ogg", "audio/ogg"},
        {fmtOGG, 1, 32000, 48, "oggenc", "-Q --downmix --ignorelength -r --raw-rate=32000 --raw-chan=2 --raw-bits=16 -b 48 -", "audio/ogg", "audio/ogg"},
        {fmtAAC, 2, 44100, 96, "ffmpeg", "-loglevel -8 -f s16le -ac 2 -ar 44100 -i - -f adts -b:a 96k -c:a aac -", "audio/aac", "audio/aacp"},
        {fmtAAC, 1, 48000, 64, "ffmpeg", "-loglevel -8 -f s16le -ac 1 -ar 48000 -i - -f adts -b:a 64k -c:a aac -", "audio/aac", "audio/aacp"},
        // AAC+ runs ffmpeg's AAC encoder with the same cut-off (no HE-AAC encoder in Debian).
        {fmtAACPlus, 2, 44100, 128, "ffmpeg", "-loglevel -8 -f s16le -ac 2 -ar 44100 -i - -f adts -b:a 128k -c:a aac -cutoff 20000 -", "audio/aacp", "audio/aacp"},
        {fmtAACPlus, 2, 44100, 96, "ffmpeg", "-loglevel -8 -f s16le -ac 2 -ar 44100 -i - -f adts -b:a 96k -c:a aac -cutoff 18000 -", "audio/aacp", "audio/aacp"},
        {fmtAACPlus, 1, 44100, 48, "ffmpeg", "-loglevel -8 -f s16le -ac 1 -ar 44100 -i - -f adts -b:a 48k -c:a aac -", "audio/aacp", "audio/aacp"},
        {fmtFLAC, 2, 44100, 128, "flac", "-s -c -8 --channels=2 --bps=16 --sample-rate=44100 --force-raw-format --sign=signed --endian=little --ogg -", "audio/ogg", "audio/ogg"},
        {fmtOPUS, 2, 48000, 96, "opusenc", "--bitrate 96 --raw --raw-bits=16 --raw-rate=48000 --raw-chan=2 --ignorelength --raw-endianness 0 - -", "audio/ogg", "audio/ogg"},
        {fmtOPUS, 1, 48000, 32, "opusenc", "--downmix-mono --bitrate 32 --raw --raw-bits=16 --raw-rate=48000 --raw-chan=2 --ignorelength --raw-endianness 0 - -", "audio/ogg", "audio/ogg"},
        {fmtWMA, 2, 44100, 128, "", "", "audio/unknown", ""},
        {fmtCustom + 3, 2, 44100, 128, "", "", "audio/unknown", ""}, // no such custom encoder
    };
    for (const auto &c : cases) {
        TBroadcastOutput o;
        o.iFormat = c.format;
        o.iChannels = c.channels;
        o.iSampleRate = c.rate;
        o.iBitrate = c.bitrate;
        const TEncoderFormat f = EncoderFormat(o, kLame, nullptr);
        SCOPED_TRACE(QStringLiteral("format %1 channels %2 rate %3").arg(c.format).arg(c.channels).arg(c.rate).toStdString());
        EXPECT_EQ(f.Program.toStdString(), c.program);
        EXPECT_EQ(f.Args.join(QLatin1Char(' ')).toStdString(), c.args);
        EXPECT_EQ(f.ContentType.toStdString(), c.contentType);
        EXPECT_EQ(InternalServerContentType(c.format).toStdString(), c.internalType);
        // Only AAC+ is flagged: its Args use ffmpeg's aac, while its CommandLine, checked below,
        // names libfdk_aac.
        EXPECT_EQ(f.StandIn, c.format == fmtAACPlus);
    }
}

TEST(EncoderFormats, CommandLinesAsShown)
{
    // A default output is MP3, stereo, 44100 Hz, 128 kbps.
    TBroadcastOutput o;
    EXPECT_EQ(EncoderFormat(o, kLame, nullptr).CommandLine,
              QStringLiteral("lame -r -s 44.1 --cbr --flush -h -b 128 --resample 44.1 - -"));
    o.iFormat = fmtAAC;
    // The codec text begins with a blank: two blanks follow the bitrate.
    EXPECT_EQ(EncoderFormat(o, kLame, nullptr).CommandLine,
              QStringLiteral("ffmpeg -loglevel -8 -f s16le -ac 2 -ar 44100 -i - -f adts -b:a 128k  -c:a aac -"));
    struct {
        int channels, bitrate;
        const char *tail;
    } plus[] = {
        {1, 48, " -c:a libfdk_aac -profile:a aac_he -"},
        {2, 48, " -c:a libfdk_aac -profile:a aac_he_v2 -"},
        {2, 96, " -c:a libfdk_aac -cutoff 18000 -profile:a aac_he -"},
        {2, 128, " -c:a libfdk_aac -cutoff 20000 -profile:a aac_he -"},
    };
    // At 48 kbps, AAC+ picks the HE profile by channels: aac_he for mono, aac_he_v2 for stereo.
    // From 96 kbps up it adds a cut-off instead, 18000 at 96 and 20000 at 128.
    o.iFormat = fmtAACPlus;
    for (const auto &p : plus) {
        o.iChannels = p.channels;
        o.iBitrate = p.bitrate;
        EXPECT_TRUE(EncoderFormat(o, kLame, nullptr).CommandLine.endsWith(QLatin1String(p.tail))) << p.tail;
    }
}

TEST(EncoderFormats, CustomEncoderPlaceholdersIgnoreCase)
{
    TCustomEncoders customs;
    TCustomEncoder *e = customs.Add();
    e->Name = QStringLiteral("Mine");
    // Placeholder names match in any case, {ksamplerate} gives the rate in kHz, and the quoted a b
    // stays one argument without its quotes.
    e->CommandLine = QStringLiteral("/opt/enc --br {BITRATE} --ch {Channels} --rate {samplerate} --k {ksamplerate} \"a b\"");
    e->ContentType = QStringLiteral("audio/x-mine");
    TBroadcastOutput o;
    // fmtCustom plus 0 picks the first custom encoder, and the default output's 128 kbps, 2
    // channels and 44100 Hz fill the placeholders.
    o.iFormat = fmtCustom;
    const TEncoderFormat f = EncoderFormat(o, kLame, &customs);
    EXPECT_EQ(f.Program, QStringLiteral("/opt/enc"));
    EXPECT_EQ(f.Args, (QStringList{"--br", "128", "--ch", "2", "--rate", "44100", "--k", "44.1", "a b"}));
    EXPECT_EQ(f.ContentType, QStringLiteral("audio/x-mine"));
}

TEST(EncoderFormats, MixerChannelsBitrateAndServerBlock)
{
    // Mono MP3 and Opus still mix 2 channels, while mono AAC mixes 1. FLAC announces rate ×
    // channels × 16 / 1000, so 44100 × 2 × 16 gives 1411. The other blocks are the bitrate times
    // 256 (128 → 32768, 96 → 24576), while FLAC's is 350 × 1024 at any bitrate.
    struct {
        int format, channels, rate, bitrate;
        int mixerChannels, announced, block;
    } cases[] = {
        {fmtMP3, 1, 44100, 128, 2, 128, 32768},
        {fmtAAC, 1, 44100, 64, 1, 64, 16384},
        {fmtAACPlus, 2, 44100, 64, 2, 64, 16384},
        {fmtFLAC, 2, 44100, 128, 2, 1411, 350 * 1024},
        {fmtFLAC, 1, 48000, 128, 1, 768, 350 * 1024},
        {fmtOPUS, 1, 48000, 96, 2, 96, 24576},
    };
    for (const auto &c : cases) {
        TBroadcastOutput o;
        o.iFormat = c.format;
        o.iChannels = c.channels;
        o.iSampleRate = c.rate;
        o.iBitrate = c.bitrate;
        EXPECT_EQ(MixerChannels(o), c.mixerChannels) << c.format;
        EXPECT_EQ(AnnouncedBitrate(o), c.announced) << c.format;
        EXPECT_EQ(InternalServerBlockSize(o, 2000), c.block) << c.format;
    }
}

TEST(EncoderFormats, ServerTexts)
{
    // An empty address is Shoutcast and StatsOnly. host:port is Shoutcast, a ,1 after it makes
    // Shoutcast 2, and a path or a missing colon means Icecast. [IA] and [IL] name the internal
    // server, and WMA= names Windows Media.
    struct {
        const char *text;
        int kind;
        bool internal, wma, statsOnly;
    } cases[] = {
        {"", srvShoutcast, false, false, true},
        {"  ", srvIcecast, false, false, true}, // not empty: no colon makes it Icecast
        {"radio.example.org:8000", srvShoutcast, false, false, false},
        {"radio.example.org:8000,1", srvShoutcast2, false, false, false},
        {"radio.example.org:8000/live", srvIcecast, false, false, false},
        {"radio.example.org:8000/live,2", srvIcecast, false, false, false}, // the "/" test comes first
        {"radio.example.org", srvIcecast, false, false, false},
        {"[IA]:8000", srvShoutcast, true, false, false},
        {"[IL]:8000:50", srvShoutcast, true, false, false},
        {"WMA=http://host/point", srvWindowsMedia, false, true, false},
        {"WMA=8080;5", srvWindowsMedia, false, true, false},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        TBroadcastOutput o;
        o.sServer = text;
        EXPECT_EQ(GetServerType(text), c.kind) << c.text;
        EXPECT_EQ(IsInternalServer(text), c.internal) << c.text;
        EXPECT_EQ(o.IsWMA(), c.wma) << c.text;
        EXPECT_EQ(o.StatsOnly(), c.statsOnly) << c.text;
    }
    // [IA] sets AllAddresses and [IL] does not. The third field is the limit, which is 0 when
    // absent or not a number.
    struct {
        const char *text;
        bool all;
        int port, limit;
    } internal[] = {
        {"[IA]:8000", true, 8000, 0}, {"[IA]:8000:0", true, 8000, 0}, {"[IL]:8001:50", false, 8001, 50},
        {"[IL]:8002:many", false, 8002, 0},
    };
    for (const auto &c : internal) {
        const TInternalServerAddress a = ParseInternalServer(QString::fromLatin1(c.text));
        EXPECT_EQ(a.AllAddresses, c.all) << c.text;
        EXPECT_EQ(a.Port, c.port) << c.text;
        EXPECT_EQ(a.Limit, c.limit) << c.text;
    }
}

TEST(EncoderFormats, MetadataEncodings)
{
    const QString text = QStringLiteral("Caf\u00e9");
    const QByteArray ansi("Caf\xe9");
    const QByteArray utf8 = text.toUtf8();
    // Shoutcast sends info as single-byte text in all three settings, and the title in UTF-8 only
    // with setting 2. Icecast setting 0 sends info in UTF-8 and the title in UTF-8 only for OGG;
    // setting 1 is single-byte and setting 2 is UTF-8 for both. Shoutcast 2 is single-byte only
    // with setting 1.
    struct {
        int kind, encoding, format;
        QByteArray info, title;
    } cases[] = {
        {srvShoutcast, 0, fmtMP3, ansi, ansi},   {srvShoutcast, 1, fmtMP3, ansi, ansi},
        {srvShoutcast, 2, fmtMP3, ansi, utf8},   {srvIcecast, 0, fmtMP3, utf8, ansi},
        {srvIcecast, 0, fmtOGG, utf8, utf8},     {srvIcecast, 1, fmtOGG, ansi, ansi},
        {srvIcecast, 2, fmtMP3, utf8, utf8},     {srvShoutcast2, 0, fmtAAC, utf8, utf8},
        {srvShoutcast2, 1, fmtAAC, ansi, ansi},  {srvShoutcast2, 2, fmtAAC, utf8, utf8},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(EncodeStationInfo(text, c.kind, c.encoding), c.info) << c.kind << " " << c.encoding;
        EXPECT_EQ(EncodeTitle(text, c.kind, c.encoding, c.format), c.title) << c.kind << " " << c.encoding << " " << c.format;
    }
}

} // namespace
