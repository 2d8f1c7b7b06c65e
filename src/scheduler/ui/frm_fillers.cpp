/*
 * Provides the two sweeper dialogs. TFillersFrm edits the four filler settings of one TSchedule
 * event: the caller fills it with LoadFrom and reads it back with StoreTo after OK. TSweeperRptFrm
 * edits the four program-wide repeat-protection values held in a TPlayerIni, and writes them
 * straight into that object when OK is pressed. ShowSweeperRptForm opens it on the global
 * PlayerIni. Both dialogs share one button row whose "?" opens the sweepers help page. TFillersFrm
 * reaches the repeat-protection dialog only through its ShowRepeatProtection seam.
 */
#include "scheduler/ui/frm_fillers.h"

#include "core/schedule/schedule.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/ui/com_translate.h"
#include "core/ui/mz_dialogs.h"
#include "core/ui/mz_forms.h"
#include "player/ui/items/repeat_dialogs.h"
#include "scheduler/ui/form_parts.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::scheduler {

namespace {

void showSweeperHelpPage()
{
    // Opens the sweepers topic inside the program's help file.
    ShowHtmlHelp(GetHelpFileName() + QStringLiteral("::/sweepers.htm"));
}

// "OK", "Cancel" and "?" at the bottom of a dialog; OK runs AOk before accepting.
QDialogButtonBox *sweeperButtonRow(QDialog *ADialog, const std::function<void()> &AOk)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QPushButton *help = buttons->addButton(QStringLiteral("?"), QDialogButtonBox::HelpRole);
    QObject::connect(help, &QPushButton::clicked, ADialog, [] { showSweeperHelpPage(); });
    // AOk runs before accept, so a save happens while the dialog is still open. Cancel skips AOk
    // entirely, so nothing is written.
    QObject::connect(buttons, &QDialogButtonBox::accepted, ADialog, [ADialog, AOk] {
        AOk();
        ADialog->accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, ADialog, &QDialog::reject);
    return buttons;
}

} // namespace

// Keeps a reference to AIni, so the TPlayerIni must outlive the dialog.
TSweeperRptFrm::TSweeperRptFrm(TPlayerIni &AIni, QWidget *AParent) : QDialog(AParent), FIni(AIni)
{
    setObjectName(QStringLiteral("SweeperRptFrm"));
    setWindowTitle(QStringLiteral("Sweeper repeat protection"));
    cbNoRptArtist = named(new QCheckBox(QStringLiteral("Do not repeat artist for:")), "cbNoRptArtist");
    uNoRptArt = named(new QSpinBox, "uNoRptArt");
    Label8 = named(new QLabel, "Label8");
    cbNoRptTrack = named(new QCheckBox(QStringLiteral("Do not repeat track for:")), "cbNoRptTrack");
    uNoRptTrack = named(new QSpinBox, "uNoRptTrack");
    Label13 = named(new QLabel, "Label13");
    auto *g = new QGridLayout;
    // One table row per protection (artist, then track) lets both rows share the same setup loop,
    // with r doubling as the grid row.
    const struct
    {
        QCheckBox *Box;
        QSpinBox *Minutes;
        QLabel *Breakdown;
    } rows[2] = {{cbNoRptArtist, uNoRptArt, Label8}, {cbNoRptTrack, uNoRptTrack, Label13}};
    for (int r = 0; r < 2; ++r) {
        // The range tops out at 20160 minutes, which is 14 days.
        rows[r].Minutes->setRange(0, 20160);
        auto *pick = new QToolButton;
        pick->setText(QString(QChar(0x25BE)));
        auto *pmInterval = new QMenu(pick);
        pmInterval->setObjectName(QStringLiteral("pmInterval"));
        // Captures r by value, so each row's interval menu sets only its own spin box.
        AddRepeatIntervals(pmInterval, this, [this, r](int AMinutes) { ChooseInterval(r, AMinutes); });
        pick->setMenu(pmInterval);
        pick->setPopupMode(QToolButton::InstantPopup);
        g->addWidget(rows[r].Box, r, 0);
        g->addWidget(rows[r].Minutes, r, 1);
        g->addWidget(pick, r, 2);
        g->addWidget(new QLabel(QStringLiteral("min")), r, 3);
        g->addWidget(rows[r].Breakdown, r, 4);
        QSpinBox *minutes = rows[r].Minutes;
        QLabel *label = rows[r].Breakdown;
        // Keeps the breakdown label next to each spin box in step with every value change.
        connect(minutes, &QSpinBox::valueChanged, this, [minutes, label] { UpdateMinutesLabelFromUpDown(minutes, label); });
    }
    auto *v = new QVBoxLayout(this);
    v->addLayout(g);
    v->addWidget(sweeperButtonRow(this, [this] { Save(); }));
    // The captions come from the track-list repeat section, so the translated title is then
    // renamed to say "Sweeper".
    TranslateCaptions(this, QStringLiteral("TrackListRepeat.Captions"), false);
    QString caption = windowTitle();
    caption.replace(QStringLiteral("Track List"), QStringLiteral("Sweeper"));
    caption.replace(QStringLiteral("TrackList"), QStringLiteral("Sweeper"));
    setWindowTitle(caption);
    ApplyAuxFont(this);
    // Values are loaded only after the rows are wired.
    cbNoRptArtist->setChecked(FIni.SwDoNotRepeatArtist);
    uNoRptArt->setValue(FIni.SwDoNotRepeatArtistTime);
    cbNoRptTrack->setChecked(FIni.SwDoNotRepeatTrack);
    uNoRptTrack->setValue(FIni.SwDoNotRepeatTrackTime);
    // setValue emits no signal when the value is unchanged (for example 0), so the labels are
    // refreshed explicitly here.
    UpdateMinutesLabelFromUpDown(uNoRptArt, Label8);
    UpdateMinutesLabelFromUpDown(uNoRptTrack, Label13);
}

