#pragma once

// The program's users and their rights. One user at a time is the current user; every user action asks
// UAC::HasPerm first. The list is kept, scrambled, in the system setting Settings. Main thread only.

#include "core/components/classes.h"
#include "services/remote/ov_notify.h"
#include "services/remote/song_request_hooks.h"

#include <QString>

#include <functional>

class QObject;

// One right per member; the ordinal is the bit number in the stored set.
enum TUACPerm {
    ucAdmin,
    ucClose,
    ucSettings,
    ucScheduler,
    ucRunNow,
    ucProfile,
    ucPlayback,
    ucDSP,
    ucMoveUI,
    ucAddDelTabs,
    ucPlaylistLayout,
    ucEditPlaylist,
    ucLWeave,
    ucAds,
    ucLibrary,
    ucLogo,
    ucCartWall,
};
constexpr int UACPermCount = ucCartWall + 1;
// The older name the player core uses.
using TUserCap = TUACPerm;

// A set of rights: bit N is TUACPerm N.
using TUACPerms = quint32;
constexpr TUACPerms UACPermBit(TUACPerm P) { return TUACPerms(1) << int(P); }
constexpr TUACPerms UACAllPerms = (TUACPerms(1) << UACPermCount) - 1;

// The caption of a right in the accounts dialog ("Administrator (full access)", ...).
QString UACPermCaption(TUACPerm P);

using TUACCallback = std::function<bool()>;

class TUACUser : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(QString Username MEMBER Username)
    Q_PROPERTY(QString Password MEMBER Password)
    Q_PROPERTY(bool DefaultUser MEMBER DefaultUser)
    Q_PROPERTY(TUACPermSet Permissions READ GetPermissionSet WRITE SetPermissionSet)
public:
    // The stored set notation: one flag per right, named as TUACPerm.
    enum TUACPermFlag : quint32 {
        ucAdmin = 1u << 0, ucClose = 1u << 1, ucSettings = 1u << 2, ucScheduler = 1u << 3, ucRunNow = 1u << 4,
        ucProfile = 1u << 5, ucPlayback = 1u << 6, ucDSP = 1u << 7, ucMoveUI = 1u << 8, ucAddDelTabs = 1u << 9,
        ucPlaylistLayout = 1u << 10, ucEditPlaylist = 1u << 11, ucLWeave = 1u << 12, ucAds = 1u << 13,
        ucLibrary = 1u << 14, ucLogo = 1u << 15, ucCartWall = 1u << 16,
    };
    Q_DECLARE_FLAGS(TUACPermSet, TUACPermFlag)
    Q_FLAG(TUACPermSet)

    // A new user holds every right except ucAdmin.
    Q_INVOKABLE explicit TUACUser(TCollection *Collection = nullptr);

    TUACPermSet GetPermissionSet() const { return TUACPermSet::fromInt(int(Permissions)); }
    void SetPermissionSet(TUACPermSet Value) { Permissions = TUACPerms(Value.toInt()) & UACAllPerms; }

    bool Has(TUACPerm P) const { return (Permissions & UACPermBit(P)) != 0; }
    // Sets a new password (kept until the next WriteUsers, which stores its salted hash).
    void SetPlainPassword(const QString &APassword) { Password = APassword; }
    // Whether APassword is this user's password (constant-time for stored hashes).
    bool CheckPassword(const QString &APassword) const;

    QString Username;
    // A salted hash ("pbkdf2-sha256$..."), empty for no password, or a plain password read from an older
    // file or just typed, which WriteUsers replaces by its hash.
    QString Password;
    bool DefaultUser = false;
    TUACPerms Permissions = UACAllPerms & ~UACPermBit(::ucAdmin);
};

class TUACUsers : public TCollection
{
    Q_OBJECT
public:
    explicit TUACUsers(QObject *parent = nullptr);
    ORVANTA_TYPED_COLLECTION(TUACUser)
};

// Exists so that the list streams as component text.
class TUACUsersClass : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(TUACUsers *Users READ Users)
public:
    Q_INVOKABLE explicit TUACUsersClass(QObject *parent = nullptr);
    TUACUsers *Users() const { return FUsers; }

private:
    TUACUsers *FUsers;
};

class UAC
{
public:
    // Fills the list from SystemIni->Settings; an empty list gets "Admin" (ucAdmin, no password). With
    // more than one user the tool-restriction file refuses every tool until somebody logs in. A text that
    // cannot be read keeps its stored value (WriteUsers leaves it alone) and ReadError says why.
    static void ReadUsers();
    static QString ReadError();
    // Stores the list (passwords as salted hashes) into SystemIni->Settings; does not save the file. After
    // a failed read the stored text stays until AcceptEditedUsers.
    static void WriteUsers();
    // The operator saved the list in the accounts dialog: it replaces a stored text that could not be read.
    static void AcceptEditedUsers();
    static TUACUsers *Users();
    // The first user whose name matches ignoring case and whose password matches exactly becomes the
    // current user, chosen by hand: a later profile load does not replace it.
    static bool Login(const QString &L, const QString &P);
    // After a profile load, when logins are not required: the first default user becomes the current user,
    // unless a user logged in by hand. False when nobody was logged in.
    static bool LoginDefaultUser();
    // Nobody logged in: everything is allowed.
    static bool HasPerm(TUACPerm P, bool AShowMessage);
    // nullptr when nobody is logged in.
    static TUACUser *CurrentUser();

    // Program end: the restriction file is removed with fewer than two users, else it refuses every tool.
    static void Finalize();
    // AWnd is sent orvanta::TUserChanged after every login; nullptr clears it.
    static void SetMainWindow(QObject *AWnd);
    // Tests: forget the list, the current user and the read state.
    static void Reset();
};

// UAC::HasPerm(ucDSP, true); handed to the DSP chain pages.
bool CheckDspPermission();

// The lines of the tool-restriction file for AAll or the current user's rights ("pd1", "pd2", "pd3").
QStringList ToolRestrictionLines(bool AAll);

namespace orvanta {

// Another user logged in: the main window shows and hides its controls by the new rights.
struct TUserChanged
{
};

// ACap, AShowMsg: the answer instead of UAC::HasPerm, for tests of other subsystems.
using TPermissionCheck = std::function<bool(TUACPerm ACap, bool AShowMsg)>;
// An empty function removes the override.
void SetPermissionCheck(TPermissionCheck ACheck);

} // namespace orvanta

// UAC::HasPerm, or the installed override.
bool UACHasPerm(TUACPerm ACap, bool AShowMsg);
