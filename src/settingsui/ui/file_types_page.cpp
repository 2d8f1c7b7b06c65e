/*
 * The File Types page edits the profile's file types directly. List row r shows file type r +
 * kFirstListedFileType, so types below that index never appear. Selecting a row runs LoadEditor,
 * which fills the editor under FLoading. Each later edit runs StoreEditor, which writes every
 * field back into the TPlFileType and refreshes that row's text and colours. Add, delete, the
 * default types and drag moves change Profile->FileTypes first and then reload or update the list.
 * The bed and skip-list buttons open sub-dialogs through the SettingsSubDialogs service, which may
 * be absent.
 */
#include "settingsui/ui/file_types_page.h"

#include "controls/color_ref.h"
#include "core/settings/com_filetypes.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/ui/mz_dialogs.h"
#include "core/util/mz_utils_msgbox.h"
#include "services/settingsui/settings_subdialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QColor ToQ(TColor AColor)
{
    // A TColor goes through ColorRef to become a QColor.
    return orvanta::toQColor(orvanta::ColorRef(AColor));
}

// The sample "Abcd": releasing the mouse on it offers the colour menu.
class TSampleLabel : public QLabel
{
public:
    using QLabel::QLabel;
    // Set by the page to pop up the colour menu; when empty, a release does nothing.
    std::function<void()> Released;

protected:
    void mouseReleaseEvent(QMouseEvent *AEvent) override
    {
        QLabel::mouseReleaseEvent(AEvent);
        // The base handler runs first; only a left-button release calls Released.
        if (Released && AEvent->button() == Qt::LeftButton)
            Released();
    }
};

// Whole decibels with their sign, as the level bars show them.
class TSignedDbBox : public QSpinBox
{
public:
    using QSpinBox::QSpinBox;

protected:
    QString textFromValue(int AValue) const override
    {
        // Positive values get a "+", e.g. 5 shows "+5", 0 shows "0" and -3 shows "-3"; the " dB"
        // suffix is added by QSpinBox.
        return AValue > 0 ? QStringLiteral("+%1").arg(AValue) : QString::number(AValue);
    }
};

QPushButton *ImageButton(QStyle::StandardPixmap AIcon, const char *AName, const char *AHint, QWidget *AParent)
{
    // An icon-only button from the style, with its caption given as a tooltip.
    auto *b = new QPushButton(AParent->style()->standardIcon(AIcon), QString(), AParent);
    b->setObjectName(QString::fromLatin1(AName));
    b->setToolTip(QString::fromLatin1(AHint));
    return b;
}

} // namespace

