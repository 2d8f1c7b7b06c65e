#pragma once

// The settings dialog's small dialogs and the window-style routine, as the settings dialog and the main
// window call them. The settings subsystem installs them at start-up; until then each call finds none.
// Main thread only.

#include "core/util/service_slot.h"

#include <QString>
#include <QStringList>

class QObject;
class TInputDevice;
class TOutputDevice;
class TPlFileType;

class ISettingsSubDialogs
{
public:
    virtual ~ISettingsSubDialogs();

    // AName: the profile's style name, replaced by the one used ("Windows" for the desktop's own style).
    // False when the style could not be switched to.
    virtual bool ApplyUIStyle(QString &AName) = 0;

    // The start-up options and the sidechain dialogs belong to AOwner (the settings dialog): made at the
    // first call, they keep what was set until AOwner's OK calls StoreOwnedSubDialogs; AOwner's end
    // discards it.
    virtual void ShowStartupOptions(QObject *AOwner) = 0;
    virtual void ShowSidechain(QObject *AOwner) = 0;
    virtual void StoreOwnedSubDialogs(QObject *AOwner) = 0;

    // Each of these runs its dialog modally and stores on OK only; true after OK.
    virtual bool ShowAutoexecCommands(QObject *AOwner) = 0;
    virtual bool ShowMicBed(QObject *AOwner) = 0;
    // ALevelCaption: the caption of the level bar (the settings dialog's own label).
    virtual bool ShowFileTypeBed(TPlFileType &AType, const QString &ALevelCaption, QObject *AOwner) = 0;
    // AList: the file type's skip list being edited.
    virtual bool ShowSelectFileTypes(QStringList &AList, QObject *AOwner) = 0;
    virtual bool ShowMySql(QObject *AOwner) = 0;
    virtual bool ShowSQLite(QObject *AOwner) = 0;
    virtual void ShowDefaultArtwork(QObject *AOwner) = 0;
    // The microphone's DSP window, made at start-up.
    virtual void ShowMicDSP() = 0;

    // An output slot's device dialog: AAllowNone enables "No Device", AAllowLowLatency leaves JACK
    // selectable. True after OK, with ADevice written (the caller re-opens the slot); Cancel leaves it.
    virtual bool ShowOutputDevice(TOutputDevice & /*ADevice*/, bool /*AAllowNone*/, bool /*AAllowLowLatency*/,
                                  QObject * /*AOwner*/)
    {
        return false;
    }
    // An input's device dialog ("Not used" enabled); true after OK, with ADevice written.
    virtual bool ShowInputDevice(TInputDevice & /*ADevice*/, QObject * /*AOwner*/) { return false; }
    // The virtual sound cards (PulseAudio null sinks).
    virtual void ShowVirtualCards(QObject * /*AOwner*/) {}
};

namespace orvanta {
// Not owned; nullptr removes them.
inline void SetSettingsSubDialogs(ISettingsSubDialogs *ADialogs)
{
    ServiceSlot<ISettingsSubDialogs>() = ADialogs;
}
inline ISettingsSubDialogs *SettingsSubDialogs()
{
    return ServiceSlot<ISettingsSubDialogs>();
}
} // namespace orvanta
