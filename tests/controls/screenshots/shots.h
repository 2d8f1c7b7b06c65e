#pragma once

#include <QString>

// Each renders controls into a PNG in `dir` and returns its path, or an empty string when it could not.
namespace orvanta::shots {

QString gallery(const QString &dir);
QString smartTabStates(const QString &dir);
QString nowPlayingBars(const QString &dir);

} // namespace orvanta::shots
