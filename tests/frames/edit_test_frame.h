#pragma once

// A playlist frame without a window for the editing tests: a real multiple selection (in the order it was
// made) and a focused row over its own playlist.

#include "audio/playlist/playlist.h"
#include "services/frames/playlist_frame.h"

#include <QStringList>

// ANames appended to AList, each an item of its own.
inline void fillPlaylist(TPlaylist &AList, const QStringList &ANames)
{
    for (const QString &n : ANames)
        AList.AddTrack(n, TPlaylistAddParams());
}

// The items' file names in list order.
inline QStringList playlistNames(const TPlaylist &AList)
{
    QStringList out;
    for (int i = 0; i < AList.Count(); ++i)
        out << AList.GetPlaylistItem(i)->FN;
    return out;
}

struct TEditTestFrame : IPlaylistFrame
{
    TPlaylist List;
    QVector<int> Selected;
    int Focused = -1;
    int Repaints = 0;

    TPlaylist *Playlist() const override { return const_cast<TPlaylist *>(&List); }
    int FocusedRow() const override { return Focused; }
    QVector<int> SelectedRows() const override { return Selected; }
    void SelectOnly(int ARow) override
    {
        Selected = ARow >= 0 ? QVector<int>{ARow} : QVector<int>{};
        Focused = ARow;
    }
    void AddToSelection(int ARow) override
    {
        if (!Selected.contains(ARow))
            Selected << ARow;
        Focused = ARow;
    }
    void ScrollIntoView(int) override {}
    void SetCurrentTrack() override {}
    void RunMenuCommand(const QString &) override {}
    void RepaintTree() override { ++Repaints; }
    bool SavePlaylist(const QString &) override { return false; }
    int LoadFromPlaylist(const QString &, bool) override { return -1; }

    void Fill(const QStringList &ANames) { fillPlaylist(List, ANames); }
    QStringList Names() const { return playlistNames(List); }
};