TFileTypesPage::TFileTypesPage(QWidget *AParent)
    : QWidget(AParent)
{
    setObjectName(QStringLiteral("ts01_FileType"));
    ListView1 = new QListWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    // Rows can be dragged within the list; the rowsMoved handler below carries the move into the
    // profile.
    ListView1->setDragDropMode(QAbstractItemView::InternalMove);
    ListView1->setFixedWidth(190);
    auto *add = ImageButton(QStyle::SP_FileDialogNewFolder, "BitBtn8", "Add", this);
    auto *del = ImageButton(QStyle::SP_TrashIcon, "BitBtn9", "Delete", this);
    auto *defaults = ImageButton(QStyle::SP_FileDialogListView, "btAddDefault", "Add default file types", this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(del);
    buttons->addWidget(defaults);
    buttons->addStretch(1);
    auto *left = new QVBoxLayout;
    left->addWidget(ListView1, 1);
    left->addLayout(buttons);

    gbFileTypes = new QGroupBox(QStringLiteral("Parameters:"), this);
    gbFileTypes->setObjectName(QStringLiteral("gbFileTypes"));
    auto *form = new QFormLayout(gbFileTypes);
    const auto named = [](auto *AWidget, const char *AName) {
        AWidget->setObjectName(QString::fromLatin1(AName));
        return AWidget;
    };
    ed_Name = named(new QLineEdit, "ed_Name");
    ed_ID = named(new QLineEdit, "ed_ID");
    auto *sample = new TSampleLabel(QStringLiteral("Abcd"));
    Panel1 = named(sample, "Panel1");
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setAutoFillBackground(true);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFixedSize(90, 24);
    auto *reset = named(new QPushButton(QStringLiteral("Reset")), "Button8");
    auto *colours = new QHBoxLayout;
    colours->addWidget(Panel1);
    colours->addWidget(reset);
    colours->addStretch(1);
    tb_adamp = named(new TSignedDbBox, "tb_adamp");
    // Amplification is limited to -20..+20 dB.
    tb_adamp->setRange(-20, 20);
    tb_adamp->setSuffix(QStringLiteral(" dB"));
    cbFTTitle = named(new QComboBox, "cbFTTitle");
    cbFTTitle->addItems({QStringLiteral("Use track title"), QStringLiteral("Use custom title"),
                         QStringLiteral("Do not send title")});
    edFTTitleFormat = named(new QLineEdit, "edFTTitleFormat");
    chFileTypeReport = named(new QCheckBox(QStringLiteral("Include tracks of this type in report")), "chFileTypeReport");
    chFTVoiceTrack = named(new QCheckBox(QStringLiteral("Treat as a Voice Track")), "chFTVoiceTrack");
    chUseFTBed = named(new QCheckBox(QStringLiteral("Use bed for playback")), "chUseFTBed");
    auto *bed = named(new QPushButton(QStringLiteral("...")), "btSelectFTBed");
    chFTSkipAfterEvent = named(new QCheckBox(QStringLiteral("Skip after scheduled tracks")), "chFTSkipAfterEvent");
    chSkipAfterFT = named(new QCheckBox(QStringLiteral("Skip after file types")), "chSkipAfterFT");
    btSelectFT = named(new QPushButton(QStringLiteral("...")), "btSelectFT");
    chSkipBeforeFT = named(new QCheckBox(QStringLiteral("Skip before file types")), "chSkipBeforeFT");
    btSelectFT2 = named(new QPushButton(QStringLiteral("...")), "btSelectFT2");
    chFTDoNotUpdatePlaycount =
        named(new QCheckBox(QStringLiteral("Do not update playcount and last played")), "chFTDoNotUpdatePlaycount");
    cbIdentSearch = named(new QComboBox, "cbIdentSearch");
    cbIdentSearch->addItems({QStringLiteral("Artist, Title and Track Type tag"), QStringLiteral("Track Type tag only")});
    edFileTypeFolder = named(new QLineEdit, "edFileTypeFolder");
    auto *folder = named(new QPushButton(QStringLiteral("...")), "btSelectFTFolder");
    const auto withButton = [](QWidget *AMain, QPushButton *AButton) {
        auto *row = new QHBoxLayout;
        row->addWidget(AMain, 1);
        row->addWidget(AButton);
        return row;
    };
    form->addRow(QStringLiteral("Name:"), ed_Name);
    form->addRow(QStringLiteral("Identifier:"), ed_ID);
    form->addRow(QStringLiteral("Playlist colour:"), colours);
    form->addRow(QStringLiteral("Amp"), tb_adamp);
    form->addRow(QStringLiteral("Broadcasting title:"), cbFTTitle);
    // Rows with an empty label put their widget in the field column, under the labelled fields.
    form->addRow(QString(), edFTTitleFormat);
    form->addRow(QString(), chFileTypeReport);
    form->addRow(QString(), chFTVoiceTrack);
    form->addRow(QString(), withButton(chUseFTBed, bed));
    form->addRow(QString(), chFTSkipAfterEvent);
    form->addRow(QString(), withButton(chSkipAfterFT, btSelectFT));
    form->addRow(QString(), withButton(chSkipBeforeFT, btSelectFT2));
    form->addRow(QString(), chFTDoNotUpdatePlaycount);
    form->addRow(QStringLiteral("Look for identifier in"), cbIdentSearch);
    form->addRow(QStringLiteral("File Type folder:"), withButton(edFileTypeFolder, folder));

    auto *main = new QHBoxLayout(this);
    main->addLayout(left);
    main->addWidget(gbFileTypes, 1);

    connect(ListView1, &QListWidget::currentRowChanged, this, [this] { LoadEditor(); });
    connect(ListView1->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int AFrom, int, const QModelIndex &, int ATo) {
                // The model reports the row before which the item lands, so a move down counts the
                // moved row itself: row 1 dropped before row 4 ends at row 3, so MoveRow(1, 3) is
                // called.
                MoveRow(AFrom, ATo > AFrom ? ATo - 1 : ATo);
            },
            // The list finishes its own drop before it is reloaded.
            Qt::QueuedConnection);
    // Every change stores the whole editor; StoreEditor ignores the signals fired while LoadEditor
    // fills the fields.
    for (QLineEdit *e : {ed_Name, ed_ID, edFTTitleFormat, edFileTypeFolder})
        connect(e, &QLineEdit::textChanged, this, &TFileTypesPage::StoreEditor);
    for (QCheckBox *c : {chFileTypeReport, chFTVoiceTrack, chUseFTBed, chFTSkipAfterEvent, chSkipAfterFT,
                         chSkipBeforeFT, chFTDoNotUpdatePlaycount})
        connect(c, &QCheckBox::toggled, this, &TFileTypesPage::StoreEditor);
    for (QComboBox *c : {cbFTTitle, cbIdentSearch})
        connect(c, &QComboBox::currentIndexChanged, this, &TFileTypesPage::StoreEditor);
    connect(tb_adamp, &QSpinBox::valueChanged, this, &TFileTypesPage::StoreEditor);
    connect(add, &QPushButton::clicked, this, &TFileTypesPage::AddClick);
    connect(del, &QPushButton::clicked, this, &TFileTypesPage::DeleteClick);
    connect(defaults, &QPushButton::clicked, this, &TFileTypesPage::AddDefaultClick);
    // Reset puts the playlist's own font and background colours into the sample and stores them.
    connect(reset, &QPushButton::clicked, this, [this] {
        const TPlaylistColors playlist = PlaylistColors();
        FSampleFont = playlist.Font;
        FSampleBackground = playlist.Background;
        ShowSample();
        StoreEditor();
    });
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("pmFTColors"));
    menu->addAction(QStringLiteral("Change font color..."), this, [this] { PickSampleColor(true); })
        ->setObjectName(QStringLiteral("Changefontcolor1"));
    menu->addAction(QStringLiteral("Change background color..."), this, [this] { PickSampleColor(false); })
        ->setObjectName(QStringLiteral("Changebackcolor1"));
    // The menu opens at the sample's bottom-left corner.
    sample->Released = [this, menu] { menu->popup(Panel1->mapToGlobal(QPoint(0, Panel1->height()))); };
    connect(bed, &QPushButton::clicked, this, [this] {
        ISettingsSubDialogs *d = orvanta::SettingsSubDialogs();
        // Needs both a selected file type and the sub-dialog service; the dialog edits the file
        // type in place.
        if (TPlFileType *t = Selected(); t && d)
            d->ShowFileTypeBed(*t, QStringLiteral("Bed level:"), this);
    });
    connect(btSelectFT, &QPushButton::clicked, this, [this] {
        ISettingsSubDialogs *d = orvanta::SettingsSubDialogs();
        if (TPlFileType *t = Selected(); t && d)
            d->ShowSelectFileTypes(t->SkipFTList, this);
    });
    connect(btSelectFT2, &QPushButton::clicked, this, [this] {
        ISettingsSubDialogs *d = orvanta::SettingsSubDialogs();
        if (TPlFileType *t = Selected(); t && d)
            d->ShowSelectFileTypes(t->SkipBeforeFTList, this);
    });
    connect(folder, &QPushButton::clicked, this, [this] {
        // SelectFolder edits chosen in place; setting the text fires textChanged, which stores the
        // folder.
        QString chosen = edFileTypeFolder->text();
        if (Selected() && SelectFolder(this, chosen))
            edFileTypeFolder->setText(chosen);
    });
    // Nothing is selected yet, so the whole editor starts disabled.
    UpdateEditorEnabling();
}

