/*
 * Builds the event editor dialog and keeps its controls in step with the model's working copy of
 * one event. build() creates every control and connects each one's change signal to changed().
 * changed() applies the new value to FModel and then calls showModel(), which redraws the whole
 * form from the model: values, enabled states and visibility. While showModel() runs, FShowing is
 * set and every child object's signals are blocked, so redrawing never writes back into the model.
 * SetEvent loads an event and redraws. The hours, actions, wizard, sweepers, file and colour
 * pickers are reached through std::function members set in the constructor.
 */
#include "scheduler/ui/frm_event.h"
#include "scheduler/ui/frm_fillers.h"

#include "controls/color_ref.h"
#include "core/schedule/schedule.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_stationtime.h"
#include "core/settings/com_settingsglobals.h"
#include "core/ui/com_translate.h"
#include "core/util/mz_utils_msgbox.h"
#include "player/items/item_texts.h"
#include "player/ui/items/special_item_dialogs.h"
#include "scheduler/events/event_text.h"
#include "scheduler/ui/form_parts.h"
#include "scheduler/ui/frm_eventactions.h"
#include "scheduler/ui/frm_hours.h"
#include "scheduler/ui/frm_schedulewiz.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace orvanta::scheduler {

namespace {

// Makes a check box with the given caption and passes it through named with AName; most check
// boxes in build() are made this way.
QCheckBox *box(const char *AName, const QString &AText)
{
    return named(new QCheckBox(AText), AName);
}

// Lays the widgets out left to right in the order given. The trailing stretch takes the spare
// width, so the widgets stay packed to the left edge.
QHBoxLayout *row(std::initializer_list<QWidget *> AWidgets)
{
    auto *l = new QHBoxLayout;
    for (QWidget *w : AWidgets)
        l->addWidget(w);
    l->addStretch();
    return l;
}

// Takes the whole-day part of T after dropping its sign. For example, 45000.75 and -45000.75 both
// become 45000 before conversion, so both show the same date.
QDate dateOf(TDateTime T)
{
    return DateTimeToQt(std::floor(std::fabs(T))).date();
}

// Takes the fraction of |T| as a share of a day, in milliseconds. For example, 0.75 gives 0.75 *
// 86400000 = 64800000 ms, which is 18:00:00.
QTime timeOf(TDateTime T)
{
    const double a = std::fabs(T);
    // The modulo handles a fraction that rounds up to a full day, such as 0.9999999999: that gives
    // 86400000, which wraps to 0 (midnight) instead of an out-of-range time.
    return QTime::fromMSecsSinceStartOfDay(int(std::llround((a - std::floor(a)) * 86400000.0)) % 86400000);
}

QString everyYearFormat()
{
    QString f = QLocale().dateFormat(QLocale::ShortFormat);
    // Case-insensitive, so "YYYY" or "YY" in the locale pattern is masked too.
    f.replace(QStringLiteral("yyyy"), QStringLiteral("****"), Qt::CaseInsensitive);
    f.replace(QStringLiteral("yy"), QStringLiteral("**"), Qt::CaseInsensitive);
    return f;
}

} // namespace

// Suggestions for the editable action combo.
const QStringList &EventActionEntries()
{
    // Built once, on the first call, as a function-local static. It is returned by reference, so
    // every caller shares the same list.
    static const QStringList entries = {
        QStringLiteral("play "), QStringLiteral("stop"), QStringLiteral("next"), QStringLiteral("prev"),
        QStringLiteral("pause"), QStringLiteral("generate "), QStringLiteral("setvol "), QStringLiteral("fadeout "),
        QStringLiteral("profile "), QStringLiteral("playfile "), QStringLiteral("load "), QStringLiteral("read_folder "),
        QStringLiteral("getrandomplaylist "), QStringLiteral("clearplaylist"), QStringLiteral("poweroff"),
        QStringLiteral("reboot"), QStringLiteral("set "), QStringLiteral("clr "), QStringLiteral("connect "),
        QStringLiteral("disconnect "), QStringLiteral("scheduler on"), QStringLiteral("scheduler off"),
        QStringLiteral("streamarchive on"), QStringLiteral("streamarchive off"), QStringLiteral("makelibrary "),
        QStringLiteral("adsupdate"), QStringLiteral("adsremote"), QStringLiteral("createbackup "),
        QStringLiteral("setencodersource "), QStringLiteral("silencedetector "), QStringLiteral("playrequestedsong "),
        QStringLiteral("download "), QStringLiteral("eqpreset "), QStringLiteral("relaystart "),
        QStringLiteral("relaystop"), QStringLiteral("weather "), QStringLiteral("stopoverlays"),
        QStringLiteral("enablegroup "), QStringLiteral("disablegroup "), QStringLiteral("resetplayedstate"),
        QStringLiteral("enableevent"), QStringLiteral("disableevent"), QStringLiteral("clearplaylist ")};
    return entries;
}

