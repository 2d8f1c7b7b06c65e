#pragma once

// One playlist page standing in for the main window's page set where a test needs only a played playlist
// and its frame (its playlist is the profile's "<profile>_0.m3u" when installed). Main thread only.

#include "mainwindow/pages/page_frame.h"
#include "services/mainwindow/playlist_pages.h"

class TSinglePlaylistPage : public IPlaylistPages, public TPlaylistPageFrame
{
public:
    TSinglePlaylistPage() = default;
    ~TSinglePlaylistPage() override;

    // Loads the profile's copy into the page and registers it with the main player's controller as the
    // played playlist. Does nothing without a controller.
    void Install(const QString &AProfileFileName);
    // Hands the page back before the controller or the main player go.
    void Uninstall();

    // IPlaylistPages
    int PageCount() const override { return 1; }
    int ActivePage() const override { return 0; }
    void SetActivePage(int) override {}
    IPlaylistFrame *PageFrame(int AIndex) const override;

private:
    bool FInstalled = false;
};
