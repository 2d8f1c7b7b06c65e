#pragma once

// What backup and restore share: the statistics module stopped while an archive is open, libzip's texts.

#include <QString>

namespace orvanta {

// Stops the listener statistics (its database file is in the data folder) while it lives.
class TStatsPause
{
public:
    TStatsPause();
    ~TStatsPause();
    TStatsPause(const TStatsPause &) = delete;
    TStatsPause &operator=(const TStatsPause &) = delete;
};

QString ZipErrorText(int ACode);

} // namespace orvanta
