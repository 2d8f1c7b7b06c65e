/*
 * Edits the repeat-protection settings of a TPlayerIni passed by reference. Each of TfrmRepeat's
 * four rows is tied to a flag and a minutes field through the member pointers of kRepeatRows. The
 * same table loads the widgets in the constructor and writes them back in Save. Every row's
 * interval menu comes from AddRepeatIntervals. TMultipleArtistsFrm edits the separator list, one
 * per line, and clears the cached separators when saved.
 */
#include "player/ui/items/repeat_dialogs.h"

#include "audio/playlist/tracklist_repeat.h"
#include "core/settings/com_playerini.h"
#include "core/ui/com_translate.h"
#include "core/ui/mz_forms.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct RepeatRow
{
    const char *caption;
    // Through these member pointers, FIni.*on and FIni.*minutes reach the row's fields in
    // whichever settings object is being edited.
    bool TPlayerIni::*on;
    int TPlayerIni::*minutes;
};

const RepeatRow kRepeatRows[4] = {
    {"Do not repeat artist for:", &TPlayerIni::DoNotRepeatArtist, &TPlayerIni::DoNotRepeatArtistTime},
    {"Do not repeat track for:", &TPlayerIni::DoNotRepeatTrack, &TPlayerIni::DoNotRepeatTrackTime},
    {"Do not repeat album for:", &TPlayerIni::DoNotRepeatAlbum, &TPlayerIni::DoNotRepeatAlbumTime},
    {"Do not repeat track title for:", &TPlayerIni::DoNotRepeatTrackTitle, &TPlayerIni::DoNotRepeatTrackTitleTime},
};

// Each caption is paired with its length in minutes: 3 days is 3 × 1440 = 4320.
const std::pair<const char *, int> kIntervals[] = {{"1 hour", 60},    {"3 hours", 180},  {"6 hours", 360},
                                                   {"12 hours", 720}, {"24 hours", 1440}, {"36 hours", 2160},
                                                   {"2 days", 2880},  {"3 days", 4320},   {"5 days", 7200},
                                                   {"1 week", 10080}};

} // namespace

