/*
 * TfrmAddTrackList edits a track-list item: its source playlist or folder, its play mode,
 * recursion and repeat-protection override. The item text is parsed with TrackListFieldsOf and
 * rebuilt with BuildTrackListItem. For the ordered modes the dialog also shows the list's position
 * in the main track list and can move it. The result is left in res, either the item text or, from
 * "Create event...", a "series advance" command. The command goes to EventRes, OnCreateEvent or
 * the global handler, in that order of preference.
 */
#include "player/ui/items/tracklist_dialog.h"

#include "audio/playlist/tracklist.h"
#include "core/ui/com_translate.h"
#include "core/ui/mz_dialogs.h"
#include "core/util/mz_utils_msgbox.h"
#include "player/items/item_texts.h"
#include "player/tracklist.h"
#include "player/ui/items/repeat_dialogs.h"
#include "core/settings/com_settingsglobals.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Yields null when MainTrackList is null or not a TTrackList, so every caller checks before use.
TTrackList *mainTrackList()
{
    return dynamic_cast<TTrackList *>(MainTrackList);
}

} // namespace

TfrmAddTrackList::TfrmAddTrackList(const QString &AItem, QWidget *AParent)
    : QDialog(AParent), edSource(new QLineEdit), rbRandom(new QRadioButton(QStringLiteral("Random"))),
      rbInOrder(new QRadioButton(QStringLiteral("In order"))), rbSeries(new QRadioButton(QStringLiteral("Series"))),
      chRecurse(new QCheckBox(QStringLiteral("Recurse subfolders"))),
      chIgnoreRepeat(new QCheckBox(QStringLiteral("Ignore repeat protection rules"))),
      lbPosition(new QLabel(QStringLiteral("Position"))), edPosition(new QSpinBox),
      btnCreateEvent(new QPushButton(QStringLiteral("Create event..."))), btnOK(nullptr)
{
    setObjectName(QStringLiteral("frmAddTrackList"));
    setWindowTitle(QStringLiteral("Add Track List"));
    edSource->setObjectName(QStringLiteral("edSource"));
    edPosition->setObjectName(QStringLiteral("edPosition"));
    // Shown 1-based: position 1 is the first entry, index 0 in the track list.
    edPosition->setRange(1, 2000000);
    auto *v = new QVBoxLayout(this);
    auto *src = new QHBoxLayout;
    src->addWidget(edSource);
    auto *selPl = new QPushButton(QStringLiteral("Select playlist..."));
    auto *selDir = new QPushButton(QStringLiteral("Select folder..."));
    src->addWidget(selPl);
    src->addWidget(selDir);
    v->addLayout(src);
    for (QWidget *w : {static_cast<QWidget *>(rbRandom), static_cast<QWidget *>(rbInOrder),
                       static_cast<QWidget *>(rbSeries), static_cast<QWidget *>(chRecurse),
                       static_cast<QWidget *>(chIgnoreRepeat)})
        v->addWidget(w);
    auto *pos = new QHBoxLayout;
    pos->addWidget(lbPosition);
    pos->addWidget(edPosition);
    pos->addStretch();
    pos->addWidget(btnCreateEvent);
    v->addLayout(pos);
    auto *repeat = new QPushButton(QStringLiteral("Repeat protection..."));
    v->addWidget(repeat);
    connect(repeat, &QPushButton::clicked, this, [] {
        if (PlayerIni)
            ShowRepeatDialog(*PlayerIni);
    });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    btnOK = buttons->button(QDialogButtonBox::Ok);
    v->addWidget(buttons);
    // Captions are translated once here in the constructor rather than on each show.
    TranslateCaptions(this, QStringLiteral("TrackList.Captions"), false);

    if (!AItem.isEmpty()) {
        const TTrackListFields f = TrackListFieldsOf(AItem);
        edSource->setText(f.Source);
        (f.Mode == tlmSeries ? rbSeries : f.Mode == tlmRandom ? rbRandom : rbInOrder)->setChecked(true);
        chRecurse->setChecked(f.Recurse);
        chIgnoreRepeat->setChecked(f.IgnoreRepeat);
        TTrackList *tl = mainTrackList();
        // GetPositionInList is zero-based. A negative result is clamped to 0, then 1 is added for
        // display. For example, -1 shows as 1 and 4 shows as 5. Without a track list the position
        // is 1.
        FPosition = (tl ? std::max(0, tl->GetPositionInList(AItem)) : 0) + 1;
    } else {
        rbRandom->setChecked(true);
    }
    edPosition->setValue(FPosition);
    UpdateControls();
    // Resetting the flag here means only the user's later edits count as a position change.
    FPosChanged = false;

    // Signals are connected only after the initial state is set, so filling the controls triggers
    // no handlers. UpdateControls was already run once explicitly above.
    for (QRadioButton *r : {rbRandom, rbInOrder, rbSeries})
        connect(r, &QRadioButton::toggled, this, [this] { UpdateControls(); });
    connect(chRecurse, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    connect(edSource, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
    connect(edPosition, &QSpinBox::valueChanged, this, [this] { FPosChanged = true; });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OkClick(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btnCreateEvent, &QPushButton::clicked, this, [this] { CreateEventClick(); });
    connect(selPl, &QPushButton::clicked, this, [this] {
        const QString fn = QFileDialog::getOpenFileName(this, QString(), edSource->text(),
                                                        QStringLiteral("M3U Playlist (*.m3u *.m3u8)"));
        if (!fn.isEmpty())
            edSource->setText(fn);
    });
    connect(selDir, &QPushButton::clicked, this, [this] {
        QString folder = edSource->text();
        if (SelectFolder(this, folder))
            edSource->setText(folder);
    });
}

bool TfrmAddTrackList::Ordered() const
{
    return rbInOrder->isChecked() || rbSeries->isChecked();
}

void TfrmAddTrackList::UpdateControls()
{
    // Ordered modes force and lock "Ignore repeat protection". Switching back to Random unlocks it
    // but leaves it checked.
    const bool ordered = Ordered();
    if (ordered)
        chIgnoreRepeat->setChecked(true);
    chIgnoreRepeat->setEnabled(!ordered);
    lbPosition->setEnabled(ordered);
    edPosition->setEnabled(ordered);
    // Creating an event needs an ordered mode and a source, because the command embeds the current
    // item text.
    btnCreateEvent->setVisible(ordered && !edSource->text().isEmpty());
}

QString TfrmAddTrackList::Item() const
{
    TTrackListFields f;
    f.Source = edSource->text();
    // With no radio checked the mode falls back to In order, matching the parsing above.
    f.Mode = rbSeries->isChecked() ? tlmSeries : rbRandom->isChecked() ? tlmRandom : tlmInOrder;
    f.Recurse = chRecurse->isChecked();
    f.IgnoreRepeat = chIgnoreRepeat->isChecked();
    return BuildTrackListItem(f);
}

void TfrmAddTrackList::OkClick()
{
    // An empty source keeps the dialog open instead of accepting.
    if (edSource->text().isEmpty()) {
        MyMessageBox(QStringLiteral("Please select playlist/folder."), QStringLiteral("Error"), orvanta::MB_ICONERROR);
        return;
    }
    res = Item();
    // The position is written only when the user changed it, it differs from the initial value and
    // the mode is ordered. The spin value is turned back to zero-based, so 5 becomes index 4. A
    // failure only warns; the dialog still accepts.
    if (FPosChanged && edPosition->value() != FPosition && Ordered()) {
        TTrackList *tl = mainTrackList();
        if (!tl || !tl->SetPositionInList(res, edPosition->value() - 1))
            MyMessageBox(QStringLiteral("Setting position for the Track List failed. Possible causes: the Track List did "
                                        "not play yet ot track source is empty."),
                         QStringLiteral("Position"), orvanta::MB_ICONWARNING);
    }
    accept();
}

void TfrmAddTrackList::CreateEventClick()
{
    // The command is the fixed prefix followed by the item text built from the current controls.
    const QString cmd = QStringLiteral("series advance ") + Item();
    // With EventRes set, the command becomes the dialog's result and closes it. Otherwise the
    // first available callback receives it and the dialog stays open. If none is set, nothing
    // happens.
    if (EventRes) {
        res = cmd;
        accept();
    } else if (OnCreateEvent) {
        OnCreateEvent(cmd);
    } else if (const auto &handler = TrackListEventHandler()) {
        handler(cmd);
    }
}

// Name is changed only on OK, and then gets res: item text or an event command.
bool ShowAddTrackListDialog(QString &Name, const QString &Item)
{
    TfrmAddTrackList d(Item);
    if (d.exec() != QDialog::Accepted)
        return false;
    Name = d.res;
    return true;
}
