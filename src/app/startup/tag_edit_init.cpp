/*
 * Runs the tag-editing set-up against the global system settings in up to two phases. The first
 * prepares the tag loader, its code page and the file-name reader. The second installs the track
 * database, the cache hooks, the editor parameters, the readers and the library commands. Phase 0
 * runs both in that order; any other value, or no settings, does nothing.
 */
#include "app/startup/tag_edit_init.h"

#include "core/settings/com_datafolder.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "library/build/library_service.h"
#include "library/db/duration_hooks.h"
#include "library/info/id3v1.h"
#include "library/info/tag_manager.h"
#include "library/info/tagger.h"
#include "library/library_storage.h"
#include "player/hooks/track_hooks.h"

void InitTagEditing(int APhase, bool ACopyHelperSetting)
{
    using namespace orvanta::library;
    if ((APhase != 0 && APhase != 1 && APhase != 2) || !SystemIni)
        return;
    const TSystemIni &ini = *SystemIni;
    if (APhase == 0 || APhase == 1) {
        if (ACopyHelperSetting)
            SetUseTagReadHelper(ini.TagReadHelper);
        InitTagLibLoader();
        TTagLibLoaderBase &loader = GetTagLibLoader();
        // The same code page serves the loader, when it offers a setter, and ID3v1 tags.
        const auto codePage = static_cast<unsigned>(ini.AnsiCodePage);
        if (loader.SetCodePage)
            loader.SetCodePage(codePage);
        SetID3v1CodePage(codePage);
        // With tags disabled, the loader's reader is replaced so titles come from file names
        // instead of tag data.
        if (ini.DisableTags)
            loader.ReadTag = ReadTagFromFileName;
    }
    if (APhase == 0 || APhase == 2) {
        installTrackDatabaseHandler();
        ConfigureTrackDatabase(ini);
        InstallDurationCacheHooks();
        SetTagEditorParams(TTagEditorParams::Create(DataFolder + QStringLiteral("nocover.png"), ini.UseAPEv2TagForFlac,
                                                    ini.ReadCoverArtFromFolder));
        // A connected relay shows the same picture as tracks without cover.
        RelayNoCoverFN = GetTagEditorParams().NoCoverFN;
        InstallTrackInfoReaders();
        InstallLibraryCommands();
    }
}