TPlaylistColors TFileTypesPage::PlaylistColors() const
{
    // Without a profile, default-constructed colours are returned.
    if (!Profile)
        return {};
    return {Profile->MainFont->Color, Profile->PlaylistBg};
}

TPlFileType *TFileTypesPage::Selected() const
{
    const int index = SelectedFileType();
    // A non-negative index implies SelectedFileType found a profile, so Profile is not null here.
    return index >= 0 ? Profile->FileTypes->Items(index) : nullptr;
}

int TFileTypesPage::SelectedFileType() const
{
    const int row = ListView1->currentRow();
    // Row 0 maps to file type kFirstListedFileType; a row with no file type behind it gives -1.
    if (!Profile || row < 0 || row + kFirstListedFileType >= Profile->FileTypes->Count())
        return -1;
    return row + kFirstListedFileType;
}

void TFileTypesPage::LoadList(bool ASelectFirst)
{
    // FLoading keeps StoreEditor from writing while the list is rebuilt.
    FLoading = true;
    ListView1->clear();
    const TPlaylistColors playlist = PlaylistColors();
    for (int i = kFirstListedFileType; Profile && i < Profile->FileTypes->Count(); ++i) {
        const TPlFileType *t = Profile->FileTypes->Items(i);
        auto *item = new QListWidgetItem(t->Name, ListView1);
        // clNone means the type has no colour of its own, so the playlist colour is shown.
        item->setBackground(ToQ(t->BackColor == clNone ? playlist.Background : t->BackColor));
        item->setForeground(ToQ(t->Color == clNone ? playlist.Font : t->Color));
    }
    QPalette p = ListView1->palette();
    // The list's base colour is the playlist background, so empty space matches the rows.
    p.setColor(QPalette::Base, ToQ(playlist.Background));
    ListView1->setPalette(p);
    FLoading = false;
    // Without ASelectFirst the cleared list has no current row until the caller selects one.
    if (ASelectFirst && ListView1->count() > 0)
        ListView1->setCurrentRow(0);
    // Runs even with no selection, so the editor's enabling always matches the list.
    LoadEditor();
}

