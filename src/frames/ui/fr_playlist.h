#pragma once

// The playlist view: one playlist's items as a 32-column list with sorting by header click, a search pane,
// expected start times and the row look of the profile. It mirrors a playlist frame (the selection lives
// there; the view pushes the user's changes back) and hands editing to the frame's editor. Every view is
// entered in one registry in creation order. Main thread only.

#include "core/items/basetype.h"
#include "services/frames/playlist_editor.h"

#include <QWidget>

#include <functional>
#include <memory>

class IPlaylistFrame;
class QAction;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QTimer;
class QToolButton;
class TMyColumns;
class TPlayback;
class TPlaylist;
class TPlaylistItemModel;
class TPlaylistItemTools;
class TPlaylistRowDelegate;
class TPlaylistSegue;
class TPlaylistTree;

namespace orvanta::playlistview {
class TPlaylistSearch;
}

class TPlaylistFr : public QWidget, public IPrelistenTrackEnum
{
    Q_OBJECT
public:
    using TFrEvent = std::function<void(TPlaylistFr *ASender)>;

    // AFrame outlives the view.
    TPlaylistFr(QWidget *AParent, IPlaylistFrame &AFrame);
    ~TPlaylistFr() override;

    // Captions, font, the player to bind (null: the playlist keeps its own), the playlist's events, the
    // row height, the search pane when it stays visible.
    void Init(TPlayback *APlayback);

    IPlaylistFrame &Frame() const { return FFrame; }
    TPlaylist *Playlist() const;
    IPlaylistEditor *Editor() const { return FEditor.get(); }
    TPlaylistItemModel *Model() const { return FModel; }
    TPlaylistRowDelegate *Delegate() const { return FDelegate; }
    const orvanta::playlistview::TPlaylistSearch &Search() const { return *FSearch; }

    // Registry.
    static const QList<TPlaylistFr *> &Frames();
    // Throws std::runtime_error "Playlist frame not found (%p)." for a playlist without a view.
    static TPlaylistFr *GetFrame(const TPlaylist *APlaylist);
    static bool ActiveControlIsPlaylist();
    static TPlaylistFr *ActiveFrame();
    static void SetItemHeight(int AHeight);

    // Rows again from the playlist (all of them when the count changed or AForce), then the start times
    // and duplicate marks; the frame's selection is applied.
    void RefreshView(bool AForce);
    // The frame's selection and focus onto the rows.
    void PullSelection();
    void UpdateStartTimes();
    void UpdateDuplicateDisplay();
    void UpdateProfileSettings();
    void SelectAll();
    void SelectIndex(int AIndex, bool AFocus);
    void SetCurrentTrack();

    bool ShowDuplicates() const { return FShowDuplicates; }
    void SetShowDuplicates(bool AValue);
    bool ShowNonExistent() const { return FShowNonExistent; }
    void SetShowNonExistent(bool AValue);
    bool AllowLayoutModify() const { return FAllowLayoutModify; }
    void SetAllowLayoutModify(bool AValue);
    bool AllowDragTracks() const;
    void SetAllowDragTracks(bool AValue);
    bool PauseSelChange = false;
    bool IsAux = false;

    // Header click on AColumn (-1: beyond the last column): sorting when the profile allows it.
    void HeaderClick(int AColumn, bool ALeftButton);
    int SortColumn() const { return FSortColumn; }
    int SortDirection() const { return FSortDirection; }

    // Continuous start times on or off; the "Calculate start time..." command.
    void SetContinuousStartTime(bool AOn);
    bool ContinuousStartTime() const;
    void CalculateStartTime();
    // The start-time dialog's result: continuous, or ATime fixed on the first selected row.
    void ApplyStartTime(TDateTime ATime, bool AContinuous);

    // The pre-listen window on the first selected item, walking this list.
    void Prelisten();

    // IPrelistenTrackEnum
    QString PrelistenGetNextTrack(int ACurIndex) override;
    int PrelistenGetInitialIndex() override;

    void SaveColumns(TMyColumns &AColumns) const;
    bool LoadColumns(const TMyColumns &AColumns);

    // Runs the search: 0 text changed, 1 previous, 2 next.
    void DoSearch(int AMode);
    void HideSearchPane();

    TPlaylistTree *FLV;
    QWidget *pnSearch;
    QLineEdit *edSearch;
    QToolButton *btSearchDown;
    QToolButton *btSearchUp;
    QLabel *lbPlaylistSearch;
    QToolButton *btStopSearch;
    QMenu *PlaylistMenu;
    QAction *mPrelisten;
    QAction *Cut1;
    QAction *Copy1;
    QAction *Paste1;
    QAction *mDelete;
    QAction *DeleteAll1;
    QAction *Calculatestarttime1;
    QAction *CueBench1;
    QAction *Expandplaylist1;
    QAction *RemoveCustomCrossfade1;
    QMenu *miTools1;
    QAction *mConvert;
    QAction *Opencontainingfolder1;
    QAction *Addtoplaybackqueue1;
    QAction *Removefromplaybackqueue1;
    TPlaylistSegue *Segue;
    TPlaylistItemTools *ItemTools;
    QMenu *pmPlaylistHeader;
    QAction *Columns1;
    QTimer *tmrStartTime;
    QTimer *tmrSelChange;

    TFrEvent OnSelectionChange;
    TFrEvent OnPlaylistDoubleClick;
    TFrEvent OnColumnsChange;
    TFrEvent OnPlayColumnClick;
    // The user changed the selection: rows in selection order and the focused row (-1 none).
    std::function<void(const QVector<int> &ARows, int AFocused)> OnSelectionPush;
    // Just before the item menu shows.
    TFrEvent OnPrepareMenu;
    // Opens the track-editing tool on a file; "Cue Bench..." stays greyed without it.
    std::function<void(const QString &AFileName)> OnCueBench;

public Q_SLOTS:
    void ShowSearchPane();
    void ShowColumnEditor();

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void BuildSearchPane();
    void BuildMenus();
    void BuildItemCommands();
    // The item commands' availability, when the menu opens.
    void UpdateItemMenu();
    void TranslateView();
    void SelectionNotice();
    void PushSelection();
    void RunEditor(IPlaylistEditor::TCommand ACommand);
    // The item-menu command whose shortcut AKey is, also inside submenus; null for none.
    QAction *ItemShortcut(const QKeyEvent &AKey) const;
    void ColumnClicked(int AColumn);
    void UpdateMainColumn();
    void ContinuousTick();
    void BindPlaylistEvents();
    void ApplyItemHeight(int AHeight);

    IPlaylistFrame &FFrame;
    std::unique_ptr<IPlaylistEditor> FEditor;
    std::unique_ptr<orvanta::playlistview::TPlaylistSearch> FSearch;
    TPlaylistItemModel *FModel;
    TPlaylistRowDelegate *FDelegate;
    bool FShowDuplicates = false;
    bool FShowNonExistent = false;
    bool FAllowLayoutModify = true;
    bool FSystemSelection = true;
    bool FApplying = false;
    bool FPushing = false;
    int FSortColumn = -1;
    int FSortDirection = 1;
    int FLastClickedColumn = -1;
    int64_t FLastChanged = -1;
};
