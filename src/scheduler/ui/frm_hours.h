#pragma once

// The hours dialog: the hours grid with its minutes and second, or the custom list of start times.

#include "scheduler/editor/event_editor_model.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

namespace orvanta::scheduler {

class THoursFrm : public QDialog
{
    Q_OBJECT
public:
    explicit THoursFrm(QWidget *AParent = nullptr);

    // Shows AData; on OK AData holds the dialog's results.
    static bool Exec(QWidget *AParent, THoursData &AData);
    void SetData(const THoursData &AData);
    THoursData Data() const;
    // The one-time dialog for "Add" and "Edit" (tests replace it).
    std::function<bool(QTime &)> EditTime;

    QRadioButton *rbHours;
    QRadioButton *rbMultiple;
    QCheckBox *CheckBoxes[24];
    QCheckBox *CheckBox25; // all
    QLineEdit *edMinutes;
    QSpinBox *nbSecond;
    QListWidget *lTime;
    QPushButton *btAdd;
    QPushButton *btEdit;
    QPushButton *btDelete;
    QPushButton *btOk;

private:
    void fillTimes();
    TScheduleTimeArray FTimes;
    QStackedWidget *FPages;
};

// The one-time dialog: true and the new time on OK.
bool EditTimeDialog(QWidget *AOwner, QTime &ATime);

} // namespace orvanta::scheduler