void TFileTypesPage::SelectFileType(int AIndex)
{
    // AIndex is a file type index, so it is turned back into a list row.
    ListView1->setCurrentRow(AIndex - kFirstListedFileType);
    ListView1->scrollToItem(ListView1->currentItem());
    ed_ID->setFocus();
}

void TFileTypesPage::UpdateEditorEnabling()
{
    const bool any = Selected() != nullptr;
    // With no selection every control in the group box is disabled.
    for (QWidget *w : gbFileTypes->findChildren<QWidget *>())
        w->setEnabled(any);
    if (!any)
        return;
    // The combo index is compared to ftCustomTitle, so the order of cbFTTitle's items matters.
    edFTTitleFormat->setEnabled(cbFTTitle->currentIndex() == ftCustomTitle);
    // Each skip-list button is active only while its checkbox is checked.
    btSelectFT->setEnabled(chSkipAfterFT->isChecked());
    btSelectFT2->setEnabled(chSkipBeforeFT->isChecked());
}

void TFileTypesPage::LoadEditor()
{
    // The setters below fire the signals tied to StoreEditor; FLoading stops them from writing a
    // half-loaded mix of old and new values into the file type.
    FLoading = true;
    // With no selection the fields keep their old contents but are disabled.
    if (const TPlFileType *t = Selected()) {
        const TFileTypeEditorValues v = LoadFileTypeEditor(*t, PlaylistColors());
        ed_Name->setText(v.Name);
        ed_ID->setText(v.Id);
        cbIdentSearch->setCurrentIndex(v.IdentSearch);
        edFileTypeFolder->setText(v.Folders);
        FSampleFont = v.SampleFont;
        FSampleBackground = v.SampleBackground;
        tb_adamp->setValue(v.Amp);
        cbFTTitle->setCurrentIndex(v.Title);
        edFTTitleFormat->setText(v.TitleFormat);
        chFileTypeReport->setChecked(v.IncludeInReport);
        chFTVoiceTrack->setChecked(v.VoiceTrack);
        chUseFTBed->setChecked(v.UseBed);
        chFTSkipAfterEvent->setChecked(v.SkipAfterScheduled);
        chSkipAfterFT->setChecked(v.SkipAfterFileTypes);
        chSkipBeforeFT->setChecked(v.SkipBeforeFileTypes);
        chFTDoNotUpdatePlaycount->setChecked(v.DoNotUpdatePlaycount);
        ShowSample();
    }
    UpdateEditorEnabling();
    FLoading = false;
}

void TFileTypesPage::ShowSample()
{
    QPalette p = Panel1->palette();
    p.setColor(QPalette::Window, ToQ(FSampleBackground));
    p.setColor(QPalette::WindowText, ToQ(FSampleFont));
    Panel1->setPalette(p);
}