// The group names fill the group combo, which stays editable, so a new name can still be typed.
TEventFrm::TEventFrm(const QStringList &AGroupNames, QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("EventFrm"));
    setWindowTitle(QStringLiteral("Event"));
    // Must run before the lines below, because they use controls that build() creates
    // (edGroupName).
    build();
    edGroupName->addItems(AGroupNames);
    // Default sub-dialogs. Each returns false and leaves its argument untouched when the user
    // cancels, and the callers then change nothing.
    ExecHours = [this](THoursData &AData) { return THoursFrm::Exec(this, AData); };
    ExecActions = [this](QStringList &AItems) { return TEventActionsFrm::Exec(this, AItems); };
    ExecWizard = [this](QString &ARes) {
        TSpecialItemDialogs dialogs;
        TScheduleWizFrm w(dialogs, QStringList(), this);
        if (w.exec() != QDialog::Accepted)
            return false;
        ARes = w.Res;
        return true;
    };
    // The sweepers dialog loads from the event and writes back into it only on accept.
    ExecFillers = [this](TSchedule &AEvent) {
        TFillersFrm d(this);
        d.LoadFrom(AEvent);
        if (d.exec() != QDialog::Accepted)
            return false;
        d.StoreTo(AEvent);
        return true;
    };
    // QFileDialog returns an empty string on cancel. The File button's handler treats empty as "no
    // change".
    AskFile = [this](const QString &AStart) {
        return QFileDialog::getOpenFileName(this, QString(), AStart,
                                            QStringLiteral("Media Files, Playlists (line.in *.m3u *.m3u8 *.mp3 *.wav "
                                                           "*.ogg *.flac *.opus *.m4a *.aac);;All files (*)"));
    };
    // QColorDialog returns an invalid colour on cancel, so AColor keeps its old value and the
    // result is false.
    AskColor = [this](TColor &AColor) {
        const QColor c = QColorDialog::getColor(toQColor(ColorRef(AColor)), this);
        if (!c.isValid())
            return false;
        AColor = TColor(fromQColor(c));
        return true;
    };
    // Runs after build(), when every named control already exists.
    TranslateCaptions(this, QStringLiteral("Schedule.Captions"), false);
    TranslateProperty(this, GetLangFileName(), QStringLiteral("Schedule.Hints"), QStringLiteral("Hint"), false);
}

TEventFrm::~TEventFrm() = default;

