#pragma once

// Names that outside input (the remote interface, other programs) gives the player to open.

#include <QString>

// A stream address the player plays: a scheme it opens (http, https, ftp, mms) followed by a host. Any other
// name with "://" in it is a path.
bool IsStreamAddress(const QString &Name);
// A name from outside that the player may open: a stream address, or a path IsPathAllowed allows (an
// absolute path under RemoteAllowedFolders, without control characters).
bool OutsideNameAllowed(const QString &Name);
