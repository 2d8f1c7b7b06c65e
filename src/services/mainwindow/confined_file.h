#pragma once

// Names that outside input (executed commands, the command line) gives for files that must stay in one
// folder of the data folder: the profile folder, the schedule folder.

#include <QString>

namespace orvanta {

// The file AName names in AFolder: a name or path relative to AFolder, or an absolute path, that lies
// inside AFolder (links and ".." resolved as far as they exist); "." + AExt is appended when the name does
// not end with it (compared without case). Empty when the name is empty or leads out of the folder.
QString ConfinedFileName(const QString &AFolder, const QString &AName, const QString &AExt);

} // namespace orvanta
