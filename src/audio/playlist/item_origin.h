#pragma once

// Items the remote interface put into a playlist keep that origin: their command lines run under the remote
// interface's rule (AllowRemoteSystemCommands), not the playlist's, and so do those of the playlists and
// folders they expand into.

#include "core/items/basetype.h"

#include <QString>

class TPlaylistItem;

namespace orvanta {

// While one that is active lives, every item a playlist adds or expands into is the remote interface's.
class TRemoteItemsScope
{
public:
    explicit TRemoteItemsScope(bool AActive = true);
    ~TRemoteItemsScope();
    TRemoteItemsScope(const TRemoteItemsScope &) = delete;
    TRemoteItemsScope &operator=(const TRemoteItemsScope &) = delete;

private:
    bool FActive;
};

bool IsRemoteItem(const TPlaylistItem *AItem);

// The executor of remote items' command lines, installed by the player core; without one they do not run.
void SetRemoteItemExecutor(TExecCmdHandler AExec);
TScheduleCmdRes ExecRemoteItemCmd(const QString &ACmd, int AIdx);

} // namespace orvanta
