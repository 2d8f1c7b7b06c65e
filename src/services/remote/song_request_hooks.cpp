/*
 * Keeps the installed request source and check in function-local statics, built on first use. The
 * setters replace them, and the two free functions below ask them, answering with empty text or
 * false while none is installed.
 */
#include "services/remote/song_request_hooks.h"

namespace {
orvanta::TRequestedSongSource &requestedSongSource()
{
    static orvanta::TRequestedSongSource source;
    return source;
}
orvanta::TRequestedSongCheck &requestedSongCheck()
{
    static orvanta::TRequestedSongCheck check;
    return check;
}
} // namespace

namespace orvanta {

void SetRequestedSongSource(TRequestedSongSource ASource)
{
    requestedSongSource() = std::move(ASource);
}

void SetRequestedSongCheck(TRequestedSongCheck ACheck)
{
    requestedSongCheck() = std::move(ACheck);
}

} // namespace orvanta

QString TakeNextRequestedSong(qint64 ADelayMs)
{
    const auto &source = requestedSongSource();
    // With no source installed this returns an empty QString, which callers read as no pending
    // request.
    return source ? source(ADelayMs) : QString();
}

bool CanRunRequestedSongCommand(const QString &ACmd)
{
    static const QLatin1String command("playrequestedsong");
    const QString cmd = ACmd.trimmed();
    // Any command other than playrequestedsong passes unchecked.
    if (!cmd.startsWith(command, Qt::CaseInsensitive))
        return true;
    bool ok = false;
    // The number after the command word is taken as minutes: "PlayRequestedSong 5" gives 5, so the
    // check is asked with 300000 ms. A missing or unreadable number counts as 0 ms.
    const qint64 minutes = cmd.mid(command.size()).trimmed().toLongLong(&ok);
    const auto &check = requestedSongCheck();
    // Without an installed check the command is refused.
    return check && check((ok ? minutes : 0) * 60000);
}
