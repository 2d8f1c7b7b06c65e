/*
 * Declares the eleven kinds of work-zone tab and the state one tab keeps, each field a Qt MEMBER
 * property with its default in the initializer. A tab's kind is a plain int in TabType that
 * indexes the prefix table of ZoneTabCaptionPrefix, so the enum order and that table must stay
 * aligned. Each tab creates and owns its own Cols column set. TPlaylistTabs holds the tabs and is
 * built on TPlaylistTab's meta-object.
 */
#pragma once

#include "core/settings/com_colors.h"
#include "core/settings/com_lists.h"

#include <QStringList>

// The kinds of work-zone tab (TPlaylistTab::TabType).
enum TZoneTabType {
    // ttPlaylist is 0, the default of TabType, so a tab given no kind is a playlist tab.
    ttPlaylist,
    ttWebBrowser,
    ttCartWall,
    ttSearch,
    ttScheduler,
    ttFileExplorer,
    ttAuxPlayer,
    ttNotepad,
    ttStatistics,
    ttSongRequests,
    // Last kind: a kind added after it also needs a prefix appended to ZoneTabCaptionPrefix's
    // table, or its captions get an empty prefix.
    ttPlaybackQueue
};

// The caption prefix a new tab of the kind gets, followed by the number of tabs; empty for an unknown kind.
QString ZoneTabCaptionPrefix(int tabType);

// One tab of a work zone of the main window.
class TPlaylistTab : public TCollectionItem
{
    Q_OBJECT
    Q_CLASSINFO("IdentKeys", "Color:TColor,FontColor:TColor")
    Q_CLASSINFO("DefaultedKeys",
                "SearchIdx,SearchSortDir,NonPlayable,AuxOutput,AuxRepeat,AuxBreak,AuxVolume,AuxAttMainPlaylist,AuxAttMainPlaylistLevel,QueueMode,StatPeriodIndex,ScheduleSortColumn,ScheduleSortDirection,ScheduleShowGroups,ScheduleShowFilters,ScheduleFilterEnabledEvents,Color,FontColor")
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(int TabType MEMBER TabType)
    Q_PROPERTY(QString FileName MEMBER FileName)
    Q_PROPERTY(int SearchIdx MEMBER SearchIdx)
    Q_PROPERTY(int SearchSortDir MEMBER SearchSortDir)
    Q_PROPERTY(int LibraryId MEMBER LibraryId)
    Q_PROPERTY(TMyColumns * Cols MEMBER Cols CONSTANT)
    Q_PROPERTY(bool NonPlayable MEMBER NonPlayable)
    Q_PROPERTY(QString PlaylistContents MEMBER PlaylistContents)
    Q_PROPERTY(QString NotepadContents MEMBER NotepadContents)
    Q_PROPERTY(int AuxOutput MEMBER AuxOutput)
    Q_PROPERTY(bool AuxRepeat MEMBER AuxRepeat)
    Q_PROPERTY(bool AuxBreak MEMBER AuxBreak)
    Q_PROPERTY(int AuxVolume MEMBER AuxVolume)
    Q_PROPERTY(bool AuxAttMainPlaylist MEMBER AuxAttMainPlaylist)
    Q_PROPERTY(int AuxAttMainPlaylistLevel MEMBER AuxAttMainPlaylistLevel)
    Q_PROPERTY(QString Folder MEMBER Folder)
    Q_PROPERTY(bool QueueMode MEMBER QueueMode)
    Q_PROPERTY(int StatPeriodIndex MEMBER StatPeriodIndex)
    Q_PROPERTY(int ScheduleSortColumn MEMBER ScheduleSortColumn)
    Q_PROPERTY(int ScheduleSortDirection MEMBER ScheduleSortDirection)
    Q_PROPERTY(bool ScheduleShowGroups MEMBER ScheduleShowGroups)
    Q_PROPERTY(bool ScheduleShowFilters MEMBER ScheduleShowFilters)
    Q_PROPERTY(bool ScheduleFilterEnabledEvents MEMBER ScheduleFilterEnabledEvents)
    Q_PROPERTY(QString ScheduleFilterDays MEMBER ScheduleFilterDays)
    Q_PROPERTY(QStringList ScheduleMinGroups MEMBER ScheduleMinGroups)
    Q_PROPERTY(TColor Color MEMBER Color)
    Q_PROPERTY(TColor FontColor MEMBER FontColor)
public:
    // Invokable, with a defaulted collection, so the collection built from this class's
    // meta-object can construct tabs through the meta-object system.
    Q_INVOKABLE explicit TPlaylistTab(TCollection *Collection = nullptr);

    // Copies the caption, file name and kind only.
    void AssignTo(TPlaylistTab &dest) const;

    QString Caption;
    // Holds a TZoneTabType value as an int.
    int TabType = 0;
    QString FileName;
    int SearchIdx = 0;
    int SearchSortDir = 1;
    int LibraryId = 0;
    // Created with this tab as its Qt parent, so it is destroyed with the tab; the pointer is
    // const and the property CONSTANT, so a load edits the columns in place.
    TMyColumns *const Cols = new TMyColumns(this);
    bool NonPlayable = false;
    QString PlaylistContents;
    QString NotepadContents;
    int AuxOutput = 1;
    bool AuxRepeat = false;
    bool AuxBreak = true;
    int AuxVolume = 1000;
    bool AuxAttMainPlaylist = false;
    int AuxAttMainPlaylistLevel = 0;
    QString Folder;
    bool QueueMode = false;
    int StatPeriodIndex = 0;
    int ScheduleSortColumn = -1;
    int ScheduleSortDirection = 0;
    bool ScheduleShowGroups = true;
    bool ScheduleShowFilters = false;
    bool ScheduleFilterEnabledEvents = false;
    QString ScheduleFilterDays;
    QStringList ScheduleMinGroups;
    // Both colours start as clNone and are the two keys IdentKeys names with type TColor.
    TColor Color = clNone;
    TColor FontColor = clNone;
};

// Collection of TPlaylistTab items; TProfile keeps four of these, each with its own index field.
class TPlaylistTabs : public TCollection
{
    Q_OBJECT
public:
    explicit TPlaylistTabs(QObject *parent = nullptr);
    ORVANTA_TYPED_COLLECTION(TPlaylistTab)
};
