/*
 * Finds the first blank file-type identifier from index 2 on. Maps priority choices to nice values
 * (0 or less gives 19, 1 gives 0, higher gives -10) and applies one with setpriority.
 */
#include "settingsui/dialog/settings_checks.h"

#include "core/settings/com_filetypes.h"

#include <sys/resource.h>

int FirstBlankFileTypeId(const TFileTypesArray &ATypes)
{
    for (int i = 2; i < ATypes.Count(); ++i)
        if (ATypes.Items(i)->Id.trimmed().isEmpty())
            return i;
    return -1;
}

int NiceForPriority(int APriority)
{
    if (APriority <= 0)
        return 19;
    return APriority == 1 ? 0 : -10;
}

bool ApplyProcessNice(int ANice)
{
    return setpriority(PRIO_PROCESS, 0, ANice) == 0;
}
