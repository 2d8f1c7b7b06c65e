/*
 * Edits when an event runs. The choice is either a set of hours (a 24-box grid plus a minutes text
 * and one second) or a custom list of start times. THoursFrm moves between the controls and a
 * THoursData value through SetData and Data, and Exec runs that round trip modally. The custom
 * times are kept in FTimes as fractions of a day and redrawn by fillTimes after every change.
 * EditTime is a replaceable seam, defaulting to EditTimeDialog, that "Add" and "Edit" use to get a
 * single time.
 */
#include "scheduler/ui/frm_hours.h"

#include "core/settings/com_lang.h"
#include "core/util/mz_utils_msgbox.h"
#include "scheduler/ui/form_parts.h"
#include "core/ui/com_translate.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>

namespace orvanta::scheduler {

// Shows a modal HH:mm:ss editor. On Cancel ATime is left unchanged.
bool EditTimeDialog(QWidget *AOwner, QTime &ATime)
{
    QDialog d(AOwner);
    d.setWindowTitle(QStringLiteral("Time"));
    auto *t = new QTimeEdit(ATime);
    t->setObjectName(QStringLiteral("_time"));
    t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    auto *l = new QHBoxLayout(&d);
    l->addWidget(t);
    l->addLayout(okCancelRow(&d));
    if (d.exec() != QDialog::Accepted)
        return false;
    ATime = t->time();
    return true;
}

THoursFrm::THoursFrm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("HoursFrm"));
    setWindowTitle(QStringLiteral("Hours"));
    EditTime = [this](QTime &T) { return EditTimeDialog(this, T); };
    auto *main = new QVBoxLayout(this);
    rbHours = new QRadioButton(QStringLiteral("Hours"));
    rbHours->setObjectName(QStringLiteral("rbHours"));
    rbMultiple = new QRadioButton(QStringLiteral("Custom"));
    rbMultiple->setObjectName(QStringLiteral("rbMultiple"));
    rbHours->setChecked(true);
    auto *radios = new QHBoxLayout;
    radios->addWidget(rbHours);
    radios->addWidget(rbMultiple);
    radios->addStretch();
    main->addLayout(radios);
    // Page 0 holds the hours grid and page 1 the custom time list; the radio buttons choose
    // between them.
    FPages = new QStackedWidget;
    main->addWidget(FPages);

    auto *hours = new QWidget;
    auto *hl = new QVBoxLayout(hours);
    auto *grid = new QGridLayout;
    for (int h = 0; h < 24; ++h) {
        CheckBoxes[h] = new QCheckBox(QString::number(h));
        CheckBoxes[h]->setObjectName(QStringLiteral("CheckBox%1").arg(h + 1));
        // Lays the 24 hours out as three rows of eight, so hour 13 goes to row 1, column 5. Object
        // names run from CheckBox1 to CheckBox24.
        grid->addWidget(CheckBoxes[h], h / 8, h % 8);
    }
    hl->addLayout(grid);
    CheckBox25 = new QCheckBox(QStringLiteral("All"));
    CheckBox25->setObjectName(QStringLiteral("CheckBox25"));
    // clicked fires only on user clicks, so "All" sets or clears every hour box without reacting
    // to program changes.
    connect(CheckBox25, &QCheckBox::clicked, this, [this](bool V) {
        for (QCheckBox *b : CheckBoxes)
            b->setChecked(V);
    });
    hl->addWidget(CheckBox25);
    auto *ms = new QHBoxLayout;
    edMinutes = new QLineEdit(QStringLiteral("0"));
    edMinutes->setObjectName(QStringLiteral("edMinutes"));
    edMinutes->setToolTip(QStringLiteral("E.g. 10 or 5, 15, 35"));
    nbSecond = new QSpinBox;
    nbSecond->setObjectName(QStringLiteral("nbSecond"));
    nbSecond->setRange(0, 59);
    ms->addWidget(new QLabel(QStringLiteral("Minutes")));
    ms->addWidget(edMinutes);
    ms->addWidget(new QLabel(QStringLiteral("Second")));
    ms->addWidget(nbSecond);
    hl->addLayout(ms);
    FPages->addWidget(hours);

    auto *custom = new QWidget;
    auto *cl = new QHBoxLayout(custom);
    lTime = new QListWidget;
    lTime->setObjectName(QStringLiteral("lTime"));
    auto *cb = new QVBoxLayout;
    btAdd = new QPushButton(QStringLiteral("Add"));
    btEdit = new QPushButton(QStringLiteral("Edit"));
    btDelete = new QPushButton(QStringLiteral("Delete"));
    btAdd->setObjectName(QStringLiteral("btAdd"));
    btEdit->setObjectName(QStringLiteral("btEdit"));
    btDelete->setObjectName(QStringLiteral("btDelete"));
    cb->addWidget(new QLabel(QStringLiteral("Start time")));
    cb->addWidget(btAdd);
    cb->addWidget(btEdit);
    cb->addWidget(btDelete);
    cb->addStretch();
    cl->addWidget(lTime);
    cl->addLayout(cb);
    FPages->addWidget(custom);

    // okCancelRow hands back the OK button. Its plain accept link is dropped so that OK validates
    // first.
    main->addLayout(okCancelRow(this, &btOk));
    disconnect(btOk, &QPushButton::clicked, this, &QDialog::accept);

    // Only rbHours is wired. Because the radios are exclusive, it toggles both ways and covers
    // both pages.
    connect(rbHours, &QRadioButton::toggled, this, [this](bool V) { FPages->setCurrentIndex(V ? 0 : 1); });
    connect(btAdd, &QPushButton::clicked, this, [this] {
        QTime t(0, 0);
        if (EditTime(t)) {
            // Stores the time as a fraction of a day, so 06:00:00 becomes 21600000 / 86400000 =
            // 0.25. New times are appended, not sorted.
            FTimes.append(t.msecsSinceStartOfDay() / 86400000.0);
            fillTimes();
        }
    });
    auto edit = [this] {
        const int i = lTime->currentRow();
        // Does nothing when no row is current.
        if (i < 0)
            return;
        // Row i maps to FTimes[i] because fillTimes rebuilds the whole list in FTimes order.
        QTime t = DateTimeToQt(FTimes[i]).time();
        if (EditTime(t)) {
            FTimes[i] = t.msecsSinceStartOfDay() / 86400000.0;
            fillTimes();
        }
    };
    connect(btEdit, &QPushButton::clicked, this, edit);
    connect(lTime, &QListWidget::itemDoubleClicked, this, edit);
    connect(btDelete, &QPushButton::clicked, this, [this] {
        // Asks first; the index is checked only after a "Yes".
        if (MyMessageBox(LangStrings[31], QStringLiteral("Delete"), MB_YESNO | MB_ICONWARNING) != IDYES)
            return;
        const int i = lTime->currentRow();
        if (i >= 0 && i < FTimes.size()) {
            FTimes.removeAt(i);
            fillTimes();
        }
    });
    connect(btOk, &QPushButton::clicked, this, [this] {
        QString error;
        // Validates the full Data() result. On failure it shows the error and keeps the dialog
        // open.
        if (!ValidateHours(Data(), &error)) {
            MyMessageBox(error, QStringLiteral("Error"), MB_ICONERROR);
            return;
        }
        accept();
    });
    TranslateCaptions(this, QStringLiteral("Schedule.Hours"), false);
    TranslateProperty(this, GetLangFileName(), QStringLiteral("Schedule.Hours.Hints"), QStringLiteral("Hint"), false);
}

