#pragma once

// Separate programs that lie in the program folder and may be missing (the track editor, the segue editor,
// the voice-track recorder, the sibling tools): whether one is there, and the hint that says so on a menu
// entry greyed for its absence. The hint names the tool, never a path of this build.

#include <QString>

namespace orvanta {

// ProgramFolder + AProgram is a file that may be run.
bool SeparateProgramInstalled(const QString &AProgram);
// "Cue Bench is a separate program and is not installed."
QString MissingProgramHint(const QString &ACaption);

} // namespace orvanta
