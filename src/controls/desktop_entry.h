#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace orvanta {

// The keys of the "Desktop Entry" group of a freedesktop .desktop file, values unescaped (\s \n \t \r
// \\). Localised keys ("Name[de]") are left out; the first of a repeated key wins. Commas, semicolons and
// percent signs in a value stay as they are (a URL may hold them).
QHash<QString, QString> readDesktopEntry(const QByteArray &text);

} // namespace orvanta
