#include "library/build/library_service.h"

#include "library/build/library_builders.h"
#include "library/db/dm_sqlite.h"
#include "library/services/library_commands.h"

namespace {

class TLibraryCommands : public ILibraryCommands
{
public:
    void ProcessMakeLibraryCommand(const QString &AParams) override { ::ProcessMakeLibraryCommand(AParams); }

    bool DatabaseBackup(const QString &AFileName, QString &AError) override
    {
        if (!dmSQLite || !dmSQLite->PingResult()) {
            AError = QStringLiteral("the track database is not available");
            return false;
        }
        if (!dmSQLite->DatabaseBackup(AFileName)) {
            AError = QStringLiteral("unable to write \"%1\"").arg(AFileName);
            return false;
        }
        return true;
    }

    bool HasDatabase() override { return dmSQLite != nullptr; }

    bool DatabaseRestore(const QString &AFileName, QString &AError) override
    {
        if (!dmSQLite || !dmSQLite->PingResult()) {
            AError = QStringLiteral("the track database is not available");
            return false;
        }
        if (!dmSQLite->DatabaseRestore(AFileName)) {
            AError = QStringLiteral("unable to restore from \"%1\"").arg(AFileName);
            return false;
        }
        return true;
    }

    void CachePurge() override
    {
        if (dmSQLite)
            dmSQLite->CachePurge();
    }
};

} // namespace

namespace orvanta::library {

void InstallLibraryCommands()
{
    static TLibraryCommands commands;
    orvanta::SetLibraryCommands(&commands);
}

} // namespace orvanta::library
