/*
 * Ties the additional work-zone window and its zone handler to the main form for as long as this
 * object lives. The constructor creates both, installs the handler globally and sets callbacks in
 * both directions. The window asks the form for a profile auto-save and reports its closing; the
 * form asks the window to show itself, reload zones from the profile, or save them. The destructor
 * clears the form's callbacks and the global handler before closing and freeing the window.
 */
#include "app/ui/work_zones_install.h"

#include "audio/prelisten/prelisten.h"
#include "core/settings/com_stationtime.h"
#include "frames/ui/frm_zone.h"
#include "frames/ui/work_zones.h"
#include "mainwindow/profiles/profile_files.h"
#include "mainwindow/ui/plmain.h"

#include <QAction>

TWorkZonesInstall::TWorkZonesInstall(TForm1 &AForm)
    : FForm(AForm), FHandler(std::make_unique<TZoneHandler>()), FWindow(std::make_unique<TZoneFrm>(*FHandler))
{
    orvanta::SetZoneHandler(FHandler.get());
    FWindow->PositionsFile = [] { return orvanta::ProfilePositionsFile(ProfileFileName); };
    FWindow->RequestProfileAutoSave = [this] { FForm.RequestProfileAutoSave(); };
    FWindow->ClosePrelisten = [] { ClosePrelisten(); };
    // Closing the window unchecks the form's zone action, so the menu state follows the window.
    FWindow->OnClosed = [this] {
        FForm.DZone->setChecked(false);
        FForm.UpdateAdditionalWZState();
    };
    FHandler->OnTabAdded = [this] { FForm.UpdateInterfaceFromProfile(true); };
    FForm.OnShowAdditionalZone = [this](bool AShow) { FWindow->ZoneShow(AShow); };
    // Zones are rebuilt before their state is loaded, and the window is re-initialised only when
    // it is showing.
    FForm.OnZonesLoaded = [this] {
        FHandler->RebuildZones();
        FHandler->LoadZonesState();
        FWindow->ChangeUIUserRights();
        if (FWindow->isVisible())
            FWindow->Init();
    };
    FForm.OnZonesSaving = [this] {
        FHandler->SaveZonesState();
        FWindow->SavePos();
    };
}

TWorkZonesInstall::~TWorkZonesInstall()
{
    // The form's callbacks capture this object, so they are cleared before the window and handler
    // go away.
    FForm.OnZonesSaving = nullptr;
    FForm.OnZonesLoaded = nullptr;
    FForm.OnShowAdditionalZone = nullptr;
    orvanta::SetZoneHandler(nullptr);
    Close();
    FWindow.reset();
}

void TWorkZonesInstall::Close()
{
    // Does nothing once the window has been released, so the destructor's call is harmless after
    // an earlier close.
    if (!FWindow)
        return;
    FWindow->Tag = 1;
    FWindow->close();
}
