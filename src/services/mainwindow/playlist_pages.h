#pragma once

// The main window's page control of playlist tabs as the player core sees it. Page i shows the profile's
// tab i. Main thread only.

class IPlaylistFrame;

class IPlaylistPages
{
public:
    virtual ~IPlaylistPages();
    virtual int PageCount() const = 0;
    // -1 when no page is active.
    virtual int ActivePage() const = 0;
    virtual void SetActivePage(int AIndex) = 0;
    // The page's first component when it is a playlist frame; nullptr for an empty page or another kind.
    virtual IPlaylistFrame *PageFrame(int AIndex) const = 0;
};