TfrmRepeat::TfrmRepeat(TPlayerIni &AIni, QWidget *AParent)
    : QDialog(AParent), chLastPlayed(new QCheckBox(QStringLiteral("Check last played tag"))), FIni(AIni)
{
    setObjectName(QStringLiteral("frmRepeat"));
    setWindowTitle(QStringLiteral("TrackList Repeat Protection"));
    auto *g = new QGridLayout;
    for (int r = 0; r < 4; ++r) {
        chRow[r] = new QCheckBox(QString::fromLatin1(kRepeatRows[r].caption));
        edRow[r] = new QSpinBox;
        // The upper bound, 20160 minutes, is twice the longest menu interval.
        edRow[r]->setRange(0, 20160);
        lbRow[r] = new QLabel;
        auto *menuBtn = new QToolButton;
        menuBtn->setText(QStringLiteral("..."));
        auto *menu = new QMenu(menuBtn);
        // r is captured by value, so each menu sets its own row.
        AddRepeatIntervals(menu, this, [this, r](int AMinutes) { ChooseInterval(r, AMinutes); });
        menuBtn->setMenu(menu);
        menuBtn->setPopupMode(QToolButton::InstantPopup);
        g->addWidget(chRow[r], r, 0);
        g->addWidget(edRow[r], r, 1);
        g->addWidget(menuBtn, r, 2);
        g->addWidget(lbRow[r], r, 3);
        chRow[r]->setChecked(FIni.*kRepeatRows[r].on);
        edRow[r]->setValue(FIni.*kRepeatRows[r].minutes);
        // Called once by hand because the value was set before valueChanged is connected.
        UpdateMinutesLabelFromUpDown(edRow[r], lbRow[r]);
        connect(edRow[r], &QSpinBox::valueChanged, this, [this, r] { UpdateMinutesLabelFromUpDown(edRow[r], lbRow[r]); });
    }
    chLastPlayed->setChecked(FIni.TrackListCheckLastPlayed);
    auto *v = new QVBoxLayout(this);
    v->addLayout(g);
    v->addWidget(chLastPlayed);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto *artists = buttons->addButton(QStringLiteral("Multiple Artists"), QDialogButtonBox::ActionRole);
    v->addWidget(buttons);
    // The artist dialog writes FIni on its own OK, whatever this dialog's OK or Cancel does later.
    connect(artists, &QPushButton::clicked, this, [this] { ShowMultipleArtistsDialog(FIni); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        Save();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    TranslateCaptions(this, QStringLiteral("TrackListRepeat.Captions"), false);
}

void AddRepeatIntervals(QMenu *AMenu, QObject *AContext, const std::function<void(int AMinutes)> &AChoose)
{
    for (const auto &[caption, minutes] : kIntervals) {
        // Copied into a plain variable because lambdas cannot capture structured bindings before
        // C++20. AContext ends these connections when it is destroyed.
        const int m = minutes;
        QObject::connect(AMenu->addAction(QString::fromLatin1(caption)), &QAction::triggered, AContext,
                         [AChoose, m] { AChoose(m); });
    }
}

void TfrmRepeat::ChooseInterval(int ARow, int AMinutes)
{
    edRow[ARow]->setValue(AMinutes);
    // setValue emits no valueChanged when the value is unchanged, so the label is updated here as
    // well.
    UpdateMinutesLabelFromUpDown(edRow[ARow], lbRow[ARow]);
}

void TfrmRepeat::Save()
{
    for (int r = 0; r < 4; ++r) {
        FIni.*kRepeatRows[r].on = chRow[r]->isChecked();
        FIni.*kRepeatRows[r].minutes = edRow[r]->value();
    }
    FIni.TrackListCheckLastPlayed = chLastPlayed->isChecked();
}

TMultipleArtistsFrm::TMultipleArtistsFrm(TPlayerIni &AIni, QWidget *AParent)
    : QDialog(AParent), chSeparate(new QCheckBox(QStringLiteral("Extract individual artists for repeat protection"))),
      mmSeparators(new QPlainTextEdit), FIni(AIni)
{
    setObjectName(QStringLiteral("MultipleArtistsFrm"));
    setWindowTitle(QStringLiteral("Multiple Artists"));
    auto *v = new QVBoxLayout(this);
    v->addWidget(chSeparate);
    v->addWidget(new QLabel(QStringLiteral("Artist separators (one per line)")));
    v->addWidget(mmSeparators);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    v->addWidget(buttons);
    chSeparate->setChecked(FIni.SeparateArtists);
    mmSeparators->setPlainText(FIni.ArtistSeparator.join(QLatin1Char('\n')));
    // The separator box is enabled only while the checkbox is ticked, both here and on every
    // toggle.
    mmSeparators->setEnabled(chSeparate->isChecked());
    connect(chSeparate, &QCheckBox::toggled, mmSeparators, &QWidget::setEnabled);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        Save();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    TranslateCaptions(this, QStringLiteral("MultipleArtists"), false);
}

void TMultipleArtistsFrm::Save()
{
    FIni.SeparateArtists = chSeparate->isChecked();
    // Split on LF only, with empty parts kept, so a trailing blank line gives an empty separator.
    FIni.ArtistSeparator = mmSeparators->toPlainText().split(QLatin1Char('\n'));
    // The next repeat check rebuilds its separators from the new lines.
    orvanta::ClearArtistSeparators();
}

bool ShowRepeatDialog(TPlayerIni &AIni)
{
    // Runs modally on the stack and returns true only when OK was pressed, after Save.
    TfrmRepeat d(AIni);
    return d.exec() == QDialog::Accepted;
}

bool ShowMultipleArtistsDialog(TPlayerIni &AIni)
{
    TMultipleArtistsFrm d(AIni);
    return d.exec() == QDialog::Accepted;
}
