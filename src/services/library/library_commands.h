#pragma once

// What the command language and the main window's commands ask of the track library: building libraries,
// copying and restoring the track database, emptying its cache. The library installs it; until then the
// executor answers these commands with an error. Main thread only.

#include "core/util/service_slot.h"

#include <QString>
#include <QStringList>

class ILibraryCommands
{
public:
    virtual ~ILibraryCommands();
    // "makelibrary" options and sources: starts the library builder at lower priority.
    virtual void ProcessMakeLibraryCommand(const QString &AParams) = 0;
    // The folders, files and playlists that text names, as the builder will read them.
    virtual QStringList MakeLibrarySources(const QString &AParams) = 0;
    // Writes a copy of the SQLite track database to AFileName; false with AError when it could not.
    virtual bool DatabaseBackup(const QString &AFileName, QString &AError) = 0;
    // Whether the track database module exists (false: the database commands do nothing).
    virtual bool HasDatabase() { return false; }
    // Replaces the SQLite track database's contents by those of AFileName; false with AError when it could
    // not, and then the database is as it was.
    virtual bool DatabaseRestore(const QString &AFileName, QString &AError);
    // Empties the tag and length cache.
    virtual void CachePurge() {}
    // A copy of AFile now exists as ACopy: it gets AFile's stored track parameters (none: nothing). Any
    // thread; the database serialises it.
    virtual void CopyTrackParams(const QString &AFile, const QString &ACopy)
    {
        Q_UNUSED(AFile);
        Q_UNUSED(ACopy);
    }
    // AFile was renamed to ANewName: its stored track data moves with it (none: nothing).
    virtual void RenameTrack(const QString &AFile, const QString &ANewName)
    {
        Q_UNUSED(AFile);
        Q_UNUSED(ANewName);
    }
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
