#pragma once

// The start-time dialog: the time of day a selected track is assumed to start at, or continuous
// calculation from the current time instead.

#include "core/util/mz_datetime.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimeEdit;

class TfrmSetStartTime : public QDialog
{
    Q_OBJECT
public:
    // ANow: the clock the first proposal (the next full hour) is taken from.
    TfrmSetStartTime(QWidget *AParent, TDateTime ANow);

    // The picker's time of day as the dialog returns it on OK (never 0).
    TDateTime Confirm();

    QLabel *Label1;
    QTimeEdit *DateTimePicker1;
    QLabel *Label2;
    QCheckBox *chContinuous;
    QPushButton *Button1;
    QPushButton *Button2;
};

// 0 when cancelled (AContinuous false); else the chosen time of day and whether to calculate continuously.
TDateTime ShowStartTimeDialog(bool &AContinuous, QWidget *AParent);
