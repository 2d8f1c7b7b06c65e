/*
 * Decides what happens to an exception that reaches the main loop. std::bad_alloc counts as fatal
 * and is only logged, with a restart notice and a guard reply of 0 when the watchdog is on.
 * Anything else becomes the text of the error box.
 */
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
                // WM_GUARD_QUERY is answered with this value (see TMainWndProc::WndProc).
                GuardAliveReply = 0;
                ReportPlaybackSafe(QString::fromLatin1(FatalRestartNotice));
            }
            return;
        }
        text = QString::fromLocal8Bit(e.what());
    } catch (...) {
        // Exceptions not derived from std::exception carry no text.
        text = QStringLiteral("Unknown error");
    }
    if (ABox)
        ABox(text);
}

} // namespace orvanta
