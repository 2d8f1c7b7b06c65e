/*
 * Shows the song request store as a list whose row i stands for store entry i. UpdateList rebuilds
 * the rows and RepaintRows only recolours them, and the store's listener picks one or the other. A
 * 30-second timer rewrites the age column, and selecting a row shows its message. "To playlist"
 * schedules the selected request after the current track and marks it played. The store can change
 * between reloads, so every method that maps a row to an entry first checks the row index against
 * the store's count.
 */
#include "remote/ui/fr_songrequest.h"

#include "audio/playback/audio_playback.h"
#include "audio/playlist/item_origin.h"
#include "audio/playlist/playlist.h"
#include "core/items/basetype.h"
#include "core/items/ov_specialitems.h"
#include "core/settings/com_lang.h"
#include "core/ui/com_translate.h"
#include "core/ui/mz_dialogs.h"
#include "core/util/mz_datetime.h"
#include "core/util/mz_utils_msgbox.h"
#include "library/info/tag_manager.h"
#include "player/core/player_globals.h"
#include "remote/requests/ov_songrequest.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// One section serves both the widgets' captions and the column header keys read in Init.
const QString kSection = QStringLiteral("SongRequest.Captions");

QPushButton *frameButton(const QString &AText, const QString &AName, QWidget *AParent)
{
    auto *b = new QPushButton(AText, AParent);
    b->setObjectName(AName);
    return b;
}

// The file name of the main player's current track, empty when none.
QString playingFile()
{
    // Any missing link (no player, no playlist or no current track) gives an empty name, which
    // RepaintRows treats as nothing playing.
    TPlaylist *pl = MainPlayer ? MainPlayer->CurrentPlaylist() : nullptr;
    const TPlaylistItem *item = pl ? pl->CurrentTrack() : nullptr;
    return item ? item->FN : QString();
}

} // namespace

QString SongRequestAge(qint64 ATS)
{
    // TickCount64 counts milliseconds and the division truncates: a request made 150000 ms ago
    // reads "2 minutes ago", and one made 59 seconds ago reads "0 minutes ago".
    return QStringLiteral("%1 minutes ago").arg((TickCount64() - ATS) / 60000);
}

TSongRequestFr::TSongRequestFr(QWidget *AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("SongRequestFr"));
    setProperty("orvantaFrame", true);
    Label1 = new QLabel(QStringLiteral("Requested songs"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setHeaderLabels({QStringLiteral("Artist"), QStringLiteral("Title"), QStringLiteral("Message"),
                                QStringLiteral("Requested")});
    const int widths[] = {120, 120, 200, 70};
    for (int i = 0; i < 4; ++i)
        ListView1->setColumnWidth(i, widths[i]);
    // The filter sees Ctrl+C on the list before the tree handles it; see eventFilter.
    ListView1->installEventFilter(this);
    Label2 = new QLabel(QStringLiteral("Message"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    mMessage = new QPlainTextEdit(this);
    mMessage->setObjectName(QStringLiteral("mMessage"));
    mMessage->setReadOnly(true);
    mMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mMessage->setMaximumHeight(70);
    btHelp = frameButton(QStringLiteral("?"), QStringLiteral("btHelp"), this);
    Button1 = frameButton(QStringLiteral("Refresh"), QStringLiteral("Button1"), this);
    Button2 = frameButton(QStringLiteral("Clear"), QStringLiteral("Button2"), this);
    Button4 = frameButton(QStringLiteral("To playlist"), QStringLiteral("Button4"), this);
    btHelp->setFixedWidth(btHelp->sizeHint().height());
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Every 30 seconds Timer1Timer rewrites the ages without rebuilding the rows.
    Timer1->setInterval(30000);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btHelp);
    buttons->addWidget(Button1);
    buttons->addStretch(1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button4);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Label1);
    layout->addWidget(ListView1, 1);
    layout->addWidget(Label2);
    layout->addWidget(mMessage);
    layout->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &TSongRequestFr::UpdateList);
    connect(Button2, &QPushButton::clicked, this, &TSongRequestFr::Button2Click);
    connect(Button4, &QPushButton::clicked, this, &TSongRequestFr::Button4Click);
    connect(btHelp, &QPushButton::clicked, this,
            [] { ShowHtmlHelp(GetHelpFileName() + QStringLiteral("::/songrequests.htm")); });
    connect(ListView1, &QTreeWidget::itemSelectionChanged, this, &TSongRequestFr::ListView1SelectItem);
    connect(Timer1, &QTimer::timeout, this, &TSongRequestFr::Timer1Timer);
    Timer1->start();
    // The flag chooses the work: true rebuilds the rows from the store, and false only recolours
    // them. The returned id is kept so the destructor can unregister.
    FListener = AddSongRequestListener([this](bool AReload) {
        if (AReload)
            UpdateList();
        else
            RepaintRows();
    });
}

TSongRequestFr::~TSongRequestFr()
{
    // Unregistering stops the store from calling the lambda, which captures this, after the frame
    // is gone.
    RemoveSongRequestListener(FListener);
}

void TSongRequestFr::Init()
{
    TranslateCaptions(this, kSection, false);
    TMzMemIniFile lang;
    if (!lang.load(GetLangFileName()))
        return;
    QTreeWidgetItem *header = ListView1->headerItem();
    for (int i = 0; i < ListView1->columnCount(); ++i)
        header->setText(i, lang.ReadString(kSection, QStringLiteral("c%1").arg(i), header->text(i)));
}

