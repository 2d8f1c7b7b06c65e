#include "app/startup/tag_edit_init.h"

#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "library/db/duration_hooks.h"
#include "library/library_storage.h"

void InitTagEditing(int APhase, bool ACopyHelperSetting)
{
    if (APhase != 0 && APhase != 1 && APhase != 2)
        return;
    // Phase 1 belongs to the tag library, which reads tags on demand through its own bridge; it keeps no
    // loader to set up here.
    (void)ACopyHelperSetting;
    if (APhase == 1 || !SystemIni)
        return;
    orvanta::library::installTrackDatabaseHandler();
    ConfigureTrackDatabase(*SystemIni);
    orvanta::library::InstallDurationCacheHooks();
}
