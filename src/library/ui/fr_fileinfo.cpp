/*
 * Shows and edits the tags of the playlist item that has focus on the active page, with a cover, a
 * line of file and play information, and a file name field. UpdateTagEdit picks the file and asks
 * the background readers for it under a new FTagId. ShowReaderResult accepts only the answer for
 * the current FTagId, fills the fields through ShowEntry and passes any picture to the resizer
 * under a new FImageId. PictureResized likewise draws only the newest picture. Editing a field
 * sets FEditing, which stops UpdateTagEdit from replacing the fields until Save or Discard clears
 * it.
 */
#include "library/ui/fr_fileinfo.h"

#include "audio/engine/audio_enginebass.h"
#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "controls/mz_picture.h"
#include "core/items/ov_filetypes.h"
#include "core/items/ov_macros.h"
#include "core/items/ov_specialitems.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/ui/com_translate.h"
#include "core/util/mz_datetime.h"
#include "core/util/mz_system.h"
#include "core/util/mz_utils_msgbox.h"
#include "services/frames/playlist_frame.h"
#include "library/info/fileinfo_readers.h"
#include "library/info/id3v1.h"
#include "library/info/tag_manager.h"
#include "library/ui/frm_coverview.h"
#include "library/ui/mz_tags_list.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/player_globals.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::library {

namespace {

// Sets the object name that the translation calls and the menu code look widgets up by, and
// returns the same widget so it can be used inline.
template <class T> T *named(T *AWidget, const char *AName)
{
    AWidget->setObjectName(QLatin1String(AName));
    return AWidget;
}

// A frameless line edit, so the grid reads as a form rather than a column of boxes.
QLineEdit *field(QWidget *AParent, const char *AName)
{
    auto *e = named(new QLineEdit(AParent), AName);
    e->setFrame(false);
    return e;
}

// The caption's minimum width is fixed at its own size hint so that GridMinimumWidth can add the
// captions' widths up. Making the field its buddy passes the caption's mnemonic focus on to that
// field.
QLabel *caption(const char *AName, const QString &AText, QWidget *ABuddy, QWidget *AParent)
{
    auto *l = named(new QLabel(AText, AParent), AName);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::gray);
    l->setPalette(p);
    l->setBuddy(ABuddy);
    l->setMinimumWidth(l->sizeHint().width());
    return l;
}

// The cover box's side in logical pixels; FollowWidth also uses it as the width the cover takes
// from the row.
constexpr int CoverBox = 83;

} // namespace

TFileInfoFr::TFileInfoFr(const QString &AHelperProgram, QWidget *AParent)
    : QWidget(AParent), FReaders(new TFileInfoReaders(this)), FResizer(new TPictureResizer(AHelperProgram, this))
{
    setObjectName(QStringLiteral("FileInfoFr"));
    BuildControls();
    connect(FReaders, &TFileInfoReaders::Ready, this, &TFileInfoFr::ShowReaderResult);
    connect(FResizer, &TPictureResizer::Resized, this, &TFileInfoFr::PictureResized);
    FInfoFont = mpinfo->font();
    // Empties the fields and advances both request ids, so that nothing from an earlier request is
    // shown; the panel stays disabled until UpdateTagEdit finds a playable item.
    ClearPanel();
    Panel1->setEnabled(false);
    TranslateCaptions(this, QStringLiteral("FileInfo.Captions"), false);
    TranslateProperty(this, GetLangFileName(), QStringLiteral("FileInfo.Hints"), QStringLiteral("Hint"), false);
}

TFileInfoFr::~TFileInfoFr() = default;

