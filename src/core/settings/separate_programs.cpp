/*
 * Checks whether an optional companion program is an executable file in the program folder, and
 * words the hint shown when it is missing.
 */
#include "core/settings/separate_programs.h"

#include "core/settings/com_datafolder.h"

#include <QFileInfo>

namespace orvanta {

bool SeparateProgramInstalled(const QString &AProgram)
{
    // ProgramFolder is joined without a separator, so it must already end with one.
    const QFileInfo program(ProgramFolder + AProgram);
    return program.isFile() && program.isExecutable();
}

QString MissingProgramHint(const QString &ACaption)
{
    return QStringLiteral("%1 is a separate program and is not installed.").arg(ACaption);
}

} // namespace orvanta