// Creates all controls and layouts, then connects them. Control order in the layout is fixed here.
// The model is not read here, so controls show their defaults until SetEvent calls showModel().
void TEventFrm::build()
{
    auto *main = new QVBoxLayout(this);

    chEnabledEvent = box("chEnabledEvent", QStringLiteral("Enabled event"));
    main->addWidget(chEnabledEvent);
    main->addWidget(named(new QLabel(QStringLiteral("Playlist/track filename or command:")), "lbFile"));
    _file = named(new QComboBox, "_file");
    _file->setEditable(true);
    _file->addItems(EventActionEntries());
    // No entry is preselected, so opening the form does not put the first suggestion into the edit
    // text.
    _file->setCurrentIndex(-1);
    _file->setMinimumWidth(360);
    // Shown in place of _file when the event has several actions. It is read-only, because that
    // list is edited only through the actions dialog (BitBtn3).
    edMultipleActns = named(new QLineEdit(QStringLiteral("(multiple actions)")), "edMultipleActns");
    edMultipleActns->setReadOnly(true);
    BitBtn1 = named(new QPushButton(QStringLiteral("Wizard")), "BitBtn1");
    BitBtn3 = named(new QPushButton(QStringLiteral("...")), "BitBtn3");
    BitBtn3->setToolTip(QStringLiteral("Multiple event actions"));
    Button4 = named(new QPushButton(QStringLiteral("File")), "Button4");
    Button4->setToolTip(QStringLiteral("Select file"));
    btEdit = named(new QPushButton(QStringLiteral("Edit")), "btEdit");
    btEdit->setToolTip(QStringLiteral("Edit action"));
    main->addLayout(row({_file, edMultipleActns, Button4, btEdit, BitBtn3, BitBtn1}));
    main->addWidget(named(new QLabel(QStringLiteral("Task name/description (optional):")), "lbTaskName"));
    edTaskName = named(new QLineEdit, "edTaskName");
    main->addWidget(edTaskName);

    auto *timeBox = named(new QGroupBox(QStringLiteral("Time")), "gbTime");
    auto *tl = new QVBoxLayout(timeBox);
    Label1 = box("Label1", QStringLiteral("Date"));
    _date = named(new QDateEdit, "_date");
    _date->setCalendarPopup(true);
    btDate = named(new QToolButton, "btDate");
    btDate->setText(QString(QChar(0x25BE)));
    btDate->setPopupMode(QToolButton::InstantPopup);
    auto *pmDate = new QMenu(btDate);
    Everyyear1 = pmDate->addAction(QStringLiteral("Every year"));
    Everyyear1->setObjectName(QStringLiteral("Everyyear1"));
    Everyyear1->setCheckable(true);
    btDate->setMenu(pmDate);
    tl->addLayout(row({Label1, _date, btDate}));
    Label2 = named(new QRadioButton(QStringLiteral("Time")), "Label2");
    Label2->setChecked(true);
    _time = named(new QTimeEdit, "_time");
    // Uses 24-hour display only when a profile exists and forces it. Otherwise the edit keeps its
    // default format.
    _time->setDisplayFormat(Profile && Profile->ForceClock24h ? QStringLiteral("HH:mm:ss") : _time->displayFormat());
    rbHours = named(new QRadioButton(QStringLiteral("Hours")), "rbHours");
    Button5 = named(new QPushButton(QStringLiteral("...")), "Button5");
    tl->addLayout(row({Label2, _time, rbHours, Button5}));
    cbRepeat = box("cbRepeat", QStringLiteral("Repeat every"));
    nbRepeatPer = named(new QSpinBox, "nbRepeatPer");
    // Repeat period is 1..50000 minutes, and the repeat count is 1..1440. The spin boxes clamp
    // typed values to these ranges before the model sees them.
    nbRepeatPer->setRange(1, 50000);
    Label7 = box("Label7", QString());
    nbRepeatCnt = named(new QSpinBox, "nbRepeatCnt");
    nbRepeatCnt->setRange(1, 1440);
    imgRptError = named(new QLabel(QStringLiteral("\u26D4")), "imgRptError");
    imgRptWarning = named(new QLabel(QStringLiteral("\u26A0")), "imgRptWarning");
    tl->addLayout(row({cbRepeat, nbRepeatPer, named(new QLabel(QStringLiteral("min")), "lbRepeatMin"), Label7, nbRepeatCnt,
                       named(new QLabel(QStringLiteral("times")), "lbRepeatTimes"), imgRptError, imgRptWarning}));
    Label10 = named(new QLabel, "Label10");
    tl->addWidget(Label10);
    GroupBox1 = box("GroupBox1", QStringLiteral("Days of week"));
    auto *days = new QHBoxLayout;
    days->addWidget(GroupBox1);
    static const char *const dayNames[] = {"s", "m", "t", "w", "th", "fr", "sa"};
    // Monday first where the week starts then.
    for (int k = 0; k < 7; ++k) {
        // The display order changes, but the storage index does not. With WeekStartsMonday, k=0
        // gives d=1 and k=6 gives d=0, so the "s" box is placed last but still lives in
        // cb_days[0]. The index therefore always matches the character position in the model's
        // Days string.
        const int d = ::WeekStartsMonday.load() ? (k + 1) % 7 : k;
        cb_days[d] = named(new QCheckBox(QString::fromLatin1(dayNames[d])), "cb_");
        // Replaces the shared "cb_" name with one indexed by storage position (cb_0..cb_6), not
        // display position.
        cb_days[d]->setObjectName(QStringLiteral("cb_%1").arg(d));
    }
    for (int k = 0; k < 7; ++k)
        days->addWidget(cb_days[::WeekStartsMonday.load() ? (k + 1) % 7 : k]);
    days->addStretch();
    tl->addLayout(days);
    chWeeks = box("chWeeks", QStringLiteral("Weeks"));
    auto *weeks = new QHBoxLayout;
    weeks->addWidget(chWeeks);
    static const char *const weekNames[] = {"1st", "2nd", "3rd", "4th", "Last"};
    // chw[0..4] map to Weeks characters 0..4 and get the names chw1..chw5.
    for (int w = 0; w < 5; ++w) {
        chw[w] = new QCheckBox(QString::fromLatin1(weekNames[w]));
        chw[w]->setObjectName(QStringLiteral("chw%1").arg(w + 1));
        weeks->addWidget(chw[w]);
    }
    weeks->addStretch();
    tl->addLayout(weeks);
    cbExpires = named(new QComboBox, "cbExpires");
    // The index is stored as DelTaskAction: 0 never expires, 1 deletes, 2 disables. showModel()
    // hides the expiry date and time while it is 0.
    cbExpires->addItems({QStringLiteral("No expiration"), QStringLiteral("Delete event"), QStringLiteral("Disable event")});
    chDateDel = box("chDateDel", QString());
    DateDel = named(new QDateEdit, "DateDel");
    TimeDel = named(new QTimeEdit, "TimeDel");
    auto *btDateDel = named(new QToolButton, "btDateDel");
    btDateDel->setText(QString(QChar(0x25BE)));
    btDateDel->setPopupMode(QToolButton::InstantPopup);
    auto *pmDel = new QMenu(btDateDel);
    Everyyear2 = pmDel->addAction(QStringLiteral("Every year"));
    Everyyear2->setObjectName(QStringLiteral("Everyyear2"));
    Everyyear2->setCheckable(true);
    btDateDel->setMenu(pmDel);
    tl->addLayout(row({cbExpires, chDateDel, DateDel, btDateDel, TimeDel}));
    main->addWidget(timeBox);

    auto *optBox = named(new QGroupBox(QStringLiteral("Options")), "gbOptions");
    auto *ol = new QVBoxLayout(optBox);
    rightnow = box("rightnow", QStringLiteral("Start immediately"));
    cbQueue = box("cbQueue", QStringLiteral("Queue after scheduled items"));
    cbDelPrev = box("cbDelPrev", QStringLiteral("Remove previous scheduled items"));
    ol->addLayout(row({rightnow, cbQueue, cbDelPrev}));
    cbClearPlaylist = box("cbClearPlaylist", QStringLiteral("Clear the playlist"));
    chPlaylistEnd = box("chPlaylistEnd", QStringLiteral("Add to the end of the playlist"));
    cbShuffle = box("cbShuffle", QStringLiteral("Shuffle"));
    ol->addLayout(row({cbClearPlaylist, chPlaylistEnd, cbShuffle}));
    cbDoNotDelete = box("cbDoNotDelete", QStringLiteral("Insert as regular playlist tracks"));
    chDoNotActionWhenStop = box("chDoNotActionWhenStop", QStringLiteral("Do not action this event when playlist is stopped"));
    ol->addLayout(row({cbDoNotDelete, chDoNotActionWhenStop}));
    cbAbove = box("cbAbove", QStringLiteral("Over the air"));
    cbAbove->setToolTip(QStringLiteral("Event will be played within its own player, together with playlist"));
    tbgain = named(new QSlider(Qt::Horizontal), "tbgain");
    tbgain->setRange(0, 100);
    Label13 = named(new QLabel, "Label13");
    chPausePlaylist = box("chPausePlaylist", QStringLiteral("Pause playlist while event is playing"));
    chOverrideRelay = box("chOverrideRelay", QStringLiteral("Priority over the relay"));
    ol->addLayout(row({cbAbove, named(new QLabel(QStringLiteral("Set music level to:")), "lbMusicLevel"), tbgain, Label13}));
    ol->addLayout(row({chPausePlaylist, chOverrideRelay}));
    chTaskNameIsTitle = box("chTaskNameIsTitle", QStringLiteral("Send task name instead of track titles to server"));
    chFillers = box("chFillers", QStringLiteral("Insert a sweeper before event startup"));
    btFillers = named(new QPushButton(QStringLiteral("Sweepers...")), "btFillers");
    ol->addLayout(row({chTaskNameIsTitle}));
    ol->addLayout(row({chFillers, btFillers}));
    chMaxTimeWaitOn = box("chMaxTimeWaitOn", QStringLiteral("Maximum time to wait in the queue"));
    uMaxTimeWaitMin = named(new QSpinBox, "uMaxTimeWaitMin");
    // Wait limit is 0..1440 minutes plus 0..60 seconds. Both go to the model's
    // WaitMinutes/WaitSeconds, not straight to the event.
    uMaxTimeWaitMin->setRange(0, 1440);
    uMaxTimeWaitSec = named(new QSpinBox, "uMaxTimeWaitSec");
    uMaxTimeWaitSec->setRange(0, 60);
    cbWaitAction = named(new QComboBox, "cbWaitAction");
    cbWaitAction->addItems({QStringLiteral("Delete"), QStringLiteral("Play")});
    ol->addLayout(row({chMaxTimeWaitOn, uMaxTimeWaitMin, named(new QLabel(QStringLiteral("min")), "lbWaitMin"),
                       uMaxTimeWaitSec, named(new QLabel(QStringLiteral("sec")), "lbWaitSec"),
                       named(new QLabel(QStringLiteral("Action")), "lbWaitAction"), cbWaitAction}));
    chDurationLimit = box("chDurationLimit", QStringLiteral("Duration limit"));
    nbDurationLimit = named(new QSpinBox, "nbDurationLimit");
    // Duration limit is 0..86400 seconds.
    nbDurationLimit->setRange(0, 86400);
    chDTMF = box("chDTMF", QStringLiteral("DTMF"));
    chDTMF->setToolTip(QStringLiteral("Start by DTMF signal (0-9, A, B, C, D, *, #)"));
    edDTMF = named(new QLineEdit, "edDTMF");
    chDTMFOnly = box("chDTMFOnly", QStringLiteral("Start by DTMF only"));
    chEndDTMF = box("chEndDTMF", QStringLiteral("End DTMF"));
    edEndDTMF = named(new QLineEdit, "edEndDTMF");
    ol->addLayout(row({chDurationLimit, nbDurationLimit, named(new QLabel(QStringLiteral("sec")), "lbDurationSec")}));
    ol->addLayout(row({chDTMF, edDTMF, chDTMFOnly, chEndDTMF, edEndDTMF}));
    edGroupName = named(new QComboBox, "edGroupName");
    edGroupName->setEditable(true);
    edGroupName->setMinimumWidth(160);
    Panel1 = named(new QLabel(QStringLiteral("Abcd")), "Panel1");
    Panel1->setAutoFillBackground(true);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setMinimumWidth(80);
    // A right-click on the colour preview opens the colour menu through the
    // customContextMenuRequested connection below.
    Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *colorMenu = new QMenu(this);
    colorMenu->setObjectName(QStringLiteral("PopupMenu1"));
    // Adds a named action to the colour menu and returns it so it can be connected at once.
    const auto colorItem = [colorMenu](const char *AName, const QString &AText) {
        QAction *a = colorMenu->addAction(AText);
        a->setObjectName(QLatin1String(AName));
        return a;
    };
    connect(colorItem("Changefontcolor1", QStringLiteral("Change font color...")), &QAction::triggered, this,
            &TEventFrm::ChangeFontColor);
    connect(colorItem("Changebackgroundcolor1", QStringLiteral("Change background color...")), &QAction::triggered,
            this, &TEventFrm::ChangeBackColor);
    connect(colorItem("Changegroupcolor1", QStringLiteral("Change group color...")), &QAction::triggered, this,
            &TEventFrm::ChangeGroupColor);
    connect(colorItem("Resettodefault1", QStringLiteral("Reset to default")), &QAction::triggered, this,
            &TEventFrm::ResetColors);
    // The menu opens at the preview's lower-left corner, just below it, and not at the mouse
    // position.
    connect(Panel1, &QWidget::customContextMenuRequested, this,
            [this, colorMenu] { colorMenu->popup(Panel1->mapToGlobal(QPoint(0, Panel1->height()))); });
    ol->addLayout(row({named(new QLabel(QStringLiteral("Group:")), "lbGroup"), edGroupName, Panel1}));
    main->addWidget(optBox);

    Button1 = named(new QPushButton(QStringLiteral("OK")), "Button1");
    Button1->setDefault(true);
    Button2 = named(new QPushButton(QStringLiteral("Cancel")), "Button2");
    Button6 = named(new QPushButton(QStringLiteral("Delete Event")), "Button6");
    Button7 = named(new QPushButton(QStringLiteral("Save as new")), "Button7");
    btDefault = named(new QPushButton(QStringLiteral("Set default")), "btDefault");
    main->addLayout(row({btDefault, Button6, Button7, Button1, Button2}));

    // Control to model.
    auto onCheck = [this](QCheckBox *B, std::function<void(bool)> F) {
        // F is copied into the connection. The inner [&] lambda runs synchronously inside
        // changed(), so capturing V by reference cannot dangle.
        connect(B, &QCheckBox::toggled, this, [this, F](bool V) { changed([&] { F(V); }); });
    };
    // Looks up FModel.Work() on every call and does not hold the reference, so each change goes to
    // whatever copy the model holds at that moment.
    auto work = [this]() -> TSchedule & { return FModel.Work(); };
    onCheck(chEnabledEvent, [work](bool V) { work().EnabledEvent = V; });
    onCheck(Label1, [work](bool V) { work().UseDate = V; });
    onCheck(cbRepeat, [work](bool V) { work().bRepeat = V; });
    onCheck(Label7, [work](bool V) { work().RepeatLimit = V; });
    onCheck(GroupBox1, [work](bool V) { work().UseDaysOfWeek = V; });
    onCheck(chWeeks, [work](bool V) { work().UseWeeks = V; });
    for (int d = 0; d < 7; ++d)
        onCheck(cb_days[d], [work, d](bool V) { work().Days[std::size_t(d)] = V ? '1' : '0'; });
    for (int k = 0; k < 5; ++k)
        onCheck(chw[k], [work, k](bool V) { work().Weeks[std::size_t(k)] = V ? '1' : '0'; });
    onCheck(chDateDel, [work](bool V) { work().DelTaskUseDate = V; });
    onCheck(chDTMF, [work](bool V) { work().DTMFOn = V; });
    onCheck(chDTMFOnly, [work](bool V) { work().DTMFOnly = V; });
    onCheck(chEndDTMF, [work](bool V) { work().DTMFExitOn = V; });
    onCheck(chDurationLimit, [work](bool V) { work().IsDurationLimit = V; });
    onCheck(cbDoNotDelete, [work](bool V) { work().DoNotMarkAsScheduled = V; });
    onCheck(cbClearPlaylist, [work](bool V) { work().ClearMainPlaylist = V; });
    // These four go through model setters and do not write the field directly. showModel() then
    // reads Enqueue, DelPrev, Above and Imm back, so anything the setter changes is shown.
    onCheck(cbQueue, [this](bool V) { FModel.SetEnqueue(V); });
    onCheck(cbShuffle, [work](bool V) { work().Shuffle = V; });
    onCheck(cbDelPrev, [this](bool V) { FModel.SetDelPrev(V); });
    onCheck(chPausePlaylist, [work](bool V) { work().PausePlaylist = V; });
    onCheck(chDoNotActionWhenStop, [work](bool V) { work().DoNotRunIfStopped = V; });
    onCheck(cbAbove, [this](bool V) { FModel.SetAbove(V); });
    onCheck(chTaskNameIsTitle, [work](bool V) { work().TaskNameAsTitle = V; });
    onCheck(chFillers, [work](bool V) { work().UseFillers = V; });
    onCheck(rightnow, [this](bool V) { FModel.SetImm(V); });
    onCheck(chPlaylistEnd, [work](bool V) { work().AddToPlaylistEnd = V; });
    onCheck(chOverrideRelay, [work](bool V) { work().OverrideRelay = V; });
    onCheck(chMaxTimeWaitOn, [work](bool V) { work().MaxTimeWaitOn = V; });
    // Only rbHours is connected. Its toggled(false) fires when Label2 is picked, so one handler
    // covers both radio buttons.
    connect(rbHours, &QRadioButton::toggled, this, [this](bool V) { changed([&] { FModel.HoursRadio = V; }); });
    connect(Everyyear1, &QAction::toggled, this, [this](bool V) { changed([&] { FModel.Work().EveryYear = V; }); });
    connect(Everyyear2, &QAction::toggled, this, [this](bool V) { changed([&] { FModel.Work().DelTaskEveryYear = V; }); });
    auto onSpin = [this](QSpinBox *S, std::function<void(int)> F) {
        connect(S, &QSpinBox::valueChanged, this, [this, F](int V) { changed([&] { F(V); }); });
    };
    onSpin(nbRepeatPer, [work](int V) { work().nRepeatPer = V; });
    onSpin(nbRepeatCnt, [work](int V) { work().nRepeat = V; });
    onSpin(nbDurationLimit, [work](int V) { work().DurationLimit = V; });
    onSpin(uMaxTimeWaitMin, [this](int V) { FModel.WaitMinutes = V; });
    onSpin(uMaxTimeWaitSec, [this](int V) { FModel.WaitSeconds = V; });
    connect(tbgain, &QSlider::valueChanged, this, [this](int V) { changed([&] { FModel.Work().MuteLev = V; }); });
    // currentIndexChanged gives -1 when the combo has no current item, and qMax stores 0 in that
    // case.
    connect(cbExpires, &QComboBox::currentIndexChanged, this,
            [this](int V) { changed([&] { FModel.Work().DelTaskAction = qMax(0, V); }); });
    connect(cbWaitAction, &QComboBox::currentIndexChanged, this,
            [this](int V) { changed([&] { FModel.Work().MaxTimeWaitAction = qMax(0, V); }); });
    auto onText = [this](QLineEdit *E, std::function<void(const QString &)> F) {
        connect(E, &QLineEdit::textChanged, this, [this, F](const QString &V) { changed([&] { F(V); }); });
    };
    onText(edTaskName, [work](const QString &V) { work().TaskName = V; });
    onText(edDTMF, [work](const QString &V) { work().DTMFString = V; });
    onText(edEndDTMF, [work](const QString &V) { work().DTMFExitString = V; });
    // The combo is editable, so every keystroke emits currentTextChanged and runs SetFileText
    // followed by a full redraw.
    connect(_file, &QComboBox::currentTextChanged, this,
            [this](const QString &V) { changed([&] { FModel.SetFileText(V); }); });
    connect(edGroupName, &QComboBox::currentTextChanged, this,
            [this](const QString &V) { changed([&] { FModel.Work().GroupName = V; }); });
    connect(_date, &QDateEdit::dateChanged, this, [this](const QDate &V) { changed([&] { FModel.SetDate(V); }); });
    connect(_time, &QTimeEdit::timeChanged, this, [this](const QTime &V) { changed([&] { FModel.SetTimeOfDay(V); }); });
    connect(DateDel, &QDateEdit::dateChanged, this, [this](const QDate &V) { changed([&] { FModel.SetExpiryDate(V); }); });
    connect(TimeDel, &QTimeEdit::timeChanged, this,
            [this](const QTime &V) { changed([&] { FModel.SetExpiryTimeOfDay(V); }); });

    connect(Button1, &QPushButton::clicked, this, &TEventFrm::okClicked);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button6, &QPushButton::clicked, this, &TEventFrm::deleteClicked);
    connect(Button7, &QPushButton::clicked, this, &TEventFrm::saveAsNewClicked);
    connect(btDefault, &QPushButton::clicked, this, &TEventFrm::defaultClicked);
    connect(Button5, &QPushButton::clicked, this, &TEventFrm::OpenHours);
    connect(BitBtn3, &QPushButton::clicked, this, &TEventFrm::OpenActions);
    connect(BitBtn1, &QPushButton::clicked, this, &TEventFrm::OpenWizard);
    connect(btFillers, &QPushButton::clicked, this, &TEventFrm::OpenFillers);
    connect(btEdit, &QPushButton::clicked, this, &TEventFrm::EditAction);
    // Opens the file picker for the action field. A cancelled picker (empty result) leaves the
    // model unchanged.
    connect(Button4, &QPushButton::clicked, this, [this] {
        QString start;
        const QFileInfo fi(FModel.FileText);
        // Starts in the current file's folder only if that file exists and either there is no
        // PlayerIni or its EventDirFromFilename is set. Otherwise the empty start leaves the
        // choice to the dialog.
        if (fi.exists() && (!PlayerIni || PlayerIni->EventDirFromFilename))
            start = fi.absolutePath();
        const QString fn = AskFile(start);
        if (!fn.isEmpty())
            changed([&] { FModel.SetFileText(fn); });
    });
}

