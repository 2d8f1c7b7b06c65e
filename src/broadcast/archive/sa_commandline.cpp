/*
 * Builds and reads the outside encoder's command line for the archive, and names its files.
 * BuildArchiveEncoderCommandLine writes one command per codec index, leaving %SR or %SRh for the
 * rate and ::s for the output file. ParseArchiveCommandLine reads format, bitrate and channels
 * back by the program's first word. ExpandArchiveFileName turns a date-time template into a file
 * name, and ArchiveEncoderArguments splits a command line into words with those placeholders
 * filled. Codec indexes 0 to 4 stand for mp3, ogg, aac, flac and opus throughout, and FormatIdx
 * follows the same order.
 */
#include "broadcast/archive/sa_commandline.h"

#include "core/settings/com_stationtime.h"

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace {

// Trims before parsing: " 64" gives 64, while "abc" or an empty string gives ADefault.
int intIn(const QString &S, int ADefault)
{
    bool ok = false;
    const int v = S.trimmed().toInt(&ok);
    return ok ? v : ADefault;
}

// Zero-pads to two digits: 7 gives "07".
QString two(int V)
{
    return QStringLiteral("%1").arg(V, 2, 10, QLatin1Char('0'));
}

} // namespace

QString ArchiveExtension(int ACodec)
{
    static const char *const ext[] = {"mp3", "ogg", "aac", "flac", "opus"};
    // Indexes outside 0 to 4 give an empty extension.
    return ACodec >= 0 && ACodec < 5 ? QString::fromLatin1(ext[ACodec]) : QString();
}

QString BuildArchiveEncoderCommandLine(int ACodec, int ABitrate, int AChannels)
{
    switch (ACodec) {
    case 0:
        // %SR and %SRh stay in the text for ArchiveEncoderArguments to fill with the rate in kHz
        // and in Hz; ::s marks the output file.
        return QStringLiteral("lame -r -s %SR -b %1 -a -m %2 - ::s").arg(ABitrate).arg(AChannels == 1 ? QStringLiteral("m") : QStringLiteral("s"));
    case 1:
        // oggenc always reads two raw channels and is told to downmix for mono, matching the
        // stereo mixer CreateSourceChain builds for this format.
        return QStringLiteral("oggenc -Q --raw --raw-rate=%SRh --raw-chan=%1 --raw-bits=16 %2-b %3 - -o ::s")
            .arg(2)
            .arg(AChannels == 1 ? QStringLiteral("--downmix ") : QString())
            .arg(ABitrate);
    case 2:
        return QStringLiteral("ffmpeg -loglevel -8 -f s16le -ac %1 -ar %SRh -i - -f adts -b:a %2").arg(AChannels).arg(ABitrate) +
               QStringLiteral("k ::s");
    case 3:
        return QStringLiteral("flac -s -8 --channels=%1 --bps=16 --sample-rate=%SRh --force-raw-format --sign=signed "
                              "--endian=little -o ::s -")
            .arg(AChannels);
    case 4:
        // opusenc also reads two raw channels, with --downmix-mono for a mono recording.
        return QStringLiteral("opusenc %1 --bitrate %2 --raw --raw-bits=16 --raw-rate=%SRh --raw-chan=2 --ignorelength "
                              "--raw-endianness 0 - ::s")
            .arg(AChannels == 1 ? QStringLiteral("--downmix-mono") : QString())
            .arg(ABitrate);
    default:
        return QString();
    }
}

TCodecParams ParseArchiveCommandLine(const QString &ACommandLine)
{
    // Lower-casing makes every match below case-blind. after() returns ALen characters starting
    // AOffset past the first match, so "-b 128" gives "128".
    const QString s = ACommandLine.toLower();
    TCodecParams p;
    const auto after = [&s](const QString &AWhat, int AOffset, int ALen) {
        const qsizetype i = s.indexOf(AWhat);
        return i < 0 ? QString() : s.mid(i + AOffset, ALen);
    };
    if (s.startsWith(QLatin1String("lame"))) {
        p.FormatIdx = 0;
        p.Ext = QStringLiteral("mp3");
        p.Bitrate = intIn(after(QStringLiteral("-b"), 3, 3), 0);
        p.Channels = after(QStringLiteral("-m"), 3, 1) == QLatin1String("s") ? 2 : 1;
    } else if (s.startsWith(QLatin1String("oggenc"))) {
        p.FormatIdx = 1;
        p.Ext = QStringLiteral("ogg");
        // The search includes a space so that --raw-bits does not match; without "-b " the bitrate
        // is 60.
        p.Bitrate = intIn(after(QStringLiteral("-b "), 3, 3), 60);
        p.Channels = s.contains(QLatin1String("--downmix")) ? 1 : 2;
    } else if (s.startsWith(QLatin1String("ffmpeg"))) {
        p.FormatIdx = 2;
        p.Ext = QStringLiteral("aac");
        const qsizetype b = s.indexOf(QLatin1String("-b:a"));
        if (b >= 0) {
            // The bitrate runs from just after "-b:a " to the next k, so "-b:a 96k" gives 96.
            const qsizetype k = s.indexOf(QLatin1Char('k'), b + 5);
            p.Bitrate = intIn(s.mid(b + 5, k < 0 ? -1 : k - (b + 5)), 0);
        }
        // Reads the single digit after "-ac ", defaulting to 2.
        p.Channels = s.contains(QLatin1String("-ac")) ? intIn(after(QStringLiteral("-ac"), 4, 1), 2) : 2;
    } else if (s.startsWith(QLatin1String("flac"))) {
        p.FormatIdx = 3;
        p.Ext = QStringLiteral("flac");
        p.Bitrate = 128;
        p.Channels = s.contains(QLatin1String("--channels=1")) ? 1 : 2;
    } else if (s.startsWith(QLatin1String("opusenc"))) {
        p.FormatIdx = 4;
        p.Ext = QStringLiteral("opus");
        // Offset 10 skips "--bitrate " and three characters are read, so "--bitrate 64 -" gives
        // "64 ", which intIn trims to 64.
        p.Bitrate = intIn(after(QStringLiteral("--bitrate"), 10, 3), 0);
        p.Channels = s.contains(QLatin1String("--downmix-mono")) ? 1 : 2;
    }
    // A channel count other than 1 or 2 becomes mono.
    if (p.Channels != 1 && p.Channels != 2)
        p.Channels = 1;
    // Keeps the lookup into names in range.
    if (p.FormatIdx < 0 || p.FormatIdx > 4)
        p.FormatIdx = 0;
    static const char *const names[] = {"MP3", "OGG", "AAC+", "FLAC", "OPUS"};
    const QString format = QString::fromLatin1(names[p.FormatIdx]);
    const QString chans = p.Channels == 1 ? QStringLiteral("Mono") : QStringLiteral("Stereo");
    // FLAC's name carries no bitrate: "FLAC Stereo" as against "MP3 128 kbps Stereo".
    p.FriendlyName = p.FormatIdx == 3 ? QStringLiteral("%1 %2").arg(format, chans)
                                      : QStringLiteral("%1 %2 kbps %3").arg(format).arg(p.Bitrate).arg(chans);
    return p;
}

