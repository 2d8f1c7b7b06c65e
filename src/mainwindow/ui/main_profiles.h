#pragma once

// The main window's profiles: the profile it loaded and owns, the save and the load of the whole file set,
// the profile commands of the Settings menu, the profile's name in the status bar and the delayed
// auto-save. Its widgets live in the window's tree. Main thread only.

#include "core/items/basetype.h"
#include "core/settings/profile_files.h"

#include <QObject>
#include <QStringList>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QTimer;
class TForm1;
class TProfileAutoSave;
class TProfileStd;

class TMainProfiles : public QObject
{
    Q_OBJECT
public:
    explicit TMainProfiles(TForm1 &AForm);
    ~TMainProfiles() override;

    QLabel *lbProfile = nullptr;        // the current profile's name in the status bar
    QAction *N33 = nullptr;             // "Save profile"
    QMenu *mLoadProfile = nullptr;      // "Load profile"
    QMenu *Deleteprofile1 = nullptr;    // "Delete profile"
    QAction *mAutoSavePrf = nullptr;    // "Profile auto-save"
    QTimer *tmrProfileSaver = nullptr;  // the one-shot delay of the auto-save

    // State.
    int FProfileLoadCount = 0;
    int MaximizedCPHeight = 0;

    // The Settings menu's profile commands (after the File, Edit and View menus).
    void BuildProfileMenus();
    // The profile's name as the status bar's permanent panel (after the status bar is built).
    void BuildProfileLabel();
    // Replaces the current profile by FN; an empty FN gives a new profile in the default style. Once a
    // profile is current, a FN that does not exist is refused (false): the current profile and its files
    // stay as they are; the reason goes to AError, or to a message box without one.
    bool LoadProfile(const QString &FN, QString *AError = nullptr);
    // Writes the current state as profile FN (".prf" added when missing) with its page playlists and
    // schedule, and makes it current.
    void SaveProfile(const QString &FN, TScheduleSaveOptions AScheduleOptions, bool ASkipMenuUpdate);
    void FillProfileMenus();
    void N33Click();
    // ATag: the index of the item's file in ProfileFiles.
    void OnLoadProfileClick(int ATag);
    void OnDeleteProfileClick(int ATag);
    void WMUpdateProfileMenus();
    void RequestProfileAutoSave();
    // The profile the window loaded (the global Profile); nullptr before LoadProfile.
    TProfileStd *CurrentProfile() const { return FProfile.get(); }
    // Frees the current profile, clearing the global first.
    void FreeProfile();
    // Steps of the save and the load.
    void CollectProfileValues();
    void ApplyLoadedProfile(TProfileStd &AProfile);
    void ApplyProfileLayout();
    // The window's place from the profile; centred when the profile stores none.
    void RestoreWindowPosition();
    orvanta::TWorkArea WorkArea() const;
    void LoadProfilePlaylists(const QString &FN);
    void PointPlayersAtProfile();

private:
    TForm1 &FForm;
    std::unique_ptr<TProfileStd> FProfile;
    std::unique_ptr<TProfileAutoSave> FProfileAutoSave;
};

// Full paths of the profiles listed in the profile menus.
extern QStringList ProfileFiles;
