/*
 * Makes test sound files by running ffmpeg's lavfi aevalsrc source on an expression of time t, and
 * measures integrated loudness with ffmpeg's ebur128 filter. MakeTone, MakeClickTrack and
 * MakeToneWithSilence only build an expression and hand it to MakeSound, which returns the file
 * name, or an empty string when ffmpeg fails.
 */
#include "audio_gen.h"

#include "media_fixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <limits>

namespace {
// Ten significant digits keep fractional durations and levels exact, where the default gives only
// six.
QString num(double v) { return QString::number(v, 'g', 10); }
} // namespace

QString MakeSound(const QString &AFile, const QString &AExpr, double ASeconds, int ARate, int AChannels)
{
    QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                     QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("aevalsrc=%1:s=%2:d=%3").arg(AExpr, QString::number(ARate), num(ASeconds)),
                     QStringLiteral("-ac"), QString::number(AChannels)};
    // Only MP3 output gets a set bitrate.
    if (AFile.endsWith(QLatin1String(".mp3")))
        args << QStringLiteral("-b:a") << QStringLiteral("192k");
    args << AFile;
    bool ok = false;
    RunTool(QStringLiteral("ffmpeg"), args, &ok);
    return ok ? AFile : QString();
}

QString MakeTone(const QString &AFile, double ASeconds, double ADb, double AFreq, int ARate, int AChannels)
{
    // dBFS to linear amplitude: -6 dB gives 10^(-0.3) ≈ 0.501.
    return MakeSound(AFile, QStringLiteral("%1*sin(2*PI*%2*t)").arg(num(std::pow(10.0, ADb / 20.0)), num(AFreq)), ASeconds,
                     ARate, AChannels);
}

QString MakeClickTrack(const QString &AFile, double ABpm, double ASeconds)
{
    // Seconds per beat: 120 BPM gives 0.5.
    const QString period = num(60.0 / ABpm);
    // mod(t, period) restarts at every beat, so an 80 Hz sine decays by exp(-25·x) from each beat.
    // The commas are escaped so the filter-graph parser keeps them inside the expression.
    return MakeSound(AFile,
                     QStringLiteral("0.8*sin(2*PI*80*mod(t\\,%1))*exp(-mod(t\\,%1)*25)").arg(period),
                     ASeconds);
}

QString MakeToneWithSilence(const QString &AFile, double AHead, double ATone, double ATail)
{
    // between() is 1 only from AHead to AHead+ATone, and gates a 997 Hz sine of amplitude 0.5,
    // about -6 dBFS.
    return MakeSound(AFile,
                     QStringLiteral("0.5*sin(2*PI*997*t)*between(t\\,%1\\,%2)").arg(num(AHead), num(AHead + ATone)),
                     AHead + ATone + ATail);
}

double FfmpegLoudness(const QString &AFile)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {QStringLiteral("-hide_banner"), QStringLiteral("-nostats"), QStringLiteral("-i"), AFile,
                                       QStringLiteral("-af"), QStringLiteral("ebur128"), QStringLiteral("-f"), QStringLiteral("null"),
                                       QStringLiteral("-")});
    // A wait over two minutes, or a nonzero exit, gives NaN.
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return std::numeric_limits<double>::quiet_NaN();
    const QString out = QString::fromUtf8(p.readAllStandardError());
    // Searching from the last "Summary:" skips the per-frame lines, which also print an I: value.
    // With no summary, the whole output is searched.
    const qsizetype summary = out.lastIndexOf(QLatin1String("Summary:"));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("I:\\s+(-?[0-9.]+|-inf) LUFS")).match(out, summary < 0 ? 0 : summary);
    if (!m.hasMatch())
        return std::numeric_limits<double>::quiet_NaN();
    // Silence prints -inf, which becomes negative infinity.
    return m.captured(1) == QLatin1String("-inf") ? -std::numeric_limits<double>::infinity() : m.captured(1).toDouble();
}
