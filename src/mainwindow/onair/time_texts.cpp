/*
 * Computes the on-air labels from a TTransportSnapshot, a TFlashRule or the current time without
 * touching a widget. MainTimerTexts is the per-tick entry point and asks TrackEndFlashes whether
 * the time-to-end label blinks; the other functions each format one label from numbers or a
 * QDateTime, using the current QLocale where the text depends on it.
 */
#include "mainwindow/onair/time_texts.h"

#include "core/util/mz_datetime.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace {

const QString kZeroTime = QStringLiteral("00:00.0");

QString pad2(qint64 AValue)
{
    return QStringLiteral("%1").arg(AValue, 2, 10, QLatin1Char('0'));
}

} // namespace

bool TrackEndFlashes(qint64 AEnd, qint64 APos, const TFlashRule &ARule)
{
    // Flashes when less than the lead time plus 400 ms remains, the end is positive, and either no
    // exclusion is set or the end lies past it; with lead 5000 and end 180 000 it starts once the
    // position passes 174 600.
    return AEnd - APos < qint64(ARule.FlashFinishingTrackMs) + 400 && AEnd > 0
           && (AEnd > ARule.FlashFinishingExcludeMs || ARule.FlashFinishingExcludeMs == 0);
}

TTimeTexts MainTimerTexts(const TTransportSnapshot &AState, const TFlashRule &ARule)
{
    TTimeTexts t;
    // Set before the state check, so the AutoIntro label's visibility also holds while stopped.
    t.AutoIntroVisible = AState.HasEngine && AState.AJBeforeStart != -1;
    // Any state other than play or pause shows zeros in both labels and leaves every other field
    // at its default.
    if (AState.State != psPlay && AState.State != psPause) {
        t.ToEnd = kZeroTime;
        t.Elapsed = kZeroTime;
        return t;
    }
    // Without an engine the length counts as 0, which hides the time-to-end label and leaves
    // BarPos and FlashTimerOn at their defaults.
    const qint64 len = AState.HasEngine ? AState.Len : 0;
    t.ToEndVisible = len > 0;
    if (t.ToEndVisible) {
        t.ToEnd = QStringLiteral("\u2013 ") + FormatTimeTenths(AState.End - AState.Pos);
        t.FlashTimerOn = TrackEndFlashes(AState.End, AState.Pos, ARule);
        t.BarPos = AState.Pos;
    }
    t.Elapsed = FormatTimeTenths(AState.Pos);
    if (AState.HasEngine) {
        // A running intro's countdown takes priority over the time before it starts; when neither
        // is positive AutoIntro stays empty, so the label keeps its last text.
        if (AState.AJRemain > 0)
            t.AutoIntro = QStringLiteral("AutoIntro \u2013%1").arg(FormatTimeTenths(AState.AJRemain));
        else if (AState.AJBeforeStart > 0)
            t.AutoIntro = QStringLiteral("AutoIntro starts in %1").arg(FormatTimeTenths(AState.AJBeforeStart));
    }
    return t;
}

QString ThisHourText(const QDateTime &ANow)
{
    const QTime t = ANow.time();
    // At 14:20:15 this gives 3600 - 1200 - 15 = 2385 s, shown as 39:45; at the full hour it is
    // 3600, shown as 60:00.
    const int s = 3600 - t.minute() * 60 - t.second();
    return pad2(s / 60) + QLatin1Char(':') + pad2(s % 60);
}

QString ClockText(const QDateTime &ANow, bool AForce24h)
{
    if (AForce24h)
        return ANow.toString(QStringLiteral("HH:mm:ss"));
    // Every 't' (the time-zone letter of Qt's format) is removed from the locale's long format and
    // the rest trimmed, so no zone name is shown.
    return QLocale().toString(ANow.time(), QLocale().timeFormat(QLocale::LongFormat).remove(QLatin1Char('t')).trimmed());
}

QString TodayDateText(const QDateTime &ANow)
{
    const QLocale loc;
    return loc.dayName(ANow.date().dayOfWeek(), QLocale::ShortFormat) + QLatin1Char(' ')
           + loc.toString(ANow.date(), QLocale::ShortFormat);
}

QString RecordingText(qint64 AMs)
{
    const qint64 s = AMs / 1000;
    if (s < 3600)
        return pad2(s / 60) + QLatin1Char(':') + pad2(s % 60);
    return QString::number(s / 3600) + QLatin1Char(':') + pad2(s / 60 % 60) + QLatin1Char(':') + pad2(s % 60);
}

QString MusicLevelText(double AMicAtt, double AGain)
{
    // Both values are truncated toward zero before adding: -3.7 and -2.9 give -3 + -2 = -5 dB; a
    // sum of -31 or lower shows -Inf.
    const int sum = int(std::trunc(AMicAtt)) + int(std::trunc(AGain));
    return sum < -30 ? QStringLiteral("-Inf dB") : QStringLiteral("%1 dB").arg(sum);
}

bool MusicLevelAlert(double AMicAtt)
{
    // Only a whole decibel or more, of either sign, counts: -0.9 truncates to 0 and raises no
    // alert.
    return int(std::trunc(AMicAtt)) != 0;
}

QString GainText(int APosition)
{
    // Position -31 shows -Inf; every other position shows its own number in dB.
    return APosition == -31 ? QStringLiteral("-Inf dB") : QStringLiteral("%1 dB").arg(APosition);
}

QString AutoAmpText(bool AAutoAmpOn, bool AHasEngine, double AFactor)
{
    if (!AAutoAmpOn)
        return QStringLiteral("off");
    // AutoAmp on but no engine gives an empty text, so no stale factor is shown.
    return AHasEngine ? QStringLiteral("x%1").arg(AFactor, 0, 'f', 2) : QString();
}

QString ReplayGainText(double AGainDb)
{
    // Zero and positive gains get a plus sign; negative ones carry their own minus, e.g. "-2.0
    // dB".
    return QStringLiteral("ReplayGain: %1%2 dB")
        .arg(AGainDb >= 0 ? QStringLiteral("+") : QString())
        .arg(AGainDb, 0, 'f', 1);
}

QString IntroSecondsText(qint64 AMax, qint64 APos)
{
    // AMax 5300 and APos 1200 give 4100 ms, shown as 4.1.
    return QString::number(double(AMax - APos) / 1000, 'f', 1);
}

QString CueSilenceText(int ACueIn, int ALen, int ACueOut)
{
    return QStringLiteral("start: %1s end: %2s")
        .arg(double(ACueIn) / 1000, 0, 'f', 1)
        .arg(double(ALen - ACueOut) / 1000, 0, 'f', 1);
}

QString RemainingSpokenText(qint64 ARemainMs, int AListeners)
{
    // Seconds are what is left after the whole minutes: 125 400 ms gives 2 minutes 5 seconds.
    const qint64 minutes = ARemainMs / 60000;
    return QStringLiteral("Remaining: %1 minutes %2 seconds. %3 listeners")
        .arg(minutes)
        .arg(ARemainMs / 1000 - minutes * 60)
        .arg(AListeners);
}

QString PlayingTimeLeftText(const QString &APrefix, qint64 AMs, const QString &ADaySuffix)
{
    return APrefix + QLatin1Char(' ') + FormatDuration(AMs, ADaySuffix, false);
}
