#pragma once

// The main window's side of the zone-1 pages: the tab bar qvSmartTabs1, the page host pcPlaylist with one
// list per playlist page, the name, question and colour dialogs and the window's reactions. Main thread only.

#include "mainwindow/pages/playlist_page_set.h"

class TForm1;
class TPlaylistPageView;

class TPageSetHost : public IPageSetHost
{
public:
    explicit TPageSetHost(TForm1 &AForm);

    // The list of page AIndex, nullptr for a page of another kind.
    TPlaylistPageView *View(int AIndex) const;
    // Pages of the kinds the work zones build (the web page) copy their state into their tab records.
    void SaveKindStates() const;

    void AddPageView(const QString &ACaption, int ATabType, TPlaylistPageFrame *AFrame) override;
    void DeletePageView(int AIndex) override;
    void MovePageView(int AFrom, int ATo, bool ACaptionMoved) override;
    void SetPageCaption(int AIndex, const QString &ACaption) override;
    void ShowPageView(int AIndex) override;
    void SetActiveTab2(int AIndex) override;
    void RepaintTabs() override;
    bool InputQuery(const QString &ACaption, const QString &APrompt, QString &AValue) override;
    int MessageBox(const QString &AText, const QString &ACaption, int AFlags) override;
    bool PickColor(TColor &AColor, QStringList &ACustomColors) override;
    void PageShown(int AIndex, TPlaylistPageFrame *ADisplayedFrame) override;
    void RequestProfileAutoSave() override;
    void ClosePrelisten() override;
    void TracksChanged() override;
    void SyncColumns(TPlaylistPageFrame *ASource) override;

private:
    TForm1 &FForm;
};
