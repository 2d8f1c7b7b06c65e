/*
 * Decides from a command's origin and the player settings whether the command may run, and words
 * the refusal when it may not. ParseCommand builds the command once. CommandAllowed passes any
 * command that is not a system command and sends system commands to SystemCommandsAllowedFrom.
 * That function lets operator and event lines through and otherwise reads one of two PlayerIni
 * flags.
 */
#include "player/core/command_executor.h"

#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"

bool IsOperatorOrigin(TCommandOrigin AOrigin)
{
    return AOrigin == coOperator || AOrigin == coEvent;
}

namespace {

// Playlist, overlay and cart lines answer to AllowPlaylistSystemCommands; every other non-operator
// origin answers to AllowRemoteSystemCommands.
bool playlistLike(TCommandOrigin AOrigin)
{
    return AOrigin == coPlaylist || AOrigin == coOverlay || AOrigin == coCart;
}

} // namespace

bool SystemCommandsAllowedFrom(TCommandOrigin AOrigin)
{
    if (IsOperatorOrigin(AOrigin))
        return true;
    // With no settings loaded, only operator origins may run system commands.
    if (!PlayerIni)
        return false;
    return playlistLike(AOrigin) ? PlayerIni->AllowPlaylistSystemCommands : PlayerIni->AllowRemoteSystemCommands;
}

TCommand ParseCommand(const QString &ALine, TCommandOrigin AOrigin, int AEventIdx)
{
    TCommand c;
    static_cast<TCommandLine &>(c) = ParseCommandLine(ALine);
    c.Origin = AOrigin;
    c.EventIdx = AEventIdx;
    return c;
}

bool CommandAllowed(const TCommand &ACmd)
{
    return !ACmd.System || SystemCommandsAllowedFrom(ACmd.Origin);
}

bool CommandAllowedFrom(const QString &ACmd, TCommandOrigin AOrigin)
{
    return CommandAllowed(ParseCommand(ACmd, AOrigin));
}

QString CommandOriginName(TCommandOrigin AOrigin)
{
    switch (AOrigin) {
    case coOperator:
        return QStringLiteral("the operator");
    case coPlaylist:
        return QStringLiteral("a playlist item");
    case coOverlay:
        return QStringLiteral("an overlay playlist item");
    case coCart:
        return QStringLiteral("a cart item");
    case coEvent:
        return QStringLiteral("a scheduled event");
    case coRemote:
        return QStringLiteral("the remote interface");
    case coMessage:
        return QStringLiteral("another program");
    }
    // Reached only for a value outside the enum, since each enumerator returns above.
    return QStringLiteral("an unknown origin");
}

QString CommandRefusal(const TCommand &ACmd)
{
    return CommandRefusal(ACmd.Text, ACmd.Origin);
}

QString CommandRefusal(const QString &ACmd, TCommandOrigin AOrigin)
{
    // Picks the setting name with the same split as SystemCommandsAllowedFrom, so the text names
    // the flag that was checked.
    return QStringLiteral("Command refused: \"%1\". Commands that start programs, write to devices or files, delete "
                          "files or power off run from %2 only when the setting %3 is on.")
        .arg(ACmd, CommandOriginName(AOrigin),
             playlistLike(AOrigin) ? QStringLiteral("AllowPlaylistSystemCommands")
                                   : QStringLiteral("AllowRemoteSystemCommands"));
}
