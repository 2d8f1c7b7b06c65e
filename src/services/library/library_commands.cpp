/*
 * Gives the library commands interface its destructor and a default restore that always fails with
 * an error text.
 */
#include "services/library/library_commands.h"

ILibraryCommands::~ILibraryCommands() = default;

bool ILibraryCommands::DatabaseRestore(const QString &, QString &AError)
{
    AError = QStringLiteral("the track database is not available");
    return false;
}