QString ExpandArchiveFileName(const QString &ATemplate, const QString &AExt, TDateTime ANow)
{
    const QDateTime t = DateTimeToQt(ANow);
    QString s = ATemplate;
    // Every placeholder matches case-blind, so %Y works like %y; the year is written as a plain
    // number, and the other fields are padded to two digits.
    s.replace(QLatin1String("%y"), QString::number(t.date().year()), Qt::CaseInsensitive);
    s.replace(QLatin1String("%m"), two(t.date().month()), Qt::CaseInsensitive);
    s.replace(QLatin1String("%d"), two(t.date().day()), Qt::CaseInsensitive);
    s.replace(QLatin1String("%hh"), two(t.time().hour()), Qt::CaseInsensitive);
    s.replace(QLatin1String("%nn"), two(t.time().minute()), Qt::CaseInsensitive);
    s.replace(QLatin1String("%ss"), two(t.time().second()), Qt::CaseInsensitive);
    // %t joins hour, minute and second with dashes, so 9:05:03 gives 09-05-03.
    s.replace(QLatin1String("%t"),
              two(t.time().hour()) + QLatin1Char('-') + two(t.time().minute()) + QLatin1Char('-') + two(t.time().second()),
              Qt::CaseInsensitive);
    if (!AExt.isEmpty())
        s += QLatin1Char('.') + AExt;
    return s;
}

QString ExpandArchiveFileName(const QString &ATemplate, const QString &AExt)
{
    return ExpandArchiveFileName(ATemplate, AExt, StationNow());
}

QStringList ArchiveEncoderArguments(const QString &ACommandLine, const QString &AFileName, int ASampleRate,
                                    const QString &AProgramFolder)
{
    // Quoting follows QProcess::splitCommand, so a quoted path with spaces stays one word; an
    // empty line yields no words, which StartRecording treats as a failed encoder start.
    QStringList words = QProcess::splitCommand(ACommandLine);
    if (words.isEmpty())
        return {};
    QString program = words.first();
    // A Windows-style program name maps to the plain one: "oggenc2.exe" becomes oggenc.
    if (program.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        program.chop(4);
    if (program.compare(QLatin1String("oggenc2"), Qt::CaseInsensitive) == 0)
        program = QStringLiteral("oggenc");
    const QString plugin = AProgramFolder + QStringLiteral("Plugins/") + program;
    // A bare program name that is executable in the Plugins subfolder of the program folder is
    // used by that full path; otherwise the name is used as it stands.
    words[0] = !AProgramFolder.isEmpty() && !program.contains(QLatin1Char('/')) && QFileInfo(plugin).isExecutable()
                   ? plugin
                   : program;
    const QString hz = QString::number(ASampleRate);
    // Every decimal the rate needs: lame takes "-s 22.1" for 22100 Hz and resamples the whole recording.
    const QString khz = QString::number(double(ASampleRate) / 1000.0, 'f', 3).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    // The program word at index 0 is skipped.
    for (qsizetype i = 1; i < words.size(); ++i) {
        QString &w = words[i];
        // A word holding the output marker gets only the file name, so a file name containing %SR
        // is never altered.
        if (w.contains(QLatin1String("::s")))
            w.replace(QLatin1String("::s"), AFileName);
        else {
            // %SRh must go first because %SR is its prefix; the other order would turn %SRh into
            // 44.1h.
            w.replace(QLatin1String("%SRh"), hz);
            w.replace(QLatin1String("%SR"), khz);
        }
    }
    return words;
}
