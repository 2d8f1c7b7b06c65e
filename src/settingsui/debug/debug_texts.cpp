/*
 * Formats the debug window's text blocks from plain values: one block per engine, one line per
 * output queue, the mixer drift and the four figures read through IDebugFigures. Lines end in
 * CRLF, and fractional values are shown with one fixed decimal by oneDecimal.
 */
#include "settingsui/debug/debug_texts.h"

namespace orvanta {

namespace {

// psNone and any value outside the listed cases fall through to "None".
QString stateText(TPlaybackState AState)
{
    switch (AState) {
    case psPlay:
        return QStringLiteral("Play");
    case psPause:
        return QStringLiteral("Pause");
    case psEnd:
        return QStringLiteral("End");
    case psNone:
        break;
    }
    return QStringLiteral("None");
}

QString oneDecimal(double AValue)
{
    return QString::number(AValue, 'f', 1);
}

} // namespace

QString EngineVolumeText(double AVolume)
{
    // The volume is scaled to percent and rounded to no decimals, so 0.8 gives "80". Only an exact
    // result of "-100", the -1 marker, becomes "X".
    const QString text = QString::number(AVolume * 100, 'f', 0);
    return text == QLatin1String("-100") ? QStringLiteral("X") : text;
}

QString DebugEnginesText(const QList<TDebugEngine> &AEngines, int AOverlayVolume, int ACurFileType,
                         int APrevFileType)
{
    QString s = QStringLiteral("N = %1\r\n").arg(AEngines.size());
    for (int i = 0; i < AEngines.size(); ++i) {
        const TDebugEngine &e = AEngines[i];
        // Engines are numbered from 0 (S0, S1, ...), while DebugBuffersText numbers outputs from
        // 1.
        s += QStringLiteral("S%1: (%2) %3\r\n").arg(i).arg(stateText(e.State), e.FileName);
        s += QStringLiteral("FI: %1, M: %2, FO: %3 (%4)")
                 .arg(oneDecimal(e.FadeIn), oneDecimal(e.Mix), oneDecimal(e.FadeOut), oneDecimal(e.FadeOutDuration));
        s += QStringLiteral("\r\nCI: %1, CO: %2").arg(oneDecimal(e.CueIn), oneDecimal(e.CueOutFromEnd));
        s += QStringLiteral("\r\nVol: %1 Lev: %2\r\n").arg(EngineVolumeText(e.Volume), oneDecimal(e.LevelDb));
        s += QStringLiteral("L: %1\r\n\r\n").arg(e.LevelStr);
    }
    s += QStringLiteral("OverlayPV: %1\r\n").arg(AOverlayVolume);
    s += QStringLiteral("CurFT: %1, PrevFT: %2").arg(ACurFileType).arg(APrevFileType);
    return s;
}

QString DebugBuffersText(const QList<TDebugOutput> &AOutputs)
{
    QString s;
    for (int i = 0; i < AOutputs.size(); ++i) {
        const TDebugOutput &o = AOutputs[i];
        // For example, the second output with 88200 bytes queued, 1.5 s and LastQMinute 7 gives
        // "e2 88200 (1.5s) stmin: 7".
        s += QStringLiteral("e%1 %2 (%3s) stmin: %4\r\n")
                 .arg(i + 1)
                 .arg(o.QueuedBytes)
                 .arg(oneDecimal(o.QueuedSeconds))
                 .arg(o.LastQMinute);
    }
    return s;
}

QString MixerClockText(qint64 AMixerPosMs, qint64 AElapsedMs)
{
    // A positive drift means the mixer runs ahead of the wall clock: 10500 ms against 10000 ms
    // gives "T = 500ms (0.5s)".
    const qint64 drift = AMixerPosMs - AElapsedMs;
    return QStringLiteral("T = %1ms (%2s)").arg(drift).arg(oneDecimal(double(drift) / 1000.0));
}

TDebugFigureTexts DebugFigureTexts(IDebugFigures &AFigures)
{
    // Each figure is read once per call. Because CpuLoad covers the time since its last call,
    // every call starts a new measuring interval. The final % in "%1%" is left as text after %1 is
    // replaced.
    return {QStringLiteral("H = %1").arg(AFigures.OpenHandles()),
            QStringLiteral("DTMF = ") + AFigures.DtmfDigits(),
            QStringLiteral("URL = ") + AFigures.DtmfSourceStatus(),
            QStringLiteral("CPU = %1%").arg(oneDecimal(AFigures.CpuLoad()))};
}

} // namespace orvanta
