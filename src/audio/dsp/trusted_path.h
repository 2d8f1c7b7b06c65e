#pragma once

// Code is loaded only from places that no other user can change: the file, its folder and every folder
// above it belong to root or to us and are writable by nobody else.

#include <QString>

// True when APath (a file or a folder) passes; otherwise false with the reason in *AWhy.
bool IsTrustedPath(const QString &APath, QString *AWhy = nullptr);
