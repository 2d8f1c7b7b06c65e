/*
 * Answers the command executor's library requests by forwarding them to the builders, the
 * makelibrary parser and the track database. TLibraryCommands holds no state of its own. Each call
 * reaches the database through the global dmSQLite. Backup and restore go through onDatabase,
 * which also checks that the connection answers. The other database calls do nothing when there is
 * no database. InstallLibraryCommands registers one static instance, so the pointer it hands over
 * stays valid for the rest of the program.
 */
#include "library/build/library_service.h"

#include "library/build/library_builders.h"
#include "library/build/makelibrary_params.h"
#include "library/db/dm_sqlite.h"
#include "services/library/library_commands.h"

namespace {

// AOperation on the track database; false with AError (AFailure, or why there is no database) when it failed.
template <class Op> bool onDatabase(QString &AError, const QString &AFailure, Op AOperation)
{
    // Backup and restore need a live connection: both a missing database and one that fails
    // PingResult give the same error text.
    if (!dmSQLite || !dmSQLite->PingResult()) {
        AError = QStringLiteral("the track database is not available");
        return false;
    }
    if (!AOperation(*dmSQLite)) {
        AError = AFailure;
        return false;
    }
    return true;
}

class TLibraryCommands : public ILibraryCommands
{
public:
    void ProcessMakeLibraryCommand(const QString &AParams) override { ::ProcessMakeLibraryCommand(AParams); }

    QStringList MakeLibrarySources(const QString &AParams) override
    {
        // The options block must be parsed off first. Otherwise the text "<...>" would be read as
        // part of the library name.
        TMakeLibraryParams params;
        QString text = AParams, name;
        QStringList sources;
        ParseMakeLibraryParams(params, text);
        ParseMakeLibrarySources(text, name, sources);
        return sources;
    }

    bool DatabaseBackup(const QString &AFileName, QString &AError) override
    {
        return onDatabase(AError, QStringLiteral("unable to write \"%1\"").arg(AFileName),
                          [&](TdmSQLite &ADb) { return ADb.DatabaseBackup(AFileName); });
    }

    // Only checks that a database object exists; unlike onDatabase, it does not ping the
    // connection.
    bool HasDatabase() override { return dmSQLite != nullptr; }

    bool DatabaseRestore(const QString &AFileName, QString &AError) override
    {
        return onDatabase(AError, QStringLiteral("unable to restore from \"%1\"").arg(AFileName),
                          [&](TdmSQLite &ADb) { return ADb.DatabaseRestore(AFileName); });
    }

    void CachePurge() override
    {
        if (dmSQLite)
            dmSQLite->CachePurge();
    }

    void CopyTrackParams(const QString &AFile, const QString &ACopy) override
    {
        if (dmSQLite)
            dmSQLite->CopyTrack(AFile, ACopy);
    }

    void RenameTrack(const QString &AFile, const QString &ANewName) override
    {
        if (dmSQLite)
            dmSQLite->RenameTrack(AFile, ANewName);
    }
};

} // namespace

namespace orvanta::library {

void InstallLibraryCommands()
{
    // A function-local static, built on the first call and never destroyed before exit, so the
    // registered pointer does not dangle.
    static TLibraryCommands commands;
    orvanta::SetLibraryCommands(&commands);
}

} // namespace orvanta::library
