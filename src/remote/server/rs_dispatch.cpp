/*
 * Routes remote requests: it decodes the parameters and checks the password with a per-address
 * back-off. It then either runs a command line ("cmd") through the player's executor or calls the
 * action named by "action" from a table shared by every dispatcher. The table and its mutex are
 * function-local statics built on first use, so actions can be registered before any dispatcher
 * exists. Lookups copy the entry out under the lock, so an action runs without the lock held and a
 * concurrent RegisterRemoteAction cannot pull it away mid-call. HandleAtOnce is the non-waiting
 * front of Handle: it never sleeps or counts a failure, and returns nothing wherever Handle must
 * do more.
 */
#include "remote/server/rs_dispatch.h"

#include "audio/playback/eventlog_hook.h"
#include "audio/playlist/playlist_generation.h"
#include "core/items/ov_commands.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/control_chars.h"
#include "core/util/mz_utils_thread.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <algorithm>
#include <map>
#include <thread>

namespace orvanta::remote {

namespace {

std::mutex &actionLock()
{
    static std::mutex m;
    return m;
}

struct TActionEntry
{
    TRemoteAction Action;
    TRemoteActionAtOnce AtOnce;
};

std::map<QString, TActionEntry> &actionTable()
{
    static std::map<QString, TActionEntry> t;
    return t;
}

// An unknown name gives an empty entry, whose Action tests false.
TActionEntry findEntry(const QString &AName)
{
    std::lock_guard g(actionLock());
    const auto it = actionTable().find(AName);
    return it == actionTable().end() ? TActionEntry() : it->second;
}

TSecretDigest digest(const QString &AText)
{
    // Hashing to a fixed 32 bytes lets sameSecret compare equal lengths whatever the passwords'
    // lengths.
    const QByteArray bytes = AText.toUtf8();
    TSecretDigest out{};
    SHA256(reinterpret_cast<const unsigned char *>(bytes.constData()), std::size_t(bytes.size()), out.data());
    return out;
}

// Compares in time independent of where the texts differ.
bool sameSecret(const TSecretDigest &A, const TSecretDigest &B)
{
    return CRYPTO_memcmp(A.data(), B.data(), A.size()) == 0;
}

bool isFormPost(const TRemoteRequest &R)
{
    // Accepts blanks, any case and parameters after the type, e.g.
    // "Application/X-WWW-Form-Urlencoded; charset=UTF-8".
    return R.ContentType.trimmed().toLower().startsWith("application/x-www-form-urlencoded");
}

} // namespace

void RegisterRemoteAction(const QString &AName, TRemoteAction AAction, TRemoteActionAtOnce AAtOnce)
{
    std::lock_guard g(actionLock());
    // Registering a name again replaces both functions; an empty AAction removes the name whatever
    // AAtOnce is.
    if (AAction)
        actionTable()[AName] = {std::move(AAction), std::move(AAtOnce)};
    else
        actionTable().erase(AName);
}

TRemoteAction FindRemoteAction(const QString &AName)
{
    return findEntry(AName).Action;
}

void FilterReservedActions(QString &AAction)
{
    static const char *const reserved[] = {"getlog",  "getsettings", "setsettings",  "getfiletypes", "setfiletypes",
                                           "deletefiletype", "gethttp", "sethttp", "synctime", "getstats",
                                           "createreport", "getequalizer", "setequalizer", "renametrack"};
    // E.g. "GetLog" becomes "reserved:nop" and then goes to the table lookup like any other name.
    for (const char *r : reserved)
        if (AAction.compare(QLatin1String(r), Qt::CaseInsensitive) == 0) {
            AAction = QStringLiteral("reserved:nop");
            return;
        }
}

namespace {

// The registered action AParams names; ARefused holds the answer when it names none or an unknown one.
TActionEntry namedAction(const TRemoteParams &AParams, std::optional<TRemoteReply> &ARefused)
{
    QString action = AParams.Value(QStringLiteral("action"));
    FilterReservedActions(action);
    // A missing or empty action parameter is answered E003; a name not in the table is answered
    // E005, with an empty entry returned.
    if (action.isEmpty()) {
        ARefused = TRemoteReply::Text(kE003);
        return {};
    }
    TActionEntry entry = findEntry(action);
    if (!entry.Action)
        ARefused = TRemoteReply::Text(kE005);
    return entry;
}

} // namespace

bool CommandPathAllowed(const TCommand &ACmd)
{
    // Only load commands name a playlist; every other kind passes here.
    if (ACmd.Kind != ckLoad)
        return true;
    const QString fn = ACmd.Args();
    // A control character anywhere in the name refuses it outright.
    if (orvanta::HasControlCharacter(fn))
        return false;
    if (!fn.contains(u'/') && !fn.contains(u'\\'))
        return true; // a bare name lies in the data folder's "Playlist/"
    return IsPathAllowed(fn, 0);
}

TScheduleCmdRes IntExecCmd(const TCommand &ACmd)
{
    // Lines that are no command, and kinds that return a file, get an empty result before the main
    // thread is involved.
    if (!ACmd.IsCommand() || CommandKindReturnsFile(ACmd.Kind))
        return {};
    // Runs on the main thread and hands its result back; with no main player the result is again
    // empty.
    return RunInMainThread([&]() -> TScheduleCmdRes {
        if (!dmPlayer)
            return {};
        const TScheduleCmdRes result = dmPlayer->Exec(ACmd);
        BumpPlaylistGeneration(); // a command may change what the playlist views show
        return result;
    });
}

// The default report captures the text by value and queues the log write to the main thread, so
// any connection thread can call it.
TRemoteDispatcher::TRemoteDispatcher()
    : WriteReport([](const QString &AText) { QueueInMainThread([AText] { WriteLog(AText, rtSystem); }); })
{
}

void TRemoteDispatcher::SetPassword(const QString &APassword)
{
    // The hash is made before taking the lock, keeping the lock's hold short.
    const TSecretDigest d = digest(APassword);
    std::lock_guard g(FLock);
    FPassword = APassword;
    FPasswordDigest = d;
}

bool TRemoteDispatcher::PasswordEmpty() const
{
    std::lock_guard g(FLock);
    return FPassword.isEmpty();
}

bool TRemoteDispatcher::CheckPassword(const QString &AClient, const QString &APass)
{
    const auto now = std::chrono::steady_clock::now();
    const TSecretDigest given = digest(APass);
    bool ok = false;
    std::chrono::milliseconds wait = WrongPasswordDelay;
    {
        std::lock_guard g(FLock);
        TFailures &f = FFailures[AClient];
        // held: this address has reached the back-off count and its hold has not yet ended.
        const bool held = f.Count >= FailuresBeforeBackOff && now < f.Until;
        // The right password always passes, so that guesses from the same address (a web page on the
        // station's computer) cannot lock the operator out; a wrong one while held waits out the back-off.
        ok = !FPassword.isEmpty() && sameSecret(given, FPasswordDigest);
        if (ok) {
            FFailures.remove(AClient);
        } else if (held) {
            // E.g. with the defaults and 5000 ms of hold left, the wait is min(2000, 5000) = 2000
            // ms, and never less than WrongPasswordDelay.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(f.Until - now);
            wait = std::max(wait, std::min(MaxHeldWait, left));
        } else {
            ++f.Count;
            if (f.Count >= FailuresBeforeBackOff) {
                // With the defaults the fifth failure holds 1 s, the sixth 2 s and the seventh 4
                // s, reaching the 60 s cap at the eleventh. Capping the exponent at 16 keeps the
                // shift bounded.
                const int doublings = std::min(f.Count - FailuresBeforeBackOff, 16);
                f.Until = now + std::min<std::chrono::milliseconds>(MaxBackOff, FirstBackOff * (1LL << doublings));
            }
        }
        if (FFailures.size() > 10000) // an address flood never grows the table without bound
            FFailures.clear();
    }
    // The sleep is outside the lock, so other clients' checks go on while this connection waits.
    if (!ok)
        std::this_thread::sleep_for(wait);
    return ok;
}

// The right password clears the address as CheckPassword does; a wrong one changes nothing here.
bool TRemoteDispatcher::PasswordRight(const QString &AClient, const QString &APass)
{
    // No delay and no counting: this is the check HandleAtOnce uses on the loop thread, which must
    // not sleep.
    const TSecretDigest given = digest(APass);
    std::lock_guard g(FLock);
    if (FPassword.isEmpty() || !sameSecret(given, FPasswordDigest))
        return false;
    if (!FFailures.isEmpty())
        FFailures.remove(AClient);
    return true;
}

std::optional<TRemoteReply> TRemoteDispatcher::HandleAtOnce(const TRemoteRequest &ARequest)
{
    try {
        // A POST carries its parameters in the body, which only Handle reads.
        if (ARequest.Method == "POST")
            return std::nullopt;
        const qsizetype q = ARequest.Target.indexOf('?');
        const TRemoteParams params(q >= 0 ? ARequest.Target.mid(q + 1) : QByteArray());
        // A wrong password is left to Handle, which counts it and delays the answer.
        if (!PasswordRight(ARequest.ClientAddress, params.Value(QStringLiteral("pass"))))
            return std::nullopt;
        // Commands always go through Handle, since they run on the main thread.
        if (!params.Value(QStringLiteral("cmd")).isEmpty())
            return std::nullopt;
        std::optional<TRemoteReply> refused;
        const TActionEntry entry = namedAction(params, refused);
        if (refused)
            return refused;
        if (!entry.AtOnce)
            return std::nullopt;
        return entry.AtOnce(params);
    } catch (const std::exception &e) {
        // A malformed escape in the query (EBadEscape) ends here as an error reply.
        return TRemoteReply::Error(QString::fromUtf8(e.what()));
    }
}

TRemoteReply TRemoteDispatcher::Handle(const TRemoteRequest &ARequest)
{
    try {
        const bool post = ARequest.Method == "POST";
        // A POST that is not a form goes whole to the upload handler, before any password check in
        // this method.
        if (post && !isFormPost(ARequest)) {
            if (!OnUpload)
                return TRemoteReply::Error(QStringLiteral("Upload is not available"));
            return OnUpload(ARequest);
        }
        const qsizetype q = ARequest.Target.indexOf('?');
        const QByteArray query = q >= 0 ? ARequest.Target.mid(q + 1) : QByteArray();
        QByteArray raw = query;
        // For a form POST the body's pieces come before the query's, so on a name in both the body
        // wins: body "action=a" with query "action=b" gives "a".
        if (post) {
            raw = ARequest.Body;
            if (!query.isEmpty())
                raw += '&' + query;
        }
        const TRemoteParams params(raw);
        if (!CheckPassword(ARequest.ClientAddress, params.Value(QStringLiteral("pass"))))
            return TRemoteReply::Text(kE001);
        return Dispatch(params);
    } catch (const std::exception &e) {
        return TRemoteReply::Error(QString::fromUtf8(e.what()));
    }
}

TRemoteReply TRemoteDispatcher::Dispatch(const TRemoteParams &AParams)
{
    const QString cmd = AParams.Value(QStringLiteral("cmd"));
    // A cmd parameter takes precedence; action is then not looked at.
    if (!cmd.isEmpty()) {
        const auto refused = [&](const QString &AWhy) {
            if (WriteReport)
                WriteReport(QStringLiteral("Command (API) refused: %1: %2").arg(cmd.simplified(), AWhy));
        };
        // The path check uses this parsed form, while a set ExecCmd still receives the line as
        // sent.
        const TCommand command = ParseCommand(cmd, coRemote);
        if (!CommandPathAllowed(command)) {
            refused(QStringLiteral("the playlist is outside the folders the remote interface may use"));
            return TRemoteReply::Text(kE102);
        }
        const TScheduleCmdRes res = ExecCmd ? ExecCmd(cmd) : IntExecCmd(command);
        if (res.Code == 0)
            return TRemoteReply::Text(kE002);
        // The executor's own error, refusals included, under the code of a command that did not do its work.
        if (!res.ErrMsg.isEmpty()) {
            refused(res.ErrMsg);
            return TRemoteReply::Text(QStringLiteral("E002: ") + res.ErrMsg);
        }
        if (WriteReport)
            WriteReport(QStringLiteral("Command (API): ") + cmd);
        return TRemoteReply::Text(QStringLiteral("OK"));
    }
    std::optional<TRemoteReply> refused;
    const TActionEntry entry = namedAction(AParams, refused);
    // With no refusal the entry has an Action, so the call reaches a registered function.
    return refused ? *refused : entry.Action(AParams);
}

} // namespace orvanta::remote
