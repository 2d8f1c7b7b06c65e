/*
 * Turns an archive encoder's command line into a mix-down's by fixing its input channel count and
 * filling in the sample rate, then splits it into program and arguments through the archive code.
 */
#include "settingsui/mixdown/mixdown_cmdline.h"

#include "broadcast/archive/sa_commandline.h"

namespace {

enum { kAacPlus = 2, kFlac = 3 };

// Three decimals with trailing zeros dropped down to one: 44100 gives 44.1, 22050 gives 22.05,
// 192000 gives 192.0.
QString kiloHertz(int ARate)
{
    QString s = QString::number(double(ARate) / 1000.0, 'f', 3);
    while (s.endsWith(QLatin1Char('0')) && !s.endsWith(QLatin1String(".0")))
        s.chop(1);
    return s;
}

} // namespace

QString MixdownExtension(int AFormat)
{
    return ArchiveExtension(AFormat);
}

QString MixdownCommandLine(int AFormat, int ABitrate, int AChannels, int ARate)
{
    // The lines of AAC+ and FLAC declare their input from the channel count: always two are delivered.
    const bool declares = AFormat == kAacPlus || AFormat == kFlac;
    QString line = BuildArchiveEncoderCommandLine(AFormat, ABitrate, declares ? 2 : AChannels);
    // Mono AAC+ adds "-ac 1" after the standard-input marker; a line without " -i - " is left
    // unchanged.
    if (AFormat == kAacPlus && AChannels == 1)
        line.replace(QLatin1String(" -i - "), QLatin1String(" -i - -ac 1 "));
    // The longer "%SRh" must go first, or replacing "%SR" would leave an "h" behind the kHz value.
    line.replace(QLatin1String("%SRh"), QString::number(ARate));
    line.replace(QLatin1String("%SR"), kiloHertz(ARate));
    return line;
}

QStringList MixdownEncoderArguments(int AFormat, int ABitrate, int AChannels, int ARate, const QString &AFileName,
                                    const QString &AProgramFolder)
{
    return ArchiveEncoderArguments(MixdownCommandLine(AFormat, ABitrate, AChannels, ARate), AFileName, ARate,
                                   AProgramFolder);
}