void TFileInfoFr::BuildControls()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Panel1 = named(new QWidget(this), "Panel1");
    outer->addWidget(Panel1);
    auto *row = new QHBoxLayout(Panel1);
    row->setContentsMargins(2, 2, 2, 2);

    PaintBox1 = named(new QWidget(Panel1), "PaintBox1");
    PaintBox1->setFixedSize(CoverBox, CoverBox);
    PaintBox1->setCursor(Qt::PointingHandCursor);
    // The box is a plain widget: eventFilter paints it and handles its clicks and context menu.
    PaintBox1->installEventFilter(this);
    row->addWidget(PaintBox1, 0, Qt::AlignTop);

    GP = named(new QWidget(Panel1), "GP");
    auto *grid = new QGridLayout(GP);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(1);
    grid->setHorizontalSpacing(4);
    artist = field(GP, "artist");
    year = field(GP, "year");
    title = field(GP, "title");
    ComboBox1 = named(new QComboBox(GP), "ComboBox1");
    ComboBox1->setEditable(true);
    ComboBox1->setFrame(false);
    // The genre list is editable, so a genre that is not among the ID3v1 names can still be typed.
    ComboBox1->addItems(ID3v1Genres());
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBox1->setMinimumContentsLength(3);
    album = field(GP, "album");
    comm = field(GP, "comm");
    TagsList1 = named(new TTagsList(GP), "TagsList1");
    TagsList1->SetHideDelButton(true);
    TagsList1->SetAddButtonCaption(QStringLiteral("..."));
    TagsList1->SetReplaceOnSelect(true);
    connect(TagsList1, &TTagsList::TagsChanged, this, [this] { FieldChanged(); });
    lbTagFileName = field(GP, "lbTagFileName");
    lbTagFileName->setReadOnly(true);
    const struct
    {
        const char *Name;
        QString Text;
        QWidget *Field;
    } cells[4][2] = {{{"lbArtist", tr("Artist"), artist}, {"lbYear", tr("Year"), year}},
                     {{"lbTitle", tr("Title"), title}, {"lbGenre", tr("Genre"), ComboBox1}},
                     {{"lbAlbum", tr("Album"), album}, {"lbComment", tr("Comment"), comm}},
                     {{"lbTags", tr("Tags"), TagsList1}, {"lbFileName", tr("File Name"), lbTagFileName}}};
    // Fills four rows of two caption and field pairs into grid columns 0 to 3. Every field gets
    // this frame's event filter, so Return saves and Escape discards from any of them.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c) {
            grid->addWidget(caption(cells[r][c].Name, cells[r][c].Text, cells[r][c].Field, GP), r, c * 2);
            grid->addWidget(cells[r][c].Field, r, c * 2 + 1);
            cells[r][c].Field->installEventFilter(this);
        }
    // Only the two field columns stretch; the caption columns keep their minimum width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    GP->setMaximumWidth(700);
    row->addWidget(GP, 1);

    auto *right = new QVBoxLayout();
    mpinfo = named(new QLabel(QStringLiteral("..."), Panel1), "mpinfo");
    mpinfo->setAlignment(Qt::AlignRight | Qt::AlignTop);
    mpinfo->setWordWrap(true);
    mpinfo->setMinimumWidth(110);
    right->addWidget(mpinfo, 1);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    btSaveTag2 = named(new QToolButton(Panel1), "btSaveTag2");
    btSaveTag2->setToolTip(tr("Save"));
    btSaveTag2->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    btDiscard = named(new QToolButton(Panel1), "btDiscard");
    btDiscard->setToolTip(tr("Discard changes"));
    btDiscard->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
    buttons->addWidget(btSaveTag2);
    buttons->addWidget(btDiscard);
    right->addLayout(buttons);
    row->addLayout(right);

    // Each of these signals also fires while ShowEntry fills the fields, and FieldChanged ignores
    // those through FShowing.
    for (QLineEdit *e : {artist, title, album, year, comm})
        connect(e, &QLineEdit::textChanged, this, [this] { FieldChanged(); });
    connect(ComboBox1, &QComboBox::currentTextChanged, this, [this] { FieldChanged(); });
    connect(btSaveTag2, &QToolButton::clicked, this, [this] { SaveClick(); });
    connect(btDiscard, &QToolButton::clicked, this, [this] { DiscardClick(); });

    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    PopupMenu1->addAction(tr("Open File Location"), this, [this] { OpenFileLocation(); })
        ->setObjectName(QStringLiteral("OpeninExplorer1"));
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(tr("Extract artist/title from filename"), this, [this] { FillArtistTitleFromFileName(); })
        ->setObjectName(QStringLiteral("Fillartisttitlefromfilename1"));
    PopupMenu1->addSeparator();
    const struct
    {
        const char *Name;
        QString Text;
    } edits[] = {{"Undo1", tr("Undo")},   {"Cut1", tr("Cut")},       {"Copy1", tr("Copy")},
                 {"Paste1", tr("Paste")}, {"Delete1", tr("Delete")}, {"SelectAll1", tr("Select All")}};
    // The tags run from 1 to 6 in the same order as edits[], and RunEditCommand maps each number
    // back to a line edit command.
    for (int tag = 1; tag <= 6; ++tag)
        PopupMenu1->addAction(edits[tag - 1].Text, this, [this, tag] { RunEditCommand(tag); })
            ->setObjectName(QLatin1String(edits[tag - 1].Name));
    Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Panel1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &APos) { PopupMenu1->popup(Panel1->mapToGlobal(APos)); });
    SetButtonsVisible(false);
}

