/*
 * Scheduler test helpers: at makes a TDateTime from naive station fields, and seconds turns
 * seconds into days, so 86400 gives 1.
 */
#pragma once

#include "core/util/mz_datetime.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace schedtest {

// A naive station moment.
inline TDateTime at(int Y, int M, int D, int H, int Mi, int S, int Ms = 0)
{
    return DateTimeFromQt(NaiveDateTime(QDate(Y, M, D), QTime(H, Mi, S, Ms)));
}

inline double seconds(double S)
{
    return S / 86400.0;
}

} // namespace schedtest
