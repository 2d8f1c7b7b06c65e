/*
 * Greys out an action whose program is not installed and puts the missing-program hint in its tool
 * tip and status tip; when the program is installed, both tips are cleared.
 */
#include "core/ui/separate_program_action.h"

#include "core/settings/separate_programs.h"

#include <QAction>

namespace orvanta {

void UpdateSeparateProgramAction(QAction *AAction, const QString &AProgram, const QString &ACaption, bool AEnabled)
{
    const bool installed = SeparateProgramInstalled(AProgram);
    const QString hint = installed ? QString() : MissingProgramHint(ACaption);
    AAction->setEnabled(AEnabled && installed);
    AAction->setToolTip(hint);
    AAction->setStatusTip(hint);
}

} // namespace orvanta