void TFileInfoFr::Initialize()
{
    // A failure to find the tags list file is not fatal: the tag list still works, only without
    // its stored file.
    try {
        TagsList1->SetTagsFN(GetTagsListFileName());
    } catch (const std::exception &) {
        // No data folder yet: the chips keep the area's colour.
    }
    TagsList1->ShowButtons(false);
    if (Profile) {
        QFont f = toQFont(*Profile->WindowFont);
        for (QWidget *w : GP->findChildren<QWidget *>())
            w->setFont(f);
        // The fields get the profile font at its full size, while the information line is capped
        // at 9 points; FInfoFont keeps that cap as the size FitInfoFont starts from.
        if (f.pointSizeF() > 9)
            f.setPointSizeF(9);
        FInfoFont = f;
        mpinfo->setFont(f);
    }
}

void TFileInfoFr::SetFieldColor(const QColor &AColor)
{
    for (QWidget *w : std::initializer_list<QWidget *>{artist, title, album, year, comm, ComboBox1, lbTagFileName, mpinfo}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Text, AColor);
        p.setColor(QPalette::WindowText, AColor);
        w->setPalette(p);
    }
}

void TFileInfoFr::SetButtonsVisible(bool AVisible)
{
    btSaveTag2->setVisible(AVisible);
    btDiscard->setVisible(AVisible);
}

// Returns at once while the frame is hidden, while there is no playlist page, or while the user is
// editing, so that an edit in progress is never overwritten by a focus change.
void TFileInfoFr::UpdateTagEdit(bool AForce, int AIdx)
{
    IPlaylistFrame *frame = FPlaybackControl ? FPlaybackControl->PlaylistFr() : nullptr;
    if (!isVisible() || !frame || FEditing)
        return;
    SetButtonsVisible(false);
    TPlaylist *pl = frame->Playlist();
    TPlaylistItem *item = nullptr;
    const int idx = AIdx == -1 ? frame->FocusedRow() : AIdx;
    if (pl && idx >= 0 && idx < pl->Count())
        item = pl->GetPlaylistItem(idx);
    // A missing or unplayable item clears the lasts so that the next playable item is always read,
    // even if it is the same file as before.
    if (!item || !item->Playable()) {
        FInfoFile.clear();
        FLastRequested.clear();
        ClearPanel();
        FEditing = false;
        Panel1->setEnabled(false);
        return;
    }
    Panel1->setEnabled(true);
    FInfoFile = item->FN;
    QString shown;
    TPlayback *player = FPlaybackControl->MainPlayback();
    // For the track now playing, the entry's own file name is shown. For an item handled by the
    // track list, the file the track list would play next is shown instead of the item's name.
    if (player && player->CurrentPlaylist() && player->CurrentTrack() == item)
        shown = item->T.Filename;
    else if (player && player->TrackList() && player->TrackList()->TrackSelected(item->FN))
        shown = player->TrackList()->GetNextTrack(item->FN, false, true);
    if (!shown.isEmpty())
        FInfoFile = shown;
    // Date macros are expanded only for local names, so a URL is passed on unchanged.
    if (!IsURL(item->FN))
        FInfoFile = ExpandDateMacros(FInfoFile, false, false);
    // The same file is not read twice unless AForce is set; DiscardClick sets it to reload what
    // was changed.
    if (!AForce && FLastRequested == FInfoFile)
        return;
    FPictureBmp = QImage();
    PaintBox1->update();
    FLastRequested = FInfoFile;
    // The request is sent under the next id, and FTagId moves on only when Start accepts it, so a
    // refused start leaves the older request current.
    if (FReaders->Start(FTagId + 1, FInfoFile))
        ++FTagId;
}

