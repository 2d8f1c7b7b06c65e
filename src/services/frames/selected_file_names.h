#pragma once

// What a playlist view takes from a drag source that is not a playlist view: the search results (every
// selected result's file), the event log (the first selected entry's file) and the file explorer's folder
// tree (every selected folder). The source widget implements it; the view asks it when the drop lands.
// Main thread only.

#include <QStringList>

class ISelectedFileNames
{
public:
    virtual ~ISelectedFileNames();
    // The names in the source's row order; empty names are skipped by the receiver.
    virtual QStringList SelectedFileNames() const = 0;
};
