#pragma once

// The event editor: every option of one event on one form. The form works on a copy of the event (its
// model); the caller stores the copy into the event after OK, so Cancel changes nothing. Sub-dialogs: the
// hours dialog, the actions list, the wizard, the sweepers dialog and the special items' editors.

#include "scheduler/editor/event_editor_model.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTimeEdit;
class QToolButton;
class TSchedule;

namespace orvanta::scheduler {

class TEventFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TEventFrm(const QStringList &AGroupNames, QWidget *AParent = nullptr);
    ~TEventFrm() override;

    // The event to show (not changed by the form) and whether it is new; APending replaces its action.
    void SetEvent(const TSchedule &AEvent, bool AIsNew, const QString &APending = QString());
    const TEventEditorModel &Model() const { return FModel; }
    TEventEditorModel &Model() { return FModel; }

    bool IsNew = false;
    bool DeleteItem = false;
    bool SaveAsNew = false;

    // Seams for sub-dialogs (tests replace them).
    std::function<bool(THoursData &)> ExecHours;
    std::function<bool(QStringList &)> ExecActions;
    std::function<bool(QString &)> ExecWizard;
    std::function<bool(TSchedule &)> ExecFillers;
    std::function<QString(const QString &AStart)> AskFile;
    std::function<bool(TColor &)> AskColor;

    // Controls (named as the language files know them).
    QCheckBox *chEnabledEvent;
    QComboBox *_file;
    QLineEdit *edMultipleActns;
    QPushButton *BitBtn1; // wizard
    QPushButton *BitBtn3; // multiple actions
    QPushButton *Button4; // select file
    QPushButton *btEdit;
    QLineEdit *edTaskName;
    QCheckBox *Label1; // date
    QDateEdit *_date;
    QToolButton *btDate;
    QAction *Everyyear1;
    QRadioButton *Label2; // one start time
    QRadioButton *rbHours;
    QTimeEdit *_time;
    QPushButton *Button5; // hours dialog
    QCheckBox *cbRepeat;
    QSpinBox *nbRepeatPer;
    QCheckBox *Label7; // repeat limit
    QSpinBox *nbRepeatCnt;
    QLabel *Label10;
    QLabel *imgRptError;
    QLabel *imgRptWarning;
    QCheckBox *GroupBox1; // days of week
    QCheckBox *cb_days[7];
    QCheckBox *chWeeks;
    QCheckBox *chw[5];
    QComboBox *cbExpires;
    QCheckBox *chDateDel;
    QDateEdit *DateDel;
    QTimeEdit *TimeDel;
    QAction *Everyyear2;
    QCheckBox *chDTMF;
    QLineEdit *edDTMF;
    QCheckBox *chDTMFOnly;
    QCheckBox *chEndDTMF;
    QLineEdit *edEndDTMF;
    QCheckBox *chDurationLimit;
    QSpinBox *nbDurationLimit;
    QCheckBox *cbDoNotDelete;
    QCheckBox *cbClearPlaylist;
    QCheckBox *cbQueue;
    QCheckBox *cbShuffle;
    QCheckBox *cbDelPrev;
    QCheckBox *chPausePlaylist;
    QCheckBox *chDoNotActionWhenStop;
    QCheckBox *cbAbove;
    QSlider *tbgain;
    QLabel *Label13;
    QCheckBox *chTaskNameIsTitle;
    QCheckBox *chFillers;
    QPushButton *btFillers;
    QCheckBox *rightnow;
    QCheckBox *chPlaylistEnd;
    QCheckBox *chOverrideRelay;
    QCheckBox *chMaxTimeWaitOn;
    QSpinBox *uMaxTimeWaitMin;
    QSpinBox *uMaxTimeWaitSec;
    QComboBox *cbWaitAction;
    QComboBox *edGroupName;
    QLabel *Panel1;
    QPushButton *Button1; // OK
    QPushButton *Button2; // Cancel
    QPushButton *Button6; // Delete Event
    QPushButton *Button7; // Save as new
    QPushButton *btDefault;

    // The actions the colour menu of the preview offers.
    void ChangeFontColor();
    void ChangeBackColor();
    void ChangeGroupColor();
    void ResetColors();
    void OpenHours();
    void OpenActions();
    void OpenWizard();
    void OpenFillers();
    void EditAction();

private:
    void build();
    // Control to model: the control's new value, then every control shows the model again.
    void changed(const std::function<void()> &AApply);
    void showModel();
    void okClicked();
    void deleteClicked();
    void saveAsNewClicked();
    void defaultClicked();

    TEventEditorModel FModel;
    bool FShowing = false;
};

// The 43 entries of the action combo.
const QStringList &EventActionEntries();

} // namespace orvanta::scheduler
