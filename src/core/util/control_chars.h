#pragma once

#include <QString>

namespace orvanta {

// Whether AText holds a control character (C0, DEL, C1, line or paragraph separator); CR, LF and tab pass
// when AAllowLineBreaks. Readers of outside input refuse names and paths that hold one, and the INI writer
// turns each into a blank, so that no text can add a line, key or section to a file.
bool HasControlCharacter(const QString &AText, bool AAllowLineBreaks = false);

} // namespace orvanta
