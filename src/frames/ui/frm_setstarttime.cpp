/*
 * Builds the start-time dialog and returns its answer as a fraction of a day. The picker starts at
 * the time proposed from the current clock, and the profile's setting decides whether continuous
 * calculation starts ticked. Ticking it disables the picker. ShowStartTimeDialog runs the dialog
 * modally and passes the picked time through ConfirmStartTime on OK.
 */
#include "frames/ui/frm_setstarttime.h"

#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/ui/com_translate.h"
#include "frames/playlist/start_times.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace orvanta::playlistview;

TfrmSetStartTime::TfrmSetStartTime(QWidget *AParent, TDateTime ANow) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmSetStartTime"));
    setWindowTitle(QStringLiteral("Start time"));
    Label1 = new QLabel(QStringLiteral("Set start time for track:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    DateTimePicker1 = new QTimeEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    // The proposal is a date and time; only its time of day reaches the picker.
    DateTimePicker1->setTime(DateTimeToQt(ProposedStartTime(ANow)).time());
    Label2 = new QLabel(
        QStringLiteral("Note: start time used for calculation purposes only, this will not start the playback."), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    chContinuous = new QCheckBox(QStringLiteral("Continuous calculation"), this);
    chContinuous->setObjectName(QStringLiteral("chContinuous"));
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addWidget(DateTimePicker1);
    top->addStretch();
    layout->addLayout(top);
    layout->addWidget(Label2);
    layout->addWidget(chContinuous);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    // The window takes the size of its contents and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Continuous calculation follows the clock, so a picked time would not be used.
    connect(chContinuous, &QCheckBox::toggled, this, [this](bool AOn) { DateTimePicker1->setEnabled(!AOn); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    chContinuous->setChecked(Profile && Profile->ContinuousStartTime);
    // setChecked emits toggled only on a change, so an unticked box never runs the handler; the
    // picker state is therefore set here as well.
    DateTimePicker1->setEnabled(!chContinuous->isChecked());
    ApplyAuxFont(this);
    TranslateCaptions(this, QStringLiteral("StartTime.Captions"), true);
    // The size is recomputed after translation, which may have changed caption lengths.
    adjustSize();
}

TDateTime TfrmSetStartTime::Confirm()
{
    // The time of day as a fraction of 86,400,000 ms: 13:30:00 is 48,600,000 ms, which gives
    // 0.5625.
    return ConfirmStartTime(double(DateTimePicker1->time().msecsSinceStartOfDay()) / 86400000.0);
}

TDateTime ShowStartTimeDialog(bool &AContinuous, QWidget *AParent)
{
    // AContinuous is cleared first, so a cancel never reports continuous calculation.
    AContinuous = false;
    TfrmSetStartTime dialog(AParent, NowDateTime());
    // The caller treats 0 as a cancel.
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    AContinuous = dialog.chContinuous->isChecked();
    return dialog.Confirm();
}