void TFileTypesPage::StoreEditor()
{
    // Nothing is written while loading or with no selection.
    TPlFileType *t = Selected();
    if (FLoading || !t)
        return;
    TFileTypeEditorValues v;
    v.Name = ed_Name->text();
    v.Id = ed_ID->text();
    v.IdentSearch = cbIdentSearch->currentIndex();
    v.Folders = edFileTypeFolder->text();
    v.SampleFont = FSampleFont;
    v.SampleBackground = FSampleBackground;
    v.Amp = tb_adamp->value();
    v.Title = cbFTTitle->currentIndex();
    v.TitleFormat = edFTTitleFormat->text();
    v.IncludeInReport = chFileTypeReport->isChecked();
    v.VoiceTrack = chFTVoiceTrack->isChecked();
    v.UseBed = chUseFTBed->isChecked();
    v.SkipAfterScheduled = chFTSkipAfterEvent->isChecked();
    v.SkipAfterFileTypes = chSkipAfterFT->isChecked();
    v.SkipBeforeFileTypes = chSkipBeforeFT->isChecked();
    v.DoNotUpdatePlaycount = chFTDoNotUpdatePlaycount->isChecked();
    // Colours are passed along with the playlist colours for StoreFileTypeEditor to use.
    StoreFileTypeEditor(v, PlaylistColors(), *t);
    // Enabling is refreshed after edits such as changing the title mode or a skip checkbox.
    UpdateEditorEnabling();
    // The row is updated in place rather than reloading the list, so the selection and scroll stay
    // put.
    if (QListWidgetItem *item = ListView1->currentItem()) {
        const TPlaylistColors playlist = PlaylistColors();
        item->setText(t->Name);
        item->setBackground(ToQ(t->BackColor == clNone ? playlist.Background : t->BackColor));
        item->setForeground(ToQ(t->Color == clNone ? playlist.Font : t->Color));
    }
}

void TFileTypesPage::PickSampleColor(bool AFont)
{
    // target refers to the member being picked, so one path serves both the font and the
    // background.
    TColor &target = AFont ? FSampleFont : FSampleBackground;
    QColor color = ToQ(target);
    // A cancelled picker leaves the colour as it was; StoreEditor still runs afterwards.
    if (orvanta::PickColorWithCustoms(color, Profile->CustomColors, this)) {
        target = TColor(orvanta::fromQColor(color));
        ShowSample();
    }
    ed_Name->setFocus();
    StoreEditor();
}

void TFileTypesPage::AddClick()
{
    if (!Profile)
        return;
    // AddNumberedFileType returns the new type's index, which is selected after the reload.
    const int index = AddNumberedFileType(*Profile->FileTypes);
    LoadList(false);
    SelectFileType(index);
    ListView1->scrollToBottom();
}

void TFileTypesPage::DeleteClick()
{
    const int index = SelectedFileType();
    // Nothing happens without a selection or unless the user answers Yes.
    if (index < 0 || MyMessageBox(LangStrings[31], QStringLiteral("Delete"),
                                  orvanta::MB_YESNO | orvanta::MB_ICONQUESTION) != orvanta::IDYES)
        return;
    Profile->FileTypes->Delete(index);
    // Only that row is removed instead of reloading; the list's current row moves on, and
    // LoadEditor then shows the new selection.
    delete ListView1->takeItem(index - kFirstListedFileType);
    LoadEditor();
}

void TFileTypesPage::AddDefaultClick()
{
    if (!Profile || MyMessageBox(LangStrings[65], QStringLiteral("Default file types"),
                                 orvanta::MB_YESNO | orvanta::MB_ICONQUESTION) != orvanta::IDYES)
        return;
    // After confirmation the default types are added and the list is reloaded with no selection.
    Profile->AddDefaultFileTypes();
    LoadList(false);
}

void TFileTypesPage::MoveRow(int AFrom, int ATo)
{
    const int count = Profile ? Profile->FileTypes->Count() : 0;
    // List rows become file type indices; moving a type onto itself or past the end is ignored.
    const int from = AFrom + kFirstListedFileType, to = ATo + kFirstListedFileType;
    if (from == to || from >= count || to >= count)
        return;
    Profile->FileTypes->Move(from, to);
    LoadList(false);
    // After the reload, the moved type is selected again at its new row.
    ListView1->setCurrentRow(ATo);
}
