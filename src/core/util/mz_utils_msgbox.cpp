/*
 * Carries message boxes and event-log reports from any thread to the main thread. Two atomic
 * globals hold the installed box interface and the report window, so workers may read them while
 * the main thread sets or clears them. Each request runs at once on the main thread; on any other
 * thread it is queued with QueueInMainThread, and the caller gets no result.
 */
#include "core/util/mz_utils_msgbox.h"

#include "core/util/mz_utils_thread.h"
#include "core/util/mz_notice.h"

#include <QObject>
#include <QtGlobal>

#include <atomic>
#include <stdexcept>

namespace orvanta {

namespace {
std::atomic<IMessageBoxUi *> gMessageBoxUi{nullptr};
std::atomic<QObject *> gReportWnd{nullptr};

// Without an installed interface the box becomes a warning line and counts as none shown.
int showOnMain(const QString &AText, const QString &ACaption, int AFlags)
{
    if (IMessageBoxUi *ui = gMessageBoxUi.load())
        return ui->ShowMessageBox(AText, ACaption, AFlags);
    qWarning("%s: %s", qUtf8Printable(ACaption), qUtf8Printable(AText));
    return 0;
}

// The window is read again here because a queued report may run after SetReportWindow(nullptr).
void sendReport(const QString &AText, int AKind)
{
    if (QObject *wnd = gReportWnd.load())
        SendNotice(wnd, TReportNotice{AText, AKind});
    else
        qWarning("Report after its window was gone: %s", qUtf8Printable(AText));
}
} // namespace

void SetMessageBoxUi(IMessageBoxUi *AUi)
{
    gMessageBoxUi.store(AUi);
}

} // namespace orvanta

int MyMessageBox(const QString &Text, const QString &Caption, int Flags)
{
    if (orvanta::IsMainThread())
        return orvanta::showOnMain(Text, Caption, Flags);
    // The box still appears later, but the button pressed is lost.
    QueueInMainThread([Text, Caption, Flags] { orvanta::showOnMain(Text, Caption, Flags); });
    return -1;
}

int ShowErrorBox(const QString &Text)
{
    return MyMessageBox(Text, QStringLiteral("Error"), orvanta::MB_ICONERROR);
}

void SetReportWindow(QObject *AWnd)
{
    orvanta::gReportWnd.store(AWnd);
}

void ReportPlayback(const QString &Text, int Kind)
{
    // Checked at call time only; a queued report can still find the window gone.
    if (!orvanta::gReportWnd.load())
        throw std::runtime_error("Report window handle is not valid.");
    QString line = Text;
    // Removing the breaks keeps each report on one log line.
    line.remove(QLatin1Char('\r'));
    line.remove(QLatin1Char('\n'));
    if (orvanta::IsMainThread())
        orvanta::sendReport(line, Kind);
    else
        QueueInMainThread([line, Kind] { orvanta::sendReport(line, Kind); });
}

void ReportPlaybackText(const QString &Text)
{
    ReportPlayback(Text, 0);
}
