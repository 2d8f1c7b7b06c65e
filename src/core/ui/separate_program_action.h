#pragma once

// A menu entry that starts a separate program: greyed, with the hint as its tool tip and status tip,
// while the program is missing.

#include <QString>

class QAction;

namespace orvanta {

// Enables AAction when AEnabled and AProgram lies in the program folder; the hint names ACaption.
void UpdateSeparateProgramAction(QAction *AAction, const QString &AProgram, const QString &ACaption, bool AEnabled = true);

} // namespace orvanta
