/*
 * Runs every track-database operation the same way. While the ping result is false it returns
 * AInitial at once. Otherwise it takes the recursive module lock and runs ABody on the database
 * thread, inside a session transaction when asked. It returns AInitial again when the session is
 * not connected or when an EDatabaseError is reported.
 */
#pragma once

// The operation pattern of the track database, shared by its operation files.

#include "library/db/db_error.h"
#include "library/db/db_session.h"
#include "library/db/db_thread.h"
#include "library/db/dm_sqlite.h"

template<class R, class Body>
R TdmSQLite::RunOnDb(R AInitial, Body &ABody, bool ATransaction)
{
    if (!FPingResult.load())
        return AInitial;
    QMutexLocker<QRecursiveMutex> lock(&CS);
    try {
        return FThread->Call([&]() -> R {
            TDbSession &S = *FSession;
            if (!S.Connected)
                return AInitial;
            if (!ATransaction)
                return ABody(S);
            // A throw from ABody leaves the transaction through InTransaction, and the catch below
            // turns it into AInitial.
            return S.InTransaction([&]() -> R { return ABody(S); });
        });
    } catch (const EDatabaseError &e) {
        ReportError(e);
        return AInitial;
    }
}

template<class R, class Body>
R TdmSQLite::ExecInTransaction(R AInitial, Body ABody)
{
    return RunOnDb(AInitial, ABody, true);
}

template<class R, class Body>
R TdmSQLite::ExecLocked(R AInitial, Body ABody)
{
    return RunOnDb(AInitial, ABody, false);
}