// Loads the event into the model, with APending passed along, and redraws. AEvent itself is not
// written by the form.
void TEventFrm::SetEvent(const TSchedule &AEvent, bool AIsNew, const QString &APending)
{
    IsNew = AIsNew;
    FModel.Load(AEvent, APending);
    // A new event has nothing to delete or duplicate, so both buttons are hidden.
    Button6->setVisible(!AIsNew);
    Button7->setVisible(!AIsNew);
    showModel();
}

// Single entry point for edits: apply one change to the model, then redraw everything so dependent
// enables and visibility stay consistent.
void TEventFrm::changed(const std::function<void()> &AApply)
{
    // Drops any change that arrives while showModel() is pushing values, so a control reporting
    // its own redisplay cannot overwrite the model.
    if (FShowing)
        return;
    AApply();
    showModel();
}

// Writes the whole model into the controls. It is called after every change, so it has to be
// idempotent and must not alter the model.
void TEventFrm::showModel()
{
    FShowing = true;
    const TSchedule &w = FModel.Work();
    // Showing the model changes no field: the controls' signals stay blocked meanwhile.
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    // findChildren is recursive, so this also blocks nested objects such as the menu actions. The
    // blockers are released when the vector is destroyed at the end of the function.
    for (QObject *c : findChildren<QObject *>())
        blockers.push_back(std::make_unique<QSignalBlocker>(c));

    chEnabledEvent->setChecked(w.EnabledEvent);
    // Rewrites the text only when it differs. Every keystroke triggers a redraw, and resetting
    // identical text would also reset the edit's cursor.
    if (_file->currentText() != FModel.FileText)
        _file->setEditText(FModel.FileText);
    _file->setToolTip(QString(FModel.FileText).replace(QLatin1Char('|'), QChar(1)));
    // In multi-action mode the read-only summary replaces the combo, and the wizard and file
    // picker are disabled.
    const bool multiple = FModel.MultipleActions();
    _file->setVisible(!multiple);
    edMultipleActns->setVisible(multiple);
    BitBtn1->setEnabled(!multiple);
    Button4->setEnabled(!multiple);
    {
        TSpecialItemDialogs none;
        QString n, t;
        // Enabled only when EditSpecialItem, called with an empty dialog set and last flag true,
        // returns nonzero for the current text. EditAction calls it with that flag false.
        btEdit->setEnabled(!multiple && EditSpecialItem(none, FModel.FileText, QString(), n, t, true, true) != 0);
    }
    edTaskName->setText(w.TaskName);
    Label1->setChecked(w.UseDate);
    _date->setDate(dateOf(w.Time));
    _date->setEnabled(w.UseDate);
    btDate->setEnabled(w.UseDate);
    Everyyear1->setChecked(w.EveryYear);
    // In every-year mode the year is shown masked; the date value itself is still the full date.
    _date->setDisplayFormat(w.EveryYear ? everyYearFormat() : QLocale().dateFormat(QLocale::ShortFormat));
    _time->setTime(timeOf(w.Time));
    rbHours->setChecked(FModel.HoursRadio);
    Label2->setChecked(!FModel.HoursRadio);
    Button5->setEnabled(FModel.HoursRadio);
    // These four follow one model rule, SingleTimeEnabled(), rather than each one's own check box.
    for (QWidget *c : {static_cast<QWidget *>(_time), static_cast<QWidget *>(cbRepeat),
                       static_cast<QWidget *>(nbRepeatPer), static_cast<QWidget *>(Label7)})
        c->setEnabled(FModel.SingleTimeEnabled());
    cbRepeat->setChecked(w.bRepeat);
    nbRepeatPer->setValue(w.nRepeatPer);
    Label7->setChecked(w.RepeatLimit);
    nbRepeatCnt->setValue(w.nRepeat);
    nbRepeatCnt->setEnabled(FModel.RepeatCountEnabled());
    Label10->setText(FModel.LastRepeatText(Profile && Profile->ForceClock24h));
    // The last-repeat text is shown only when repeating is on and limited by a count.
    Label10->setVisible(w.bRepeat && w.RepeatLimit);
    // At most one of the two icons shows, chosen by the model's RepeatWarning().
    imgRptError->setVisible(FModel.RepeatWarning() == rwError);
    imgRptWarning->setVisible(FModel.RepeatWarning() == rwWarning);
    GroupBox1->setChecked(w.UseDaysOfWeek);
    for (int d = 0; d < 7; ++d) {
        // Any character other than '0' shows as ticked. The boxes stay visible but are disabled
        // while the day filter is off.
        cb_days[d]->setChecked(w.Days[std::size_t(d)] != '0');
        cb_days[d]->setEnabled(w.UseDaysOfWeek);
    }
    chWeeks->setChecked(w.UseWeeks);
    for (int k = 0; k < 5; ++k) {
        chw[k]->setChecked(w.Weeks[std::size_t(k)] != '0');
        chw[k]->setEnabled(w.UseWeeks);
    }
    // Clamps stored values to the three entries. For example, 5 shows "Disable event" and -1 shows
    // "No expiration".
    cbExpires->setCurrentIndex(qBound(0, w.DelTaskAction, 2));
    // Uses the raw DelTaskAction, not the clamped index.
    for (QWidget *c : {static_cast<QWidget *>(chDateDel), static_cast<QWidget *>(DateDel),
                       static_cast<QWidget *>(TimeDel)})
        c->setVisible(w.DelTaskAction > 0);
    chDateDel->setChecked(w.DelTaskUseDate);
    DateDel->setEnabled(w.DelTaskUseDate);
    DateDel->setDate(dateOf(w.DelTaskTime));
    DateDel->setDisplayFormat(w.DelTaskEveryYear ? everyYearFormat() : QLocale().dateFormat(QLocale::ShortFormat));
    Everyyear2->setChecked(w.DelTaskEveryYear);
    TimeDel->setTime(timeOf(w.DelTaskTime));
    chDTMF->setChecked(w.DTMFOn);
    edDTMF->setText(w.DTMFString);
    chDTMFOnly->setChecked(w.DTMFOnly);
    chEndDTMF->setChecked(w.DTMFExitOn);
    edEndDTMF->setText(w.DTMFExitString);
    // The DTMF text fields and sub-options are hidden, not just disabled, while DTMF is off.
    for (QWidget *c : {static_cast<QWidget *>(edDTMF), static_cast<QWidget *>(edEndDTMF),
                       static_cast<QWidget *>(chEndDTMF), static_cast<QWidget *>(chDTMFOnly)})
        c->setVisible(w.DTMFOn);
    chDurationLimit->setChecked(w.IsDurationLimit);
    nbDurationLimit->setValue(w.DurationLimit);
    nbDurationLimit->setEnabled(w.IsDurationLimit);
    cbDoNotDelete->setChecked(w.DoNotMarkAsScheduled);
    cbClearPlaylist->setChecked(w.ClearMainPlaylist);
    cbQueue->setChecked(w.Enqueue);
    cbShuffle->setChecked(w.Shuffle);
    cbDelPrev->setChecked(w.DelPrev);
    rightnow->setChecked(w.Imm);
    chPlaylistEnd->setChecked(w.AddToPlaylistEnd);
    // The seven playlist-insertion options share one model rule, InsertOptionsEnabled().
    for (QWidget *c : {static_cast<QWidget *>(rightnow), static_cast<QWidget *>(cbQueue),
                       static_cast<QWidget *>(cbDelPrev), static_cast<QWidget *>(cbClearPlaylist),
                       static_cast<QWidget *>(chPlaylistEnd), static_cast<QWidget *>(cbShuffle),
                       static_cast<QWidget *>(cbDoNotDelete)})
        c->setEnabled(FModel.InsertOptionsEnabled());
    cbAbove->setChecked(w.Above);
    cbAbove->setEnabled(FModel.AboveEnabled());
    tbgain->setValue(w.MuteLev);
    Label13->setText(QString::number(w.MuteLev));
    // The music level, its label, pause and relay priority follow AboveOptionsEnabled(), while
    // cbAbove itself follows AboveEnabled().
    for (QWidget *c : {static_cast<QWidget *>(tbgain), static_cast<QWidget *>(Label13),
                       static_cast<QWidget *>(chPausePlaylist), static_cast<QWidget *>(chOverrideRelay)})
        c->setEnabled(FModel.AboveOptionsEnabled());
    chPausePlaylist->setChecked(w.PausePlaylist);
    chOverrideRelay->setChecked(w.OverrideRelay);
    chDoNotActionWhenStop->setChecked(w.DoNotRunIfStopped);
    chTaskNameIsTitle->setChecked(w.TaskNameAsTitle);
    chTaskNameIsTitle->setEnabled(FModel.TaskNameTitleEnabled());
    chFillers->setChecked(w.UseFillers);
    btFillers->setEnabled(w.UseFillers);
    chMaxTimeWaitOn->setChecked(w.MaxTimeWaitOn);
    uMaxTimeWaitMin->setValue(FModel.WaitMinutes);
    uMaxTimeWaitSec->setValue(FModel.WaitSeconds);
    // Only entries 0 (Delete) and 1 (Play) exist, so other stored values are clamped for display.
    cbWaitAction->setCurrentIndex(qBound(0, w.MaxTimeWaitAction, 1));
    for (QWidget *c : {static_cast<QWidget *>(uMaxTimeWaitMin), static_cast<QWidget *>(uMaxTimeWaitSec),
                       static_cast<QWidget *>(cbWaitAction)})
        c->setEnabled(w.MaxTimeWaitOn);
    // Same reason as _file: avoids resetting the edit while the user types a group name.
    if (edGroupName->currentText() != w.GroupName)
        edGroupName->setEditText(w.GroupName);
    // The preview label shows the event's background and font colours.
    QPalette p = Panel1->palette();
    p.setColor(QPalette::Window, toQColor(ColorRef(w.BackColor), &p));
    p.setColor(QPalette::WindowText, toQColor(ColorRef(w.FontColor), &p));
    Panel1->setPalette(p);
    // Reset before the blockers are destroyed, so changed() accepts edits again as soon as the
    // function returns.
    FShowing = false;
}