void TSongRequestFr::UpdateList()
{
    // Painting and signals stay off while the list is cleared and refilled, so clearing fires no
    // selection change per row. The selection is handled once, by ListView1SelectItem at the end.
    ListView1->setUpdatesEnabled(false);
    const QSignalBlocker block(ListView1);
    ListView1->clear();
    TSongRequest &store = SongRequests();
    for (int i = 0; i < store.Count(); ++i) {
        const TSongRequest::TRequest &r = store.Items(i);
        TPlaylistEntry e;
        try {
            orvanta::library::ReadTrackInfo(r.FN, e, 0);
        } catch (const std::exception &) {
            // An unreadable file shows the artist and title its name gives.
        }
        // Only when the tags gave neither artist nor title is the pair taken from the file name,
        // which also covers a read that threw.
        if (e.Artist.isEmpty() && e.Title.isEmpty())
            SplitArtistTitle(r.FN, e.Artist, e.Title);
        // Rows are appended in store order, which keeps row i matching Items(i) for RepaintRows,
        // SelectedIndex and Timer1Timer.
        new QTreeWidgetItem(ListView1, {e.Artist, e.Title, r.Msg, SongRequestAge(r.TS)});
    }
    ListView1->setUpdatesEnabled(true);
    RepaintRows();
    ListView1SelectItem();
}

void TSongRequestFr::RepaintRows()
{
    const TSongRequest &store = SongRequests();
    const QString playing = playingFile();
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = ListView1->topLevelItem(i);
        // A row past the store's end, left over after the store shrank, is drawn as not played.
        const bool played = i < store.Count() && store.Items(i).Played;
        // Bold needs both: the request was played, and its file is the one playing now, compared
        // without case.
        const bool now = played && !playing.isEmpty() && store.Items(i).FN.compare(playing, Qt::CaseInsensitive) == 0;
        QFont f = ListView1->font();
        f.setBold(now);
        for (int c = 0; c < ListView1->columnCount(); ++c) {
            row->setFont(c, f);
            if (played)
                row->setForeground(c, QColor(Qt::gray));
            else
                row->setData(c, Qt::ForegroundRole, QVariant());
        }
    }
    ListView1->viewport()->update();
}

int TSongRequestFr::SelectedIndex() const
{
    QTreeWidgetItem *row = ListView1->currentItem();
    // A current item can exist with nothing selected; only a selected row counts.
    const int i = row && row->isSelected() ? ListView1->indexOfTopLevelItem(row) : -1;
    // An index past the store's end, from rows built before the store shrank, also gives -1.
    return i < SongRequests().Count() ? i : -1;
}

void TSongRequestFr::ListView1SelectItem()
{
    const int i = SelectedIndex();
    mMessage->setPlainText(i >= 0 ? SongRequests().Items(i).Msg : QString());
}

void TSongRequestFr::Timer1Timer()
{
    const TSongRequest &store = SongRequests();
    // When the counts differ, row i may no longer stand for Items(i), so nothing is written.
    if (ListView1->topLevelItemCount() != store.Count())
        return; // the next reload fixes the rows
    for (int i = 0; i < store.Count(); ++i)
        ListView1->topLevelItem(i)->setText(3, SongRequestAge(store.Items(i).TS));
}

void TSongRequestFr::Button2Click()
{
    if (MyMessageBox(LangStrings[31], QStringLiteral("Clear"), orvanta::MB_YESNO | orvanta::MB_ICONWARNING) !=
        orvanta::IDYES)
        return;
    SongRequests().Clear();
    UpdateList();
}

void TSongRequestFr::Button4Click()
{
    const int i = SelectedIndex();
    TSongRequest &store = SongRequests();
    TPlaylist *pl = MainPlayer ? MainPlayer->CurrentPlaylist() : nullptr;
    // Nothing happens without a selected request or a playlist to add to.
    if (i < 0 || !pl)
        return;
    TSongRequest::TRequest &r = store.Items(i);
    TPlaylistAddParams p;
    p.Init();
    p.Scheduled = true;
    // With the current track at index 4 the request goes in at 5, right after it; with no current
    // track the position is -1.
    p.Position = pl->CurrentTrack() ? pl->CurrentTrackIndex() + 1 : -1;
    {
        // The listener named the file: it is the remote interface's, whoever lets it in.
        const orvanta::TRemoteItemsScope remote;
        pl->AddTrack(r.FN, p);
    }
    // The request turns grey, and LastPlayed records its file, its message and the tick of
    // scheduling. The false flag asks for a repaint, not a reload.
    r.Played = true;
    store.LastPlayed = {r.FN, r.Msg, TickCount64()};
    RefreshSongRequestFrames(false);
}

bool TSongRequestFr::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AObject == ListView1 && AEvent->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(AEvent);
        const int i = SelectedIndex();
        // Only plain Ctrl+C with a selected request copies, and it copies the request's file name,
        // not the row's text. Returning true keeps the tree from handling the key.
        if (k->key() == Qt::Key_C && k->modifiers() == Qt::ControlModifier && i >= 0) {
            QGuiApplication::clipboard()->setText(SongRequests().Items(i).FN);
            return true;
        }
    }
    return QWidget::eventFilter(AObject, AEvent);
}