void TFileInfoFr::ShowReaderResult(int ATagId, const TPlaylistEntry &AT, const QString &AFileInfo,
                                   const QByteArray &APicture)
{
    // An answer for any id other than the last one taken is reported as dropped and left unshown.
    if (ATagId != FTagId) {
        Q_EMIT ResultHandled(ATagId, false);
        return;
    }
    TPlaylistEntry t = AT;
    QByteArray picture = APicture;
    // A reader's answer may arrive after the player core went down at shutdown.
    TPlayback *player = FPlaybackControl && FPlaybackControl == ::PlaybackControl ? FPlaybackControl->MainPlayback() : nullptr;
    if (player) {
        auto *stream = dynamic_cast<TPlaybackEngineURL *>(player->MainStream());
        // For the stream now playing, its artwork bytes are added to the picture, and its song
        // title, split into artist and title, replaces the title and artist from the reader.
        if (stream && stream->FN().compare(FInfoFile, Qt::CaseInsensitive) == 0 && !stream->NSArtwork().isEmpty()) {
            picture += stream->NSArtwork();
            SplitArtistTitle(stream->NSSongTitle(), t.Artist, t.Title);
        }
    }
    FPictureBmp = QImage();
    if (!picture.isEmpty()) {
        FImgStream = picture;
        SendPictureToHelper();
    } else {
        FImgStream.clear();
    }
    PaintBox1->update();
    ShowEntry(t, AFileInfo);
    FEditing = false;
    SetButtonsVisible(false);
    Q_EMIT ResultHandled(ATagId, true);
}

void TFileInfoFr::ShowEntry(const TPlaylistEntry &T, const QString &AFileInfo)
{
    // FShowing stays set for the whole fill, so that the textChanged signals from the setText
    // calls do not count as edits.
    FShowing = true;
    title->setText(T.Title.trimmed());
    artist->setText(T.Artist.trimmed());
    album->setText(T.Album.trimmed());
    year->setText(T.Year.trimmed());
    comm->setText(T.Comment.trimmed());
    comm->setToolTip(comm->text());
    ComboBox1->setCurrentText(T.Genre.trimmed());
    TagsList1->SetTagsString(T.TagsList);
    TagsList1->ShowButtons(false);
    // A null information string is the empty state from ClearPanel, and it leaves the information
    // line blank.
    if (AFileInfo.isNull()) {
        mpinfo->clear();
        mpinfo->setToolTip(QString());
    } else {
        const QString ext = QFileInfo(T.Filename).suffix().toUpper();
        const QString last = T.DateLastPlayed.isEmpty() ? QStringLiteral("n/a") : T.DateLastPlayed;
        // The BPM part is left out when the BPM is empty. For example, BPM "120" and 5 plays give
        // "  BPM: 120", a line break, and the play count caption followed by ": 5".
        const QString line1 = (T.BPM.isEmpty() ? T.BPM : QStringLiteral("  BPM: ") + T.BPM) + QStringLiteral("\r\n") +
                              LangStrings[67] + QStringLiteral(": ") + QString::number(T.PlayCount);
        const QString shownLast = last == QLatin1String("n/a") ? last
                                                                : FormatDateForDisplay(last, Profile && Profile->ForceClock24h);
        const QString line2 = QStringLiteral("  ") + LangStrings[68] + QStringLiteral(": ") + shownLast;
        // The result starts with the upper-cased suffix, e.g. "MP3 ", and is trimmed so that an
        // empty BPM part leaves no leading space.
        mpinfo->setText(ext + QLatin1Char(' ') + (AFileInfo + line1 + line2).trimmed());
        mpinfo->setToolTip(T.LastPlayedHistory.trimmed().isEmpty()
                               ? QString()
                               : LangStrings[69] + QStringLiteral(":\r\n") + T.LastPlayedHistory.trimmed());
        FitInfoFont();
    }
    // Non-file items are shown in full; a file path is cut in the middle to fit the field, but to
    // no fewer than 40 pixels, so it still fits while the field has no width yet.
    if (IsNonFileItem(FInfoFile))
        lbTagFileName->setText(FInfoFile);
    else
        lbTagFileName->setText(lbTagFileName->fontMetrics().elidedText(FInfoFile, Qt::ElideMiddle,
                                                                       qMax(lbTagFileName->width() - 1, 40)));
    lbTagFileName->setToolTip(FInfoFile);
    // A field narrower than its text shows where the text begins, not where the cursor was left.
    for (QLineEdit *e : {title, artist, album, year, comm, lbTagFileName})
        e->setCursorPosition(0);
    if (QLineEdit *genre = ComboBox1->lineEdit())
        genre->setCursorPosition(0);
    FHasInfo = !AFileInfo.isNull();
    FollowWidth();
    FShowing = false;
}

