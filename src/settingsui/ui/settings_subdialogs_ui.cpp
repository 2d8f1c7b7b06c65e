/*
 * Implements the settings sub-dialog interface. Most entries forward to a free function of the
 * matching form, with the owner turned into a widget. The startup-options and sidechain dialogs
 * are different: each is made once as a direct child of its owner and reused on later shows.
 * StoreOwnedSubDialogs lets the owner push those kept dialogs' state into the settings without
 * showing them. The constructor notes the system UI style and registers the instance, and the
 * destructor unregisters it only if it is still registered.
 */
#include "settingsui/ui/settings_subdialogs_ui.h"

#include "frames/ui/frm_micdsp.h"
#include "settingsui/ui/frm_autoexec.h"
#include "settingsui/ui/frm_database.h"
#include "settingsui/ui/frm_defaultartwork.h"
#include "settingsui/ui/frm_ft_bed.h"
#include "settingsui/ui/frm_ftselect.h"
#include "settingsui/ui/frm_micbed.h"
#include "settingsui/ui/frm_sidechain.h"
#include "settingsui/ui/frm_startupoptions.h"
#include "settingsui/ui/ov_styles.h"

#include <QWidget>

namespace {

QWidget *ownerWidget(QObject *AOwner) { return qobject_cast<QWidget *>(AOwner); }

// The owner's dialog of type T, made and loaded at the first call; it goes with the owner.
template <class T>
T *ownedDialog(QObject *AOwner)
{
    // A dialog already made for this owner is found among its direct children and reused, so a
    // second show keeps its edits. A null owner skips the lookup.
    if (T *d = AOwner ? AOwner->findChild<T *>(QString(), Qt::FindDirectChildrenOnly) : nullptr)
        return d;
    // With a widget owner, the dialog becomes its child, so the next lookup finds it and it is
    // deleted with the owner.
    auto *d = new T(ownerWidget(AOwner));
    // Controls are loaded from the settings only when the dialog is made; later shows keep what
    // the dialog already holds.
    d->UpdateControls();
    return d;
}

} // namespace

TSettingsSubDialogs::TSettingsSubDialogs()
{
    // The system UI style is noted at construction, before any ApplyUIStyle call through this
    // object.
    NoteSystemUIStyle();
    orvanta::SetSettingsSubDialogs(this);
}

TSettingsSubDialogs::~TSettingsSubDialogs()
{
    if (orvanta::SettingsSubDialogs() == this)
        orvanta::SetSettingsSubDialogs(nullptr);
}

bool TSettingsSubDialogs::ApplyUIStyle(QString &AName) { return ::ApplyUIStyle(AName); }

void TSettingsSubDialogs::ShowStartupOptions(QObject *AOwner) { ownedDialog<TStartupOptionsFrm>(AOwner)->exec(); }

void TSettingsSubDialogs::ShowSidechain(QObject *AOwner) { ownedDialog<TSidechainFrm>(AOwner)->exec(); }

void TSettingsSubDialogs::StoreOwnedSubDialogs(QObject *AOwner)
{
    // Without an owner there are no kept dialogs to store.
    if (!AOwner)
        return;
    // Only dialogs that were actually made are stored; an owner that never showed one is left
    // untouched.
    if (auto *d = AOwner->findChild<TStartupOptionsFrm *>(QString(), Qt::FindDirectChildrenOnly))
        d->UpdateSettings();
    if (auto *d = AOwner->findChild<TSidechainFrm *>(QString(), Qt::FindDirectChildrenOnly))
        d->UpdateSettings();
}

bool TSettingsSubDialogs::ShowAutoexecCommands(QObject *AOwner) { return ::ShowAutoexecCommands(ownerWidget(AOwner)); }

bool TSettingsSubDialogs::ShowMicBed(QObject *AOwner) { return ::ShowMicBed(ownerWidget(AOwner)); }

bool TSettingsSubDialogs::ShowFileTypeBed(TPlFileType &AType, const QString &ALevelCaption, QObject *AOwner)
{
    return ::ShowFileTypeBed(AType, ALevelCaption, ownerWidget(AOwner));
}

bool TSettingsSubDialogs::ShowSelectFileTypes(QStringList &AList, QObject *AOwner)
{
    return ::ShowSelectFileTypes(AList, ownerWidget(AOwner));
}

bool TSettingsSubDialogs::ShowMySql(QObject *AOwner) { return ::ShowMySql(ownerWidget(AOwner)); }

bool TSettingsSubDialogs::ShowSQLite(QObject *AOwner) { return ::ShowSQLite(ownerWidget(AOwner)); }

void TSettingsSubDialogs::ShowDefaultArtwork(QObject *AOwner) { ::ShowDefaultArtwork(ownerWidget(AOwner)); }

void TSettingsSubDialogs::ShowMicDSP() { ::ShowMicDSP(); }
