#pragma once

// The request dispatcher: parameter decoding, the password check with its back-off, the command path and
// the action table. Runs on the connection threads (HandleAtOnce on the server's loop thread); actions
// reach the main thread themselves.

#include "core/items/basetype.h"
#include "player/core/command_executor.h"
#include "remote/server/rs_params.h"
#include "remote/server/rs_reply.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <array>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

namespace orvanta::remote {

struct TRemoteRequest
{
    QByteArray Method; // "GET", "HEAD" or "POST"
    QByteArray Target; // path and query
    QByteArray ContentType;
    QByteArray Body;
    QString ClientAddress;
};

using TSecretDigest = std::array<unsigned char, 32>;

using TRemoteAction = std::function<TRemoteReply(const TRemoteParams &AParams)>;
// The same action's answer when it can be given without waiting (no call to the main thread, no lock held
// for long): the server's loop thread then answers at once. Nothing when it would have to wait; the action
// itself then runs where waiting is allowed.
using TRemoteActionAtOnce = std::function<std::optional<TRemoteReply>(const TRemoteParams &AParams)>;

// The action table, shared by every server. An empty function removes the name.
void RegisterRemoteAction(const QString &AName, TRemoteAction AAction, TRemoteActionAtOnce AAtOnce = {});
TRemoteAction FindRemoteAction(const QString &AName);

// Replaces a reserved name (any case) by "reserved:nop", which names no action.
void FilterReservedActions(QString &AAction);

class TRemoteDispatcher
{
public:
    TRemoteDispatcher();
    void SetPassword(const QString &APassword);
    bool PasswordEmpty() const;

    TRemoteReply Handle(const TRemoteRequest &ARequest);
    // Handle's answer when it needs no waiting: the right password and an action that answers at once, or a
    // request that ends before the action. Nothing for a wrong password, a command, a POST or an action that
    // waits; Handle then answers on a thread that may wait. Counts no failure.
    std::optional<TRemoteReply> HandleAtOnce(const TRemoteRequest &ARequest);
    // The password check of the GET path (same delay and back-off) for a password that came another way.
    bool CheckUploadPassword(const QString &AClient, const QString &APass) { return CheckPassword(AClient, APass); }

    // The command path: the executor's result (code 0 when the line did not run, and its error text). Unset,
    // the line parsed on arrival goes to IntExecCmd; set, it replaces that path and gets the line as sent.
    std::function<TScheduleCmdRes(const QString &ACmd)> ExecCmd;
    // Writes "Command (API): <cmd>" to the event log.
    std::function<void(const QString &AText)> WriteReport;
    // A POST body that is not a form (an advertisement package); none installed: status 500.
    std::function<TRemoteReply(const TRemoteRequest &ARequest)> OnUpload;

    // Wrong passwords: every refusal waits WrongPasswordDelay; from FailuresBeforeBackOff failures of one
    // address on, that address is held for a time that doubles per failure up to MaxBackOff, and a wrong
    // password from it waits out the hold (at most MaxHeldWait) before its answer. The right password is
    // accepted at once, held or not, and clears the address. Only the refused connection waits. An empty
    // password accepts nothing.
    std::chrono::milliseconds WrongPasswordDelay{200};
    int FailuresBeforeBackOff = 5;
    std::chrono::milliseconds FirstBackOff{1000};
    std::chrono::milliseconds MaxBackOff{60000};
    std::chrono::milliseconds MaxHeldWait{2000};

private:
    bool CheckPassword(const QString &AClient, const QString &APass);
    bool PasswordRight(const QString &AClient, const QString &APass);
    TRemoteReply Dispatch(const TRemoteParams &AParams);

    struct TFailures
    {
        int Count = 0;
        std::chrono::steady_clock::time_point Until{};
    };
    mutable std::mutex FLock;
    QString FPassword;
    TSecretDigest FPasswordDigest{}; // made once: every request compares against it
    QHash<QString, TFailures> FFailures;
};

// False for a "load" command naming a playlist outside the allowed folders (answered E102).
bool CommandPathAllowed(const TCommand &ACmd);

// The default command path: refuses the commands the interface never runs; the others go to the main
// player's executor on the main thread, where the origin rule refuses what the remote interface may not run.
TScheduleCmdRes IntExecCmd(const TCommand &ACmd);

} // namespace orvanta::remote
