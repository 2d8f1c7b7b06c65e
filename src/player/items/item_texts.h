#pragma once

// The item texts that the special-item dialogs build from their fields, the fields they fill from an
// existing item, and EditSpecialItem, which recognises an item and opens the dialog that edits it. The
// dialogs themselves are window-side (player/ui/items); they reach this unit through ISpecialItemDialogs.

#include <QString>
#include <QStringList>

#include <functional>

// Stream: URL, "Podcast" box and duration fields.
struct TUrlFields
{
    QString Url;
    bool Podcast = false;
    int Hours = 0, Minutes = 0, Seconds = 0;
};
TUrlFields UrlFieldsOf(const QString &AItem);
QString BuildUrlItem(const TUrlFields &F);
// The URL combo's list: each History line without its duration suffix, distinct (case ignored), in order.
QStringList UrlHistoryList(const QString &AHistory);
// The minutes field after the URL text changed: whole minutes of a duration written after the URL.
int UrlTextMinutes(const QString &AText);

// Line input 0..2 and its duration.
struct TLineInFields
{
    int Input = 0;
    int Minutes = 0, Seconds = 0;
};
TLineInFields LineInFieldsOf(const QString &AItem);
QString BuildLineInItem(const TLineInFields &F);

// Speech: speed -9..9 and text (line breaks become blanks).
QString BuildTtsItem(int ASpeed, const QString &AText);
// The speed of an item, 0 when it is outside -9..9.
int TtsSpeedOf(const QString &AItem);
QString BuildSayTimeItem(const QString &AFolder);
QString BuildDtmfItem(const QString &ASequence);
QString BuildPauseItem(int ASeconds);
// The pause dialog's seconds for an item: its duration in whole seconds, kept within 1..30000.
int PauseSecondsOf(const QString &AItem);
// The comment editor's text: the item's name without folder and last extension.
QString CommentTextOf(const QString &AItem);
QString BuildCommentItem(const QString &AText);

// Track lists.
enum TTrackListMode { tlmRandom, tlmInOrder, tlmSeries };
struct TTrackListFields
{
    QString Source;
    TTrackListMode Mode = tlmRandom;
    bool Recurse = false;
    bool IgnoreRepeat = false;
};
TTrackListFields TrackListFieldsOf(const QString &AItem);
// Ordered modes force "Ignore repeat protection rules".
void ApplyTrackListRules(TTrackListFields &F);
int BuildTrackListFlags(const TTrackListFields &F);
QString BuildTrackListItem(const TTrackListFields &F);
QString SeriesAdvanceCommand(const TTrackListFields &F);
// Where the track-list dialog's "Create event..." hands its command outside the scheduler's wizard (the
// program's new-event text); none installed: the button does nothing.
void SetTrackListEventHandler(std::function<void(const QString &ACommand)> AHandler);
const std::function<void(const QString &ACommand)> &TrackListEventHandler();

// Teasers: the dialog's controls.
struct TTeaserFields
{
    QString Start, Transition, End;
    bool ComingUpNext = true;
    int TracksAhead = 10;
    QString TrackFolder;
    bool Subfolders = false;
    int TrackCount = 4;
    bool Shuffle = true;
    bool AutoHook = true;
    int AutoHookSec = 5;
    bool ShuffleTransition = true;
};
QString GetTeaserString(const TTeaserFields &F);
// Fills F from an item text; an empty text ticks both shuffle boxes only; a text that does not parse
// changes nothing (false).
bool SetTeaserString(const QString &S, TTeaserFields &F);

// The dialogs, as the window side shows them. Each returns true for OK and then fills its outputs.
class ISpecialItemDialogs
{
public:
    virtual ~ISpecialItemDialogs() = default;
    virtual bool AddUrl(QString &Name, QString &Title, const QString &History, bool HideTitle, const QString &Item,
                        const QString &ItemTitle) = 0;
    virtual bool AddLineIn(QString &Name, QString &Title, bool HideTitle, const QString &Item,
                           const QString &ItemTitle) = 0;
    virtual bool AddTts(QString &Name, const QString &Item) = 0;
    virtual bool DtmfGen(QString &Name, const QString &Item) = 0;
    virtual bool AddPause(QString &Name, QString &Title, const QString &Item, const QString &ItemTitle) = 0;
    virtual bool AddTrackList(QString &Name, const QString &Item) = 0;
    virtual bool Teaser(QString &Name, QString &Title, const QString &Item, const QString &ItemTitle) = 0;
    // The one-line input: Value in, edited value out.
    virtual bool InputQuery(const QString &Caption, const QString &Prompt, QString &Value) = 0;
};

// 0 not a special item, 1 a special item (not edited, or CheckOnly), 2 edited. The stream history of the
// profile is updated after an edited stream.
int EditSpecialItem(ISpecialItemDialogs &Dialogs, const QString &Item, const QString &ItemTitle, QString &NewName,
                    QString &NewTitle, bool HideTitle, bool CheckOnly);