void THoursFrm::fillTimes()
{
    // Clears and refills the list so its rows stay index-aligned with FTimes.
    lTime->clear();
    for (TDateTime t : std::as_const(FTimes))
        lTime->addItem(DateTimeToQt(t).time().toString(QStringLiteral("HH:mm:ss")));
}

void THoursFrm::SetData(const THoursData &AData)
{
    (AData.Custom ? rbMultiple : rbHours)->setChecked(true);
    FPages->setCurrentIndex(AData.Custom ? 1 : 0);
    // Starts all false, so hours that SetHoursFromString does not mark stay unchecked.
    bool boxes[24] = {};
    SetHoursFromString(boxes, AData.Hours);
    for (int h = 0; h < 24; ++h)
        CheckBoxes[h]->setChecked(boxes[h]);
    edMinutes->setText(AData.Minutes);
    nbSecond->setValue(AData.Second);
    FTimes = AData.Times;
    fillTimes();
}

THoursData THoursFrm::Data() const
{
    THoursData d;
    // Both pages' values are always returned; Custom records which page was chosen.
    d.Custom = rbMultiple->isChecked();
    bool boxes[24];
    for (int h = 0; h < 24; ++h)
        boxes[h] = CheckBoxes[h]->isChecked();
    d.Hours = HoursToString(boxes);
    d.Minutes = edMinutes->text();
    d.Second = nbSecond->value();
    d.Times = FTimes;
    return d;
}

// On Cancel AData is not touched.
bool THoursFrm::Exec(QWidget *AParent, THoursData &AData)
{
    THoursFrm f(AParent);
    f.SetData(AData);
    if (f.exec() != QDialog::Accepted)
        return false;
    AData = f.Data();
    return true;
}

} // namespace orvanta::scheduler
