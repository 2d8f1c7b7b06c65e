/*
 * Registers, once per process, the single event type every notice uses.
 */
#include "core/util/mz_notice.h"

namespace orvanta {

QEvent::Type NoticeEventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

} // namespace orvanta
