#pragma once

#include <QByteArray>
#include <QString>

namespace orvanta {

// The single-byte code page that stands in for the system's ANSI code page (Windows-1252): files shared
// with the station's Windows programs are read and written in it.
QString ansiToUnicode(const QByteArray &ABytes);
// Characters outside the code page become "?".
QByteArray unicodeToAnsi(const QString &AText);

} // namespace orvanta
