/*
 * Keeps the user list, the current user and the read state in one lazily built TUACState.
 * ReadUsers fills the holder from the scrambled SystemIni->Settings text. Login and
 * LoginDefaultUser pick the current user through makeCurrent, which notifies the main window and
 * rewrites the tool-restriction file for that user's rights. HasPerm answers from the current
 * user, and UACHasPerm lets an installed override answer instead. WriteUsers hashes plain
 * passwords and stores the scrambled text back, except after a failed read, until
 * AcceptEditedUsers clears that state.
 */
#include "services/remote/uac.h"

#include "core/components/component_stream.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/mz_notice.h"
#include "services/remote/uac_password.h"

#include <QFile>
#include <QPointer>

namespace {

// Each 16-bit character of the stored text is combined with this by exclusive-or.
constexpr char16_t ScrambleKey = 0x5A3C;

struct TUACState
{
    TUACUsersClass *Holder = nullptr;
    // A QPointer, so a user object that is deleted leaves this null, which HasPerm treats as
    // nobody logged in.
    QPointer<TUACUser> Current;
    // Set by Login; it keeps LoginDefaultUser from replacing a user who logged in by hand.
    bool ByHand = false;
    // While set, WriteUsers returns early, so the unreadable stored text is not overwritten.
    bool ReadFailed = false;
    QString ReadError;
    QPointer<QObject> MainWindow;
};

// The holder is created on the first call and kept for the rest of the run.
TUACState &state()
{
    static TUACState s;
    if (!s.Holder)
        s.Holder = new TUACUsersClass;
    return s;
}

orvanta::TPermissionCheck &permissionOverride()
{
    static orvanta::TPermissionCheck check;
    return check;
}

// Exclusive-or undoes itself, so this one function scrambles the text for storage and unscrambles
// it on read.
QString scrambleUsersText(const QString &AText)
{
    QString out = AText;
    for (QChar &ch : out)
        ch = QChar(char16_t(ch.unicode() ^ ScrambleKey));
    return out;
}

// AAll writes every restriction line; false writes only the lines for rights the current user
// lacks. Each line is stored as Latin-1 ending in CRLF.
void writeToolRestrictions(bool AAll)
{
    QByteArray data;
    for (const QString &line : ToolRestrictionLines(AAll))
        data += line.toLatin1() + "\r\n";
    // The sibling tools read this file; a failure to write it leaves the last one and is no error of ours.
    (void)orvanta::WriteFileAtomic(GetUACTempFileName(), data);
}

void makeCurrent(TUACUser *AUser, bool AByHand)
{
    TUACState &s = state();
    // The state is updated before the notice and the file, so TUserChanged receivers and
    // ToolRestrictionLines already see the new user.
    s.Current = AUser;
    s.ByHand = AByHand;
    if (s.MainWindow)
        orvanta::SendNotice(s.MainWindow, orvanta::TUserChanged{});
    writeToolRestrictions(false);
}

} // namespace

QString UACPermCaption(TUACPerm P)
{
    static const char *const captions[UACPermCount] = {
        "Administrator (full access)", "Close program", "Change Settings", "Modify scheduled events",
        "Use the Run Now button", "Profile save/load", "Playback control", "Change DSP settings",
        "Modify UI layout", "Add, rename, delete tabs", "Modify playlist layout", "Edit playlist", "List Weaver",
        "Spot Planner", "Tune Vault", "Change Logo Image", "Edit cart wall"};
    // A value outside the enum gives an empty caption.
    return int(P) >= 0 && int(P) < UACPermCount ? QString::fromLatin1(captions[int(P)]) : QString();
}

TUACUser::TUACUser(TCollection *Collection) : TCollectionItem(Collection) {}

bool TUACUser::CheckPassword(const QString &APassword) const
{
    return orvanta::CheckUserPassword(Password, APassword);
}

TUACUsers::TUACUsers(QObject *parent) : TCollection(&TUACUser::staticMetaObject, parent) {}

TUACUsersClass::TUACUsersClass(QObject *parent) : TComponent(parent), FUsers(new TUACUsers(this)) {}

void UAC::ReadUsers()
{
    TUACState &s = state();
    TUACUsers *users = s.Holder->Users();
    users->Clear();
    s.Current = nullptr;
    s.ByHand = false;
    s.ReadFailed = false;
    s.ReadError.clear();
    const QString stored = SystemIni ? SystemIni->Settings : QString();
    if (!stored.isEmpty()) {
        const QString text = scrambleUsersText(stored);
        // The component text is ASCII; anything else means a damaged value.
        const orvanta::TStreamResult r = TextToComponent(text.toUtf8(), s.Holder);
        // The partly read list is dropped so the default user below applies, while
        // SystemIni->Settings keeps the damaged text.
        if (!r.ok()) {
            users->Clear();
            s.ReadFailed = true;
            s.ReadError = QStringLiteral("The user list cannot be read (%1); it is kept as stored and the "
                                         "default user applies until it is mended.")
                              .arg(r.Error);
        }
    }
    // Both an empty stored value and a failed read end here: "Admin" gets only ucAdmin and no
    // password, and HasPerm treats ucAdmin as every right.
    if (users->Count() == 0) {
        TUACUser *admin = users->Add();
        admin->Username = QStringLiteral("Admin");
        admin->Permissions = UACPermBit(ucAdmin);
    }
    // With one user the restriction file is not rewritten here.
    if (users->Count() > 1)
        writeToolRestrictions(true);
}

