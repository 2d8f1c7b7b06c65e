#pragma once

// The playlist view's segue-editor commands: "Blend Desk" (two tracks) and "Blend Desk 3" start the separate
// editor on the selected row and its successors, and the view takes the editor's record back on a socket of
// its own (in the user's 0700 runtime folder, the peer's user checked). A record is applied to every run of
// its files in the list and, when one of them is on air, to the playing track. Main thread only.

#include "platform/wndmsg/wnd_record.h"

#include <QObject>

#include <memory>

class QAction;
class QMenu;
class TPlaylistFr;

namespace orvanta {
class TWndServer;
}

class TPlaylistSegue : public QObject
{
    Q_OBJECT
public:
    // Adds the two commands to AMenu.
    TPlaylistSegue(TPlaylistFr &AView, QMenu &AMenu);
    ~TPlaylistSegue() override;

    // When the menu opens: whether the rows allow each command; both stay greyed, with a hint, while the
    // editor is not installed in the program folder.
    void UpdateActions(bool ASegue, bool ASegue3);
    static bool EditorInstalled();

    // The view's socket, opened on first use; null when it cannot be opened.
    orvanta::TWndServer *Server();

    QAction *Segueeditor1;
    QAction *SegueEditor31;

private:
    void Start(bool AThree);
    qint64 Receive(const orvanta::TWndRecord &ARecord);

    TPlaylistFr &FView;
    std::unique_ptr<orvanta::TWndServer> FServer;
};
