#include "app/events/app_exceptions.h"

#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "player/core/player_globals.h"

#include <new>
#include <stdexcept>

namespace orvanta {

bool IsFatalException(const std::exception &AError)
{
    return dynamic_cast<const std::bad_alloc *>(&AError) != nullptr;
}

void HandleApplicationException(std::exception_ptr AError, const std::function<void(const QString &)> &ABox)
{
    QString text;
    try {
        std::rethrow_exception(AError);
    } catch (const std::exception &e) {
        if (IsFatalException(e)) {
            ReportPlaybackSafe(QString::fromLocal8Bit(e.what()));
            if (SystemIni && SystemIni->IsWatchdog) {
                GuardAliveReply = 0;
                ReportPlaybackSafe(QString::fromLatin1(FatalRestartNotice));
            }
            return;
        }
        text = QString::fromLocal8Bit(e.what());
    } catch (...) {
        text = QStringLiteral("Unknown error");
    }
    if (ABox)
        ABox(text);
}

QString HintText(QString AHint)
{
    return AHint.replace(QChar(0x0001), QLatin1Char('|'));
}

int TControlPanelHeights::BeforeSize(TSizeKind AKind, bool AInitialized, bool AFinishInitDone, int ACurrentHeight)
{
    if (!AInitialized || AKind != SizeRestored || !AFinishInitDone || ACurrentHeight < 0)
        return -1;
    MaximizedCPHeight = ACurrentHeight;
    return NormalCPHeight;
}

int TControlPanelHeights::AfterSize(TSizeKind AKind, bool AInitialized, int ACurrentHeight)
{
    if (!AInitialized)
        return -1;
    if (AKind == SizeMinimized) {
        MaximizedCPHeight = -1;
        NormalCPHeight = -1;
        return -1;
    }
    if (AKind != SizeMaximized || ACurrentHeight < 0)
        return -1;
    NormalCPHeight = ACurrentHeight;
    return MaximizedCPHeight;
}

int ControlPanelHeightForLeftPanel(int ALeftHeight, int AControlHeight, bool AMinimized)
{
    if (AMinimized || ALeftHeight - AControlHeight >= 75)
        return -1;
    return ALeftHeight - 76;
}

} // namespace orvanta