QString UAC::ReadError()
{
    return state().ReadError;
}

void UAC::WriteUsers()
{
    TUACState &s = state();
    if (!SystemIni || s.ReadFailed)
        return;
    TUACUsers *users = s.Holder->Users();
    for (int i = 0; i < users->Count(); ++i) {
        TUACUser *u = users->Items(i);
        // Empty and already hashed passwords stay as they are; a plain one is replaced by its hash
        // before streaming.
        if (!u->Password.isEmpty() && !orvanta::IsHashedUserPassword(u->Password))
            u->Password = orvanta::HashUserPassword(u->Password);
    }
    QByteArray text;
    // If streaming fails, SystemIni->Settings keeps its previous value.
    if (ComponentToText(s.Holder, text).ok())
        SystemIni->Settings = scrambleUsersText(QString::fromUtf8(text));
}

void UAC::AcceptEditedUsers()
{
    state().ReadFailed = false;
}

TUACUsers *UAC::Users()
{
    return state().Holder->Users();
}

bool UAC::Login(const QString &L, const QString &P)
{
    TUACUsers *users = Users();
    for (int i = 0; i < users->Count(); ++i) {
        TUACUser *u = users->Items(i);
        // The first user whose name and password both match wins, so a duplicate name is tried in
        // list order.
        if (u->Username.compare(L, Qt::CaseInsensitive) == 0 && u->CheckPassword(P)) {
            makeCurrent(u, true);
            return true;
        }
    }
    return false;
}

bool UAC::LoginDefaultUser()
{
    TUACState &s = state();
    // A user who logged in by hand is kept, and the call returns false.
    if (s.Current && s.ByHand)
        return false;
    TUACUsers *users = Users();
    for (int i = 0; i < users->Count(); ++i)
        if (users->Items(i)->DefaultUser) {
            makeCurrent(users->Items(i), false);
            return true;
        }
    return false;
}

bool UAC::HasPerm(TUACPerm P, bool AShowMessage)
{
    const TUACUser *u = state().Current;
    // With nobody logged in, every right is granted.
    if (!u || u->Has(P) || u->Has(ucAdmin))
        return true;
    if (AShowMessage)
        MyMessageBox(LangStrings[28], QStringLiteral("UAC"), orvanta::MB_OK | orvanta::MB_ICONERROR);
    return false;
}

TUACUser *UAC::CurrentUser()
{
    return state().Current;
}

void UAC::Finalize()
{
    // With fewer than two users the file is deleted; otherwise it is rewritten with every line,
    // whatever the current user holds.
    if (Users()->Count() < 2)
        QFile::remove(GetUACTempFileName());
    else
        writeToolRestrictions(true);
}

void UAC::SetMainWindow(QObject *AWnd)
{
    state().MainWindow = AWnd;
}

void UAC::Reset()
{
    TUACState &s = state();
    // The holder object itself is kept; only its contents and the login state are cleared.
    s.Holder->Users()->Clear();
    s.Current = nullptr;
    s.ByHand = false;
    s.ReadFailed = false;
    s.ReadError.clear();
}

bool CheckDspPermission()
{
    return UACHasPerm(ucDSP, true);
}

QStringList ToolRestrictionLines(bool AAll)
{
    QStringList lines;
    // Each right maps to one line. A user lacking only ucAds gives just "pd2". With nobody logged
    // in and AAll false, HasPerm grants everything, so the list is empty.
    if (AAll || !UAC::HasPerm(ucLWeave, false))
        lines << QStringLiteral("pd1");
    if (AAll || !UAC::HasPerm(ucAds, false))
        lines << QStringLiteral("pd2");
    if (AAll || !UAC::HasPerm(ucLibrary, false))
        lines << QStringLiteral("pd3");
    return lines;
}

namespace orvanta {

void SetPermissionCheck(TPermissionCheck ACheck)
{
    permissionOverride() = std::move(ACheck);
}

} // namespace orvanta

bool UACHasPerm(TUACPerm ACap, bool AShowMsg)
{
    const auto &check = permissionOverride();
    // An installed override replaces HasPerm entirely, including whether a message is shown.
    return check ? check(ACap, AShowMsg) : UAC::HasPerm(ACap, AShowMsg);
}