void TFileInfoFr::ClearPanel()
{
    // Advancing both ids makes any reader or resizer answer still on its way count as stale.
    ++FImageId;
    ++FTagId;
    ShowEntry(TPlaylistEntry(), QString());
    FImgStream.clear();
    FPictureBmp = QImage();
    PaintBox1->update();
    SetButtonsVisible(false);
}

void TFileInfoFr::FitInfoFont()
{
    // Always from the full size, so that a longer text shrinks it and a shorter one gives it back.
    QFont f = FInfoFont;
    // Shrinks one point per round, at most 6 rounds, and never below 6 points. For example, an 8
    // point font whose text is too tall becomes 7, then 6, and stops there.
    for (int round = 0; round < 6; ++round) {
        const QRect r = QFontMetrics(f).boundingRect(QRect(0, 0, mpinfo->width() + 2, mpinfo->height() + 2),
                                                     Qt::TextWordWrap, mpinfo->text());
        if (r.height() <= mpinfo->height() || qAbs(f.pointSizeF()) <= 6)
            break;
        f.setPointSizeF(f.pointSizeF() - 1);
    }
    mpinfo->setFont(f);
}

void TFileInfoFr::resizeEvent(QResizeEvent *AEvent)
{
    // The panel's layout decides first, and then which parts fit; the font is fitted last because
    // the information line's size may have changed.
    QWidget::resizeEvent(AEvent);
    FollowWidth();
    FitInfoFont();
}

int TFileInfoFr::GridMinimumWidth() const
{
    // Each field at least as wide as two short tag chips beside the tag field's button.
    const int field = fontMetrics().averageCharWidth() * 18 + 22;
    int labels = 0;
    for (QLabel *l : GP->findChildren<QLabel *>())
        labels += l->minimumWidth();
    // Two of the four rows' labels stand in each row.
    return labels / 4 + 2 * field + 3 * 4;
}

void TFileInfoFr::FollowWidth()
{
    // The fields come first: the information line gives up its column when the panel is too narrow for both,
    // then the cover; what the line says stays in the cover's (or the file name's) hint.
    const int w = Panel1->width() - 4;
    const int grid = GridMinimumWidth();
    // The information line needs 135 pixels beside the cover and a 6 pixel gap. With a grid of
    // 372, the line shows from w = 596 and the cover from w = 461.
    const bool info = w - CoverBox - 135 - 6 >= grid;
    const bool cover = info || w - CoverBox - 6 >= grid;
    mpinfo->setVisible(FHasInfo && info);
    PaintBox1->setVisible(cover);
    const QString hint = FHasInfo && !info ? mpinfo->text() : QString();
    PaintBox1->setToolTip(hint);
    // While the cover is hidden, the hidden information text goes into the file name's hint
    // instead.
    lbTagFileName->setToolTip(hint.isEmpty() || cover ? FInfoFile : FInfoFile + QStringLiteral("\n") + hint);
}

void TFileInfoFr::FieldChanged()
{
    // Fields being filled by ShowEntry are not an edit.
    if (FShowing)
        return;
    FEditing = true;
    SetButtonsVisible(true);
}

void TFileInfoFr::DiscardClick()
{
    FEditing = false;
    SetButtonsVisible(false);
    // Forced, so that the file is read again even though it is the one last requested.
    UpdateTagEdit(true, -1);
}

void TFileInfoFr::SaveClick()
{
    FEditing = false;
    SetButtonsVisible(false);
    // The name is copied before the checks and the tag write; a message box can run the event
    // loop, and UpdateTagEdit may change FInfoFile while it is open.
    const QString fn = FInfoFile;
    if (IsURL(fn)) {
        MyMessageBox(tr("Cannot save tags for a stream."), tr("Error"), MB_ICONERROR);
        return;
    }
    if (IsM3UFile(fn) || fn.isEmpty())
        return;
    TPlaylistEntry t;
    // The existing tag is read first, so that any fields this frame does not show are written back
    // unchanged.
    const int read = ReadTrackInfo(fn, t, rfAddInfo);
    if (!(read & trTag)) {
        ShowErrorBox(tr("Unable to read the tag before saving."));
        return;
    }
    // An empty field is written as a single space rather than as an empty value.
    auto orBlank = [](const QString &AText) { return AText.isEmpty() ? QStringLiteral(" ") : AText; };
    t.Genre = ComboBox1->currentText();
    t.Title = orBlank(title->text());
    t.Artist = orBlank(artist->text());
    t.Album = orBlank(album->text());
    t.Year = orBlank(year->text());
    t.Comment = orBlank(comm->text());
    QString error;
    // The user tag list is written only when the read reported additional info (trAdd); otherwise
    // only the tag is written, and for anything other than line-in an error about the tags list is
    // shown.
    if (read & trAdd) {
        t.TagsList = TagsList1->TagsString();
        WriteTrackInfo(fn, t, wfAddInfo | wfShowErrors, &error);
    } else {
        WriteTrackInfo(fn, t, wfShowErrors, &error);
        if (!IsLineIn(fn))
            ShowErrorBox(tr("Unable to save tags list for a track."));
    }
    if (!error.isEmpty())
        ShowErrorBox(error);
    // Lets the player refresh any entries that show this file.
    if (FPlaybackControl && FPlaybackControl->MainPlayback())
        FPlaybackControl->MainPlayback()->UpdateTrackInfoByFilename(fn);
}

