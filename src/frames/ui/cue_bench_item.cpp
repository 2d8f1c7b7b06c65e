/*
 * Enables a Cue Bench menu item only when the caller allows it and an executable file named
 * CueBench is in the program folder. While the file is missing, both hints name that folder; they
 * are cleared once the file is there.
 */
#include "frames/ui/cue_bench_item.h"

#include "core/settings/com_datafolder.h"

#include <QAction>
#include <QFileInfo>

bool CueBenchInstalled()
{
    const QFileInfo tool(ProgramFolder + QStringLiteral("CueBench"));
    return tool.isFile() && tool.isExecutable();
}

void UpdateCueBenchItem(QAction &AItem, bool AAvailable)
{
    const bool installed = CueBenchInstalled();
    AItem.setEnabled(AAvailable && installed);
    const QString hint =
        installed ? QString()
                  : QStringLiteral("Cue Bench is a separate program: install it as CueBench in %1").arg(ProgramFolder);
    AItem.setToolTip(hint);
    AItem.setStatusTip(hint);
}
