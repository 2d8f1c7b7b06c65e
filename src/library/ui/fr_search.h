#pragma once

// The search page: one source (a library, all libraries or the playable files of a folder), the text typed
// into one chosen field and a set of user tags; the matching tracks in a list ordered by a list column and
// capped at SearchMaxResults rows. From the list the operator adds tracks to the active playlist, drags
// them, pre-listens to them and opens them in the track-editing tool. Main thread only, apart from the
// folder loader, which reports back by a sent message.

#include "core/items/basetype.h"
#include "core/util/mz_notice.h"
#include "library/db/library_query.h"

#include <QFileSystemWatcher>
#include <QList>
#include <QTimer>
#include <QWidget>

#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class TSearchLoadFolderThrd;
class TSearchResultModel;
class TTagsList;
class TSearchResultList;

namespace orvanta {
class TWndServer;
struct TWndRecord;
} // namespace orvanta

class TSearchFr : public QWidget, public IPrelistenTrackEnum
{
    Q_OBJECT
public:
    explicit TSearchFr(QWidget *AOwner = nullptr);
    ~TSearchFr() override;

    // Builds the source menu, translates unless ANoTr, sets the colours, chooses the Title field when none is
    // chosen, sorts ascending, points the tag filter at the tag list file. Never searches itself.
    void Init(bool ANoTr);
    void UpdateColors();
    // Every live page's list rows get AHeight.
    static void SetItemHeight(int AHeight);
    static const QList<TSearchFr *> &SearchFrameList();

    int FieldIdx() const { return FCurField; }
    void SetFieldIdx(int AValue);
    int SearchSortDir() const { return FSearchSortDir; }
    void SetSearchSortDir(int AValue);
    int LibraryId() const { return FCurLibrary.Id; }
    void SetLibraryId(int AValue);
    QString Folder() const { return FFolder; }
    void SetFolder(const QString &AFolder);

    // What the last search asked; empty when no search was possible.
    QString SearchQuery() const { return FSearchQuery; }
    int TotalTracks() const { return FTotalTracks; }
    QString TempTableName() const { return FTempTableName; }
    // The files of the selected rows in row order (what a drop target takes from the list, FLV).
    QStringList SelectedFileNames() const;

    void RunSearch();
    void SelectLibrary(int AId, bool ANoSearch);
    void SelectAllLibraries();
    // Clicks the field menu's item AIndex.
    void ChooseField(int AIndex);
    // A click on the header of column ACol.
    void HeaderClick(int ACol);

    // Adds the selected rows to the active playlist: AMode 0 after its selection, 1 at its end.
    void AddSelectedToPlaylist(int AMode, bool AFirstOnly);
    void PrelistenSelected();
    void CueBenchSelected();
    void ListDoubleClick();
    // The track-editing tool's stepping: from the first selected row to the previous (-1) or next (1) plain
    // file, which becomes the only selected row; its file, or "" when there is none.
    QString NeighbourTrack(int ADirection);
    // The socket where this page takes the tool's requests (given to the tool as its window).
    QString ToolSocketPath() const;

    // IPrelistenTrackEnum
    QString PrelistenGetNextTrack(int ACurIndex) override;
    int PrelistenGetInitialIndex() override;

    QLineEdit *edFindText;
    QToolButton *btStop;
    QPushButton *btField;
    QPushButton *btSource;
    QLabel *lbSearchTags;
    TTagsList *TagsList1;
    TSearchResultList *FLV;
    QLabel *lbStatus;
    QMenu *pmField;
    QMenu *pmSource;
    QMenu *pmList;
    QMenu *pmColumns;
    QAction *Addselectedtrack1;
    QAction *Addselectedtracktotheendofplaylist1;
    QAction *CueBench1;
    QAction *Prelisten1;
    QTimer tmrSearch;
    QTimer tmrFolderLoad;
    TSearchResultModel *Model() const { return FModel; }

Q_SIGNALS:
    // The track-editing tool ended with exit code 1 for a file of this page.
    void CueBenchDone();
    // A search ran: field, sort direction, source and folder are as the page shows them.
    void Searched();

protected:
    bool event(QEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void BuildControls();
    void ApplyListStyle();
    void BuildSourceMenu();
    void TranslateFrame();
    void RestartSearchTimer();
    void RunSearchIfReady();
    void BuildSearchQuery();
    void UpdateSourceCaption();
    void UpdateFieldCaption();
    void ChooseFolder();
    void StartFolderLoad();
    void StopFolderLoad(bool AResetTempTable);
    void FolderLoaded(TSearchLoadFolderThrd *ALoader);
    void FillFolderTempTable();
    void FolderChanged();
    void SelectRow(int ARow);
    bool HasFocusInFrame() const;
    qint64 ToolRequest(const orvanta::TWndRecord &ARecord);

    orvanta::TNoticeHandlers FNotices;

    int FCurField = -1;
    TLibraryListItem FCurLibrary{-1, QString()};
    QString FFolder;
    QList<TLibraryListItem> FLibraryList;
    int FSearchSortDir = 1;
    int FSortColumn = -1; // the header's sort column; -1 none
    int FItemHeight = 0;  // the rows' height set for every page; 0 = the list's own
    QString FTempTableName;
    int FTempConnectId = -1;
    std::unique_ptr<TSearchLoadFolderThrd> FFolderLoad;
    std::unique_ptr<QList<TLibraryTrack>> FFolderItems;
    TLibraryBuildQueryParams FQueryBuildParams;
    QString FSearchQuery;
    int FTotalTracks = 0;
    bool FInitialized = false;
    TSearchResultModel *FModel;
    QFileSystemWatcher FWatch;
    std::unique_ptr<orvanta::TWndServer> FToolServer;
};

// The shared texts: "Select field", "(All)", "(none)", "Folder...", "Reading folder...", "tracks" and the
// remark that the tag cache was cleared.
inline constexpr int kSearchFrameStringCount = 7;
QString &SearchFrameString(int AIndex);
