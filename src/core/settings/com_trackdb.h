#pragma once

// What the settings unit hands the track database at start-up. The library layer installs the handler
// that opens the database; core only fills the parameters.
#include "core/items/basetype.h"

#include <QString>

struct TDatabaseParams
{
    QString Host;
    QString User;
    QString Pass;
    QString Database;
    QString DBPath;
    QString UsrDir;
    bool SkipCacheValidation = false;

    // Clears Host to DBPath.
    void Init();
};

using TTrackDatabaseInitHandler = void (*)(TAddInfoStorageType Storage, const TDatabaseParams &Params);
void SetTrackDatabaseInitHandler(TTrackDatabaseInitHandler handler);
// Calls the installed handler; false when none is installed.
bool InitTrackDatabase(TAddInfoStorageType Storage, const TDatabaseParams &Params);