void TSweeperRptFrm::ChooseInterval(int ARow, int AMinutes)
{
    // Row 0 selects the artist controls, and any other row selects the track controls.
    QSpinBox *minutes = ARow == 0 ? uNoRptArt : uNoRptTrack;
    minutes->setValue(AMinutes);
    // Updates the label explicitly as well, which covers the case where the chosen value equals
    // the current one.
    UpdateMinutesLabelFromUpDown(minutes, ARow == 0 ? Label8 : Label13);
}

void TSweeperRptFrm::Save()
{
    // Writes directly into the shared settings object; it is reached only through OK.
    FIni.SwDoNotRepeatArtist = cbNoRptArtist->isChecked();
    FIni.SwDoNotRepeatArtistTime = uNoRptArt->value();
    FIni.SwDoNotRepeatTrack = cbNoRptTrack->isChecked();
    FIni.SwDoNotRepeatTrackTime = uNoRptTrack->value();
}

bool ShowSweeperRptForm(QWidget *AParent)
{
    // With no PlayerIni loaded, returns false without showing anything.
    if (!PlayerIni)
        return false;
    TSweeperRptFrm f(*PlayerIni, AParent);
    return f.exec() == QDialog::Accepted;
}

TFillersFrm::TFillersFrm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("FillersFrm"));
    setWindowTitle(QStringLiteral("Fillers"));
    // The default seams open the folder picker and the repeat-protection dialog; tests can replace
    // both.
    AskFolder = [this](QString &AFolder) { return SelectFolder(this, AFolder); };
    ShowRepeatProtection = [this] { ShowSweeperRptForm(this); };
    edFillers = named(new QLineEdit, "edFillers");
    btFolder = named(new QPushButton(QStringLiteral("...")), "Button3");
    uFillerAmt = named(new QSpinBox, "uFillerAmt");
    // The maximum fill runs from 0 to 1800 seconds and starts at 90.
    uFillerAmt->setRange(0, 1800);
    uFillerAmt->setValue(90);
    chSubfolders = named(new QCheckBox(QStringLiteral("Include subfolders")), "chSubfolders");
    chAllowMax = named(new QCheckBox(QStringLiteral("Allow inserting a sweeper instead of two or more tracks")),
                       "chAllowMax");
    btRepeat = named(new QPushButton(QStringLiteral("Repeat protection...")), "btRepeat");

    auto *v = new QVBoxLayout(this);
    v->addWidget(named(new QLabel(QStringLiteral("Folder with fillers:")), "Label1"));
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(edFillers, 1);
    folderRow->addWidget(btFolder);
    v->addLayout(folderRow);
    auto *amountRow = new QHBoxLayout;
    amountRow->addWidget(named(new QLabel(QStringLiteral("Maximum time to fill:")), "Label2"));
    amountRow->addWidget(uFillerAmt);
    amountRow->addWidget(named(new QLabel(QStringLiteral("sec")), "Label3"));
    amountRow->addStretch();
    v->addLayout(amountRow);
    v->addWidget(chSubfolders);
    v->addWidget(chAllowMax);
    auto *repeatRow = new QHBoxLayout;
    repeatRow->addWidget(btRepeat);
    repeatRow->addStretch();
    v->addLayout(repeatRow);
    // OK saves nothing here. The caller must call StoreTo after exec to take the values.
    v->addWidget(sweeperButtonRow(this, [] {}));
    // Matches the browse button's height to the line edit so the folder row lines up.
    btFolder->setFixedHeight(edFillers->sizeHint().height());

    connect(btFolder, &QPushButton::clicked, this, [this] {
        // The picker starts from the current text, and a cancel leaves that text as it was.
        QString folder = edFillers->text();
        if (AskFolder(folder))
            edFillers->setText(folder);
    });
    connect(btRepeat, &QPushButton::clicked, this, [this] { ShowRepeatProtection(); });
    TranslateCaptions(this, QStringLiteral("SweeperFrm.Captions"), false);
    ApplyStandardFont(this);
}

void TFillersFrm::LoadFrom(const TSchedule &AEvent)
{
    edFillers->setText(AEvent.FillersSource);
    // The spin box clamps to 0..1800, so a stored 3000 loads as 1800 and is saved back as 1800 by
    // StoreTo.
    uFillerAmt->setValue(AEvent.FillerMaxAmount);
    chSubfolders->setChecked(AEvent.FillersRecurse);
    chAllowMax->setChecked(AEvent.FillerAllowMax);
}

void TFillersFrm::StoreTo(TSchedule &AEvent) const
{
    AEvent.FillersSource = edFillers->text();
    AEvent.FillerMaxAmount = uFillerAmt->value();
    AEvent.FillersRecurse = chSubfolders->isChecked();
    AEvent.FillerAllowMax = chAllowMax->isChecked();
}

} // namespace orvanta::scheduler
