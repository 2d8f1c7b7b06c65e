/*
 * Pure rules of the on-air console: each function maps its arguments to a decision, a number or a
 * text and keeps no state. ReleaseExcludedOption works on a TOptionButtons passed by reference,
 * the mark functions do integer arithmetic in ms, and the jingle texts build on one another,
 * JingleDescription formatting its duration through JingleDurationText.
 */
#include "mainwindow/onair/onair_rules.h"

#include <QRegularExpression>

#include <algorithm>

void ReleaseExcludedOption(TOptionButtons &AButtons, TOptionButton AButton)
{
    // Only the partner of the clicked button is released; clicking Repeat clears Break even when
    // Break was already up.
    switch (AButton) {
    case obRepeat:
        AButtons.Break = false;
        break;
    case obBreak:
        AButtons.Repeat = false;
        break;
    case obShuffle:
        AButtons.RepeatList = false;
        break;
    case obRepeatList:
        AButtons.Shuffle = false;
        break;
    }
}

bool IntroBarShows(int AIntroMs, int AViewStyle)
{
    return AViewStyle == 0 && AIntroMs > 500;
}

int IntroCaptureMs(int AOutro, int AMix, int ANextIntro, int ANextCueIn)
{
    // Example: outro 8000, mix 2000, next intro 5000 and next cue-in 300 give 6000 + 5000 - 300 =
    // 10 700 ms; a cue-in of -50 is clamped and subtracts nothing.
    return (AOutro - AMix) + ANextIntro - std::max(ANextCueIn, 0);
}

int TrackStartIntroMs(int AIntro, int ACueIn)
{
    return AIntro - ACueIn;
}

QString NowPlayingTitle(int AMode, const QString &ACurrentBroadcastTitle, const QString &AItemBroadcastTitle,
                        const QString &ATrackTitle)
{
    if (AMode == 0)
        return ATrackTitle;
    // A non-empty current broadcast title wins over the item's, which wins over the track title.
    if (!ACurrentBroadcastTitle.isEmpty())
        return ACurrentBroadcastTitle;
    return AItemBroadcastTitle.isEmpty() ? ATrackTitle : AItemBroadcastTitle;
}

QString NowPlayingHint(const QString &ATitle, const QString &AHelp)
{
    return ATitle + QStringLiteral(" \r\n\r\n") + AHelp;
}

TBarMarks NowPlayingBarMarks(int ACueOut, int AMix, int AFadeOut, int AEndSilence, int AItemIntro, int AItemOutro)
{
    TBarMarks m;
    m.Len = ACueOut;
    // The mix point and fade-out move earlier by the end silence and are clamped at 0: a mix of
    // 1000 with 1500 of silence gives 0.
    m.MixPoint = std::max(AMix - AEndSilence, 0);
    m.FadeOut = std::max(AFadeOut - AEndSilence, 0);
    m.Intro = AItemIntro;
    // An outro below 1 means none and stays 0; otherwise it is shifted by the end silence without
    // clamping.
    m.Outro = AItemOutro < 1 ? 0 : AItemOutro - AEndSilence;
    return m;
}

QString JingleDurationText(qint64 AMs)
{
    if (AMs <= 0)
        return QStringLiteral("\u2013\u2013:\u2013\u2013");
    // Milliseconds are truncated to whole seconds: 75 500 ms gives 01:15, and 3 725 000 ms gives
    // 1:02:05.
    const qint64 s = AMs / 1000;
    const auto pad = [](qint64 V) { return QStringLiteral("%1").arg(V, 2, 10, QLatin1Char('0')); };
    if (s < 3600)
        return pad(s / 60) + QLatin1Char(':') + pad(s % 60);
    return QString::number(s / 3600) + QLatin1Char(':') + pad(s / 60 % 60) + QLatin1Char(':') + pad(s % 60);
}

QString JingleHint(const QString &AFormat, int ASlot, const QString &ADescription)
{
    // Only the first placeholder is the number; any other '%' of the text stays as it is.
    static const QRegularExpression placeholder(QStringLiteral("%(?:\\d+|[ds])"));
    QString text = AFormat;
    const QRegularExpressionMatch m = placeholder.match(text);
    if (m.hasMatch())
        text.replace(m.capturedStart(), m.capturedLength(), QString::number(ASlot));
    return text + QStringLiteral(": ") + ADescription;
}

QString JingleDescription(const QString &ATitle, qint64 ADurationMs)
{
    return ATitle + QStringLiteral(" (") + JingleDurationText(ADurationMs) + QLatin1Char(')');
}

QString JingleMenuCaption(int ASlot, const QString &AFileName)
{
    // Slot 0 shows 1 and slot 9 shows 0, so the caption names the digit key of the slot.
    return QString::number((ASlot + 1) % 10) + QLatin1Char(' ') + AFileName;
}
