/*
 * Wraps Qt's event delivery so that any exception thrown by an event handler goes to
 * HandleApplicationException with the standard error box; the event is then reported as not
 * handled.
 */
#include "app/ui/orvanta_application.h"

#include "app/events/app_exceptions.h"
#include "core/util/mz_utils_msgbox.h"

namespace orvanta {

TOrvantaApplication::TOrvantaApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TOrvantaApplication::notify(QObject *AReceiver, QEvent *AEvent)
{
    try {
        return QApplication::notify(AReceiver, AEvent);
    } catch (...) {
        HandleApplicationException(std::current_exception(), ShowExceptionBox);
        return false;
    }
}

void ShowExceptionBox(const QString &AText)
{
    MyMessageBox(AText, QApplication::applicationName(), MB_ICONERROR);
}

} // namespace orvanta
