/*
 * Builds the exceptions TMzQueue raises, out of line so each template instance only calls them.
 */
#include "core/util/mz_queue.h"

namespace mzqueue_detail {

void throwZeroSize()
{
    throw std::logic_error("Queue size is zero.");
}

// The message carries the computed slot, the asked index, the ring start and the vector length.
void throwIndexOutOfRange(int slot, int index, int start, int length)
{
    throw std::out_of_range(QStringLiteral("Index out of range (%1 %2/%3/%4)")
                                .arg(slot).arg(index).arg(start).arg(length).toStdString());
}

} // namespace mzqueue_detail