void TFileInfoFr::SendPictureToHelper()
{
    if (FImgStream.isEmpty())
        return;
    // A new id makes any resize still on its way stale. The size asked for is in device pixels,
    // e.g. 83 at a ratio of 1.5 gives qRound(124.5) = 125.
    ++FImageId;
    const qreal ratio = devicePixelRatioF();
    FResizer->Request(FImageId, qRound(PaintBox1->width() * ratio), qRound(PaintBox1->height() * ratio), FImgStream);
}

void TFileInfoFr::PictureResized(int AImageId, const QByteArray &APng)
{
    // Only the picture for the newest request is drawn.
    if (AImageId != FImageId)
        return;
    FPictureBmp = QImage::fromData(APng);
    // With the ratio set, the device-pixel image is drawn at the box's 83 logical pixels.
    FPictureBmp.setDevicePixelRatio(devicePixelRatioF());
    PaintBox1->update();
    Q_EMIT CoverChanged();
}

void TFileInfoFr::PaintCover(QWidget &ABox)
{
    QPainter p(&ABox);
    if (!FPictureBmp.isNull()) {
        p.drawImage(0, 0, FPictureBmp);
        return;
    }
    // Without a scaled cover, the placeholder image is stretched to fill the box.
    p.drawImage(ABox.rect(), StretchGraphicToBitmap(nullptr, ABox.width(), ABox.height()));
}

void TFileInfoFr::CoverClick()
{
    if (FImgStream.isEmpty())
        return;
    const std::optional<QImage> full = LoadGraphicFromStream(FImgStream);
    // The full-size view opens only when the raw bytes decode and a scaled cover is already shown.
    if (full && !FPictureBmp.isNull())
        ShowCoverView(*full, window());
}

bool TFileInfoFr::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == PaintBox1) {
        if (AEvent->type() == QEvent::Paint) {
            PaintCover(*PaintBox1);
            return true;
        }
        if (AEvent->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent *>(AEvent)->button() == Qt::LeftButton) {
            CoverClick();
            return true;
        }
        if (AEvent->type() == QEvent::ContextMenu) {
            PopupMenu1->popup(static_cast<QContextMenuEvent *>(AEvent)->globalPos());
            return true;
        }
    } else if (AEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(AEvent)->key();
        // Return or Enter in any field acts like the save button, and Escape acts like discard.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btSaveTag2->click();
            return true;
        }
        if (key == Qt::Key_Escape) {
            btDiscard->click();
            return true;
        }
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

void TFileInfoFr::FillArtistTitleFromFileName()
{
    QString a, t;
    // The file name is taken from the hint, because the field's text may have been shortened with
    // an ellipsis.
    SplitArtistTitle(lbTagFileName->toolTip(), a, t);
    artist->setText(a);
    title->setText(t);
}

void TFileInfoFr::OpenFileLocation()
{
    if (!FInfoFile.isEmpty())
        ShowFileInExplorer(FInfoFile);
}

void TFileInfoFr::RunEditCommand(int ATag)
{
    // Acts on whichever line edit has keyboard focus, including the editable genre box's line
    // edit; any other focused widget is ignored.
    auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (!edit)
        return;
    switch (ATag) {
    case 1: edit->undo(); break;
    case 2: edit->cut(); break;
    case 3: edit->copy(); break;
    case 4: edit->paste(); break;
    case 5: edit->del(); break;
    case 6: edit->selectAll(); break;
    default: break;
    }
}

} // namespace orvanta::library
