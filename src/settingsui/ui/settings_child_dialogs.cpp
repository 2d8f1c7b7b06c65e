/*
 * Implements the settings sub-dialog seam by forwarding each call to the matching dialog function,
 * turning the QObject owner into a parent widget. The startup-options and sidechain dialogs work
 * differently: each is made once as a direct child of its owner, loaded from the settings when
 * made, and reshown later with its edits kept. StoreOwnedSubDialogs writes them back, so their
 * changes count only when the owner calls it. The constructor installs the instance as the seam
 * and records the desktop style, so it needs the application to exist already.
 */
#include "settingsui/ui/settings_child_dialogs.h"

#include "frames/ui/frm_micdsp.h"
#include "settingsui/ui/frm_autoexec.h"
#include "settingsui/ui/frm_database.h"
#include "settingsui/ui/frm_defaultartwork.h"
#include "settingsui/ui/frm_devices.h"
#include "settingsui/ui/frm_ft_bed.h"
#include "settingsui/ui/frm_ftselect.h"
#include "settingsui/ui/frm_inputdevices.h"
#include "settingsui/ui/frm_micbed.h"
#include "settingsui/ui/frm_sidechain.h"
#include "settingsui/ui/frm_startupoptions.h"
#include "settingsui/ui/frm_vac.h"
#include "settingsui/ui/ov_styles.h"

#include <QWidget>

namespace {

// qobject_cast yields nullptr for a null owner or one that is not a widget, and the dialog then
// has no parent.
QWidget *ownerWidget(QObject *AOwner) { return qobject_cast<QWidget *>(AOwner); }

// The owner's dialog of type T, made and loaded at the first call; it goes with the owner.
template <class T>
T *ownedDialog(QObject *AOwner)
{
    // Only direct children are searched, the same lookup StoreOwnedSubDialogs uses. With a null
    // owner, nothing is found.
    if (T *d = AOwner ? AOwner->findChild<T *>(QString(), Qt::FindDirectChildrenOnly) : nullptr)
        return d;
    // Without a widget owner the dialog gets no parent, so the next lookup cannot find it.
    auto *d = new T(ownerWidget(AOwner));
    // Settings are loaded only when the dialog is made. Later shows keep the unsaved edits of
    // earlier ones instead of reloading.
    d->UpdateControls();
    return d;
}

} // namespace

TSettingsChildDialogs::TSettingsChildDialogs()
{
    NoteSystemUIStyle();
    orvanta::SetSettingsSubDialogs(this);
}

TSettingsChildDialogs::~TSettingsChildDialogs()
{
    // The seam is cleared only while it still points at this instance, so an instance installed
    // later stays in place.
    if (orvanta::SettingsSubDialogs() == this)
        orvanta::SetSettingsSubDialogs(nullptr);
}

bool TSettingsChildDialogs::ApplyUIStyle(QString &AName) { return ::ApplyUIStyle(AName); }

void TSettingsChildDialogs::ShowStartupOptions(QObject *AOwner) { ownedDialog<TStartupOptionsFrm>(AOwner)->exec(); }

void TSettingsChildDialogs::ShowSidechain(QObject *AOwner) { ownedDialog<TSidechainFrm>(AOwner)->exec(); }

void TSettingsChildDialogs::StoreOwnedSubDialogs(QObject *AOwner)
{
    if (!AOwner)
        return;
    // A dialog is stored only if it was opened for this owner; settings of dialogs never opened
    // are left untouched.
    if (auto *d = AOwner->findChild<TStartupOptionsFrm *>(QString(), Qt::FindDirectChildrenOnly))
        d->UpdateSettings();
    if (auto *d = AOwner->findChild<TSidechainFrm *>(QString(), Qt::FindDirectChildrenOnly))
        d->UpdateSettings();
}

bool TSettingsChildDialogs::ShowAutoexecCommands(QObject *AOwner) { return ::ShowAutoexecCommands(ownerWidget(AOwner)); }

bool TSettingsChildDialogs::ShowMicBed(QObject *AOwner) { return ::ShowMicBed(ownerWidget(AOwner)); }

bool TSettingsChildDialogs::ShowFileTypeBed(TPlFileType &AType, const QString &ALevelCaption, QObject *AOwner)
{
    return ::ShowFileTypeBed(AType, ALevelCaption, ownerWidget(AOwner));
}

bool TSettingsChildDialogs::ShowSelectFileTypes(QStringList &AList, QObject *AOwner)
{
    return ::ShowSelectFileTypes(AList, ownerWidget(AOwner));
}

bool TSettingsChildDialogs::ShowMySql(QObject *AOwner) { return ::ShowMySql(ownerWidget(AOwner)); }

bool TSettingsChildDialogs::ShowSQLite(QObject *AOwner) { return ::ShowSQLite(ownerWidget(AOwner)); }

void TSettingsChildDialogs::ShowDefaultArtwork(QObject *AOwner) { ::ShowDefaultArtwork(ownerWidget(AOwner)); }

void TSettingsChildDialogs::ShowMicDSP() { ::ShowMicDSP(); }

bool TSettingsChildDialogs::ShowOutputDevice(TOutputDevice &ADevice, bool AAllowNone, bool AAllowLowLatency,
                                             QObject *AOwner)
{
    return ::ShowOutputDevice(ADevice, AAllowNone, AAllowLowLatency, ownerWidget(AOwner));
}

bool TSettingsChildDialogs::ShowInputDevice(TInputDevice &ADevice, QObject *AOwner)
{
    return ::ShowInputDevice(ADevice, ownerWidget(AOwner));
}

void TSettingsChildDialogs::ShowVirtualCards(QObject *AOwner) { ::ShowVirtualCards(ownerWidget(AOwner)); }
