#pragma once

#include <QByteArray>
#include <QFile>

namespace orvanta::library {

// Replaces AFile (open for reading) by its first AKeep bytes followed by ATail: written to a copy in the same
// folder, flushed, then renamed over it, so a crash leaves the old or the new file. The copy gets the
// file's mode and extended attributes. False (the file unchanged) on any error.
bool RewriteFileTail(QFile &AFile, qint64 AKeep, const QByteArray &ATail);

} // namespace orvanta::library
