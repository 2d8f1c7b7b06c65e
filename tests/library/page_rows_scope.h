#pragma once

// Keeps the rows per page of the library selects for a test (which makes them small) and puts the old value
// back at its end.

#include "library/db/dm_sqlite.h"

class TPageRowsScope
{
public:
    TPageRowsScope() = default;
    TPageRowsScope(const TPageRowsScope &) = delete;
    TPageRowsScope &operator=(const TPageRowsScope &) = delete;
    ~TPageRowsScope() { TdmSQLite::LibrarySelectPageRows = FOld; }

private:
    int FOld = TdmSQLite::LibrarySelectPageRows;
};
