#pragma once

#include <QString>

class QObject;

namespace orvanta::test {

// The key's value as the default tables write it: True/False, decimal numbers, plain text, string lists
// joined by "|", enum identifiers, "<N>" item counts ("<>" when empty) and fonts as "Name,Height,Color,[styles]".
QString keyText(const QObject &obj, const char *key);

// Compares two objects key by key, through nested objects and collections; empty when equal, else the path
// and both values of the first difference.
QString firstDifference(const QObject &a, const QObject &b);

// A fresh folder with a data folder layout; points the DataFolder global at it.
QString useScratchDataFolder(const QString &name);

} // namespace orvanta::test
