#pragma once

// The settings dialog's binding table: which control edits which property of which settings object, how
// the stored value is shown and stored back, its range, and which check box enables it. Loading and OK
// run over the table; a page is its rows (later pages add theirs). OK writes a row only when the operator
// changed its control.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QObject;

enum class TBindTarget { Player, System, Profile, OutputSlot };

enum class TBindKind {
    Check,       // bool
    Int,         // whole number as stored
    Bar,         // whole number as stored, on a track bar
    Index,       // item index of a choice list; Items holds the designed items
    MsAsSeconds, // stored ms, shown as seconds; stored rounded to whole ms
    WholeSeconds,// stored ms, shown as whole seconds (div 1000)
    DbLinear,    // stored linear amplitude, shown in dB
    Text,        // text as stored
    NotUsedSlot, // check box: the output slot's device type is "not used" (mixed into the main card)
    DelayAfter,  // check box: stores the ms value of the row named by Source when checked, else 0
    Real,        // number with one decimal, as stored
    Radio,       // radio buttons, one per item; a stored value outside them checks none (shown as -1)
    OneOrZero,   // check box for a number that is 1 when checked; loading mends any other number to 0
    Choice,      // item text as stored; a stored text outside the items is shown as an entry of its own
    KnownChoice, // item text (the stored value followed by Unit); a stored value outside the items shows the first
    Lines,       // text as stored, one entry per line, in a memo
    DataPath,    // a path; one stored relative to the data folder ("\\Name\\") is shown as the real path
    StorageChoice, // item index of the track-information storage: item i stores i + 1, "not set" shows item 0
};

struct TBinding
{
    QString Control;   // the control's objectName
    int Page;          // category page (0 General, 2 Playback...)
    int InnerPage;     // inner page of the category
    TBindTarget Target;
    QString Property;  // property name; for NotUsedSlot the slot number
    TBindKind Kind;
    QString Caption;   // designed caption of the control or its label
    double Min = 0;
    double Max = 0;
    QString Unit;      // text after the control
    QStringList Items; // designed items of a choice list
    QString EnabledBy; // check box that enables the control
    QString Source;    // DelayAfter: the row whose value is stored
};

// Every row, page by page in the order OK writes them.
const QList<TBinding> &SettingsBindings();
const TBinding *FindBinding(const QString &AControl);

// The settings objects the rows point at; any may be missing (its rows are then skipped).
struct TSettingsTargets
{
    QObject *Player = nullptr;
    QObject *System = nullptr;
    QObject *Profile = nullptr;
};

using TControlValues = QHash<QString, QVariant>;

// The value a control shows for the stored one: bool for check boxes, int, double or QString. Loading may
// mend a stored value on the way (a zero threshold becomes 0.0001 in the settings object).
QVariant LoadBinding(const TBinding &ARow, const TSettingsTargets &ATargets);
// Stores a control value; AValues gives the other controls' values (for DelayAfter).
void WriteBinding(const TBinding &ARow, const QVariant &AValue, const TControlValues &AValues,
                  const TSettingsTargets &ATargets);

// One showing of the dialog: the loaded values, and OK's writes of the rows whose value changed.
class TBindingSession
{
public:
    explicit TBindingSession(TSettingsTargets ATargets);
    // The loaded value of every row whose object exists.
    TControlValues Load();
    // Writes, in table order, each row whose value differs from the loaded one (and a DelayAfter row whose
    // source changed); returns the rows written.
    QStringList Write(const TControlValues &AValues) const;
    // What the controls show after loading (a control may round what it was given); OK compares with it.
    void SetShown(const TControlValues &AShown) { FLoaded = AShown; }
    const TControlValues &Loaded() const { return FLoaded; }

private:
    TSettingsTargets FTargets;
    TControlValues FLoaded;
};
