/*
 * Builds CUE sheet lines in memory and saves them in one step. CueIndexTime turns a track's start
 * in ms into minutes, seconds and frames of 1/75 s. quoted keeps every text field inside its
 * double quotes.
 */
#include "settingsui/mixdown/mixdown_cue.h"

#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace {

QString quoted(QString AText)
{
    AText.replace(QLatin1Char('"'), QLatin1Char('\''));
    return QLatin1Char('"') + AText + QLatin1Char('"');
}

// Pads to two digits but never cuts: 125 stays "125".
QString two(qint64 AValue)
{
    return QStringLiteral("%1").arg(AValue, 2, 10, QLatin1Char('0'));
}

} // namespace

QString CueIndexTime(qint64 AMs)
{
    // A negative position counts as 0.
    AMs = std::max<qint64>(AMs, 0);
    // Example: 61500 ms leaves 500 ms, which at 75 frames per second is 37.5, rounded to 38, so
    // "01:01:38"; 999 ms would round to 75 and is held at 74.
    const qint64 frames = std::min<qint64>(std::llround(double(AMs % 1000) * 75.0 / 1000.0), 74);
    return two(AMs / 60000) + QLatin1Char(':') + two((AMs / 1000) % 60) + QLatin1Char(':') + two(frames);
}

void TCueSheet::AddHeader(int AYear, const QString &AFileName, const QString &AType)
{
    FLines << QStringLiteral("REM DATE %1").arg(AYear, 4, 10, QLatin1Char('0'))
           << QStringLiteral("REM COMMENT  \"Created in Orvanta\"")
           << QStringLiteral("FILE ") + quoted(AFileName) + QLatin1Char(' ') + AType;
}

void TCueSheet::AddTrack(int ATrackNo, const QString &ATitle, const QString &APerformer, qint64 AStartMs)
{
    FLines << QStringLiteral("  TRACK %1 AUDIO").arg(two(ATrackNo)) << QStringLiteral("    TITLE ") + quoted(ATitle)
           << QStringLiteral("    PERFORMER ") + quoted(APerformer)
           << QStringLiteral("    INDEX 01 ") + CueIndexTime(AStartMs);
}

bool TCueSheet::Save(const QString &AFileName, QString &AError) const
{
    QSaveFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly)) {
        AError = f.errorString();
        return false;
    }
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString &line : FLines)
        bytes += line.toUtf8() + "\r\n";
    // A short write also fails; without commit, QSaveFile discards the temporary file and any old
    // sheet stays.
    if (f.write(bytes) != bytes.size() || !f.commit()) {
        AError = f.errorString();
        return false;
    }
    return true;
}
