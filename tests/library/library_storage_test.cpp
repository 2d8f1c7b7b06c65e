/*
 * Checks that the system settings handed to ConfigureTrackDatabase reach the handler installed by
 * the library. The storage kind and user carry over, the database name comes out as orvanta, and
 * the SQLite file lands in the folder above DataFolder.
 */
#include "core/settings/com_datafolder.h"
#include "core/settings/com_systemini.h"
#include "library/library_storage.h"

#include <gtest/gtest.h>

TEST(LibraryStorage, SystemSettingsReachTheTrackDatabase)
{
    DataFolder = QStringLiteral("/data/Orvanta_X1/");
    orvanta::library::installTrackDatabaseHandler();
    TSystemIni ini;
    ini.AdditionalInfoStorage = aiMySQL;
    ini.MySqlUser = QStringLiteral("radio");
    ConfigureTrackDatabase(ini);
    EXPECT_EQ(orvanta::library::configuredStorage(), aiMySQL);
    const TDatabaseParams p = orvanta::library::configuredParams();
    EXPECT_EQ(p.User, QStringLiteral("radio"));
    EXPECT_EQ(p.Database, QStringLiteral("orvanta"));
    EXPECT_EQ(p.DBPath, QStringLiteral("/data/tracks.db"));
    // Clears the global handler so later tests in the same process do not feed settings into the
    // library.
    SetTrackDatabaseInitHandler(nullptr);
}
