#pragma once

// What the command language asks of the track library: building libraries and copying the track database.
// The library installs it; until then the executor answers these commands with an error. Main thread only.

#include "core/util/service_slot.h"

#include <QString>

class ILibraryCommands
{
public:
    virtual ~ILibraryCommands();
    // "makelibrary" options and sources: starts the library builder at lower priority.
    virtual void ProcessMakeLibraryCommand(const QString &AParams) = 0;
    // Writes a copy of the SQLite track database to AFileName; false with AError when it could not.
    virtual bool DatabaseBackup(const QString &AFileName, QString &AError) = 0;
};

namespace orvanta {
// Not owned; nullptr removes them.
inline void SetLibraryCommands(ILibraryCommands *ACommands)
{
    ServiceSlot<ILibraryCommands>() = ACommands;
}
inline ILibraryCommands *LibraryCommands()
{
    return ServiceSlot<ILibraryCommands>();
}
} // namespace orvanta
