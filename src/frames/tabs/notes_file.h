#pragma once

// The notepad's files: written through a temporary file and a rename, so a failed save leaves the old file
// whole; read with the encoding the byte-order mark gives (else UTF-8 when valid, else Latin-1).

#include <QString>

// Writes AText as UTF-8; false with AError when it could not be written.
bool WriteNotesFile(const QString &AName, const QString &AText, QString &AError);
// The file's text; false with AError when it could not be read.
bool ReadNotesFile(const QString &AName, QString &AText, QString &AError);
