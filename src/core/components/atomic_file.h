#pragma once

// File helpers of the settings store (WriteFileAtomic itself is declared in component_stream.h).

#include "core/components/component_stream.h"

namespace orvanta {

// New files under AFolder (the data folder: settings, logs, secrets) are made readable by their owner only.
void SetPrivateFolder(const QString &AFolder);

// Permission bits of an existing regular file, -1 when there is none.
int existingFileMode(const QString &FileName);
// WriteFileAtomic with explicit permission bits; Mode -1 keeps those of an existing file, else the default.
QString writeFileAtomicMode(const QString &FileName, const QByteArray &Data, int Mode);
// Whole file into Data; empty string on success, else the error text.
QString readWholeFile(const QString &FileName, QByteArray &Data);

} // namespace orvanta
