#pragma once

// The track database's start routine as the settings unit reaches it: ConfigureTrackDatabase (core) fills
// the parameters and calls the handler installed here.
#include "core/settings/com_trackdb.h"

// Sets up the track database for the chosen storage: an SQLite file for aiAPE and aiSQLite, a MySQL server
// for aiMySQL. Keeps the storage and parameters for the database module that opens it.
// Creates the track database module when there is none; its errors go to "Log/databaselog.txt" in the user
// data folder and to GetLastDatabaseError.
void InitAdditionalInfoStorage(TAddInfoStorageType Storage, const TDatabaseParams &Params);
QString GetLastDatabaseError();

namespace orvanta::library {

// Installs InitAdditionalInfoStorage as the settings unit's track-database handler.
void installTrackDatabaseHandler();

// What the last InitAdditionalInfoStorage was given.
TAddInfoStorageType configuredStorage();
TDatabaseParams configuredParams();

} // namespace orvanta::library