// Accepts only if the model validates. On failure the message is shown and the dialog stays open
// for correction.
void TEventFrm::okClicked()
{
    QString error;
    if (!FModel.Validate(&error)) {
        MyMessageBox(error, QStringLiteral("Error"), MB_ICONWARNING);
        return;
    }
    accept();
}

// Asks for confirmation and then closes with reject(), so the caller must check DeleteItem to tell
// a delete from a cancel.
void TEventFrm::deleteClicked()
{
    if (MyMessageBox(LangStrings[31], QStringLiteral("Delete event(s)"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    DeleteItem = true;
    reject();
}

// Sets the flag first and then goes through the same validation and accept as OK.
void TEventFrm::saveAsNewClicked()
{
    SaveAsNew = true;
    okClicked();
}

// Stores the current settings as defaults. The dialog stays open whether or not this succeeds.
void TEventFrm::defaultClicked()
{
    QString error;
    if (!FModel.SaveAsDefault(&error))
        MyMessageBox(error, QStringLiteral("Error"), MB_ICONERROR);
}

// Edits a copy of the hours data and applies it only when the hours dialog reports success.
void TEventFrm::OpenHours()
{
    THoursData d = FModel.HoursData();
    if (ExecHours(d))
        changed([&] { FModel.ApplyHours(d); });
}

// Seeds the actions dialog from the model and applies the edited list only on success.
void TEventFrm::OpenActions()
{
    QStringList items = FModel.ActionsSeed();
    if (ExecActions(items))
        changed([&] { FModel.ApplyActions(items); });
}

// The wizard's result replaces the action text only when the wizard is accepted.
void TEventFrm::OpenWizard()
{
    QString res;
    if (ExecWizard(res))
        changed([&] { FModel.SetFileText(res); });
}

// Edits the working copy in place without going through changed(), so the form is not redrawn
// afterwards.
void TEventFrm::OpenFillers()
{
    ExecFillers(FModel.Work());
}

// Opens the special-item editor on the current action text. Only a result of 2 replaces the action
// with the returned name.
void TEventFrm::EditAction()
{
    TSpecialItemDialogs dialogs;
    QString name, title;
    if (EditSpecialItem(dialogs, FModel.FileText, QString(), name, title, true, false) == 2)
        changed([&] { FModel.SetFileText(name); });
}

// Starts the picker at the current font colour and applies the choice only on success.
void TEventFrm::ChangeFontColor()
{
    TColor c = FModel.Work().FontColor;
    if (AskColor(c))
        changed([&] { FModel.Work().FontColor = c; });
}

void TEventFrm::ChangeBackColor()
{
    TColor c = FModel.Work().BackColor;
    if (AskColor(c))
        changed([&] { FModel.Work().BackColor = c; });
}

// Group colours live in the group name itself, so a group name is required before anything else.
void TEventFrm::ChangeGroupColor()
{
    if (FModel.Work().GroupName.isEmpty()) {
        MyMessageBox(QStringLiteral("Group name is empty!"), QStringLiteral("Error"), MB_ICONWARNING);
        return;
    }
    QString name = FModel.Work().GroupName;
    // The picker starts from the colour taken from the name. GroupWithColor builds the new name
    // into result, and that name is applied only if both the picker and GroupWithColor succeed.
    TColor c = ExtractGroupColor(name);
    QString result;
    if (AskColor(c) && GroupWithColor(FModel.Work().GroupName, c, result, nullptr))
        changed([&] { FModel.Work().GroupName = result; });
}

// Both colours change inside one changed() call, so the form is redrawn once.
void TEventFrm::ResetColors()
{
    changed([&] {
        FModel.Work().FontColor = clWindowText;
        FModel.Work().BackColor = clWindow;
    });
}

} // namespace orvanta::scheduler
