/*
 * Builds the overlay player's page around a frame, and the tab container that holds one such page
 * per overlay. The page keeps no state beyond its widgets: each Changed signal of the frame runs
 * Refresh, which re-reads the frame's playlist, playback state, progress and volume. Input on the
 * bar, slider, button or Esc goes straight back to the frame. The tabs view adds and removes pages
 * and tabs together, so index i names the same overlay in both, and PageDeleted leaves page 0 in
 * place.
 */
#include "player/ui/overlay/fr_overlay_view.h"

#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "core/ui/com_translate.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

TOverlayPlaybackView::TOverlayPlaybackView(TOverlayPlaybackFr *AFrame, QWidget *AParent)
    : QWidget(AParent), ListView2(new QListWidget), pb(new QProgressBar), tbVolume(new QSlider(Qt::Horizontal)),
      Button1(new QPushButton(QStringLiteral("Stop"))), FFrame(AFrame)
{
    setObjectName(QStringLiteral("OverlayPlaybackFr"));
    ListView2->setObjectName(QStringLiteral("ListView2"));
    pb->setObjectName(QStringLiteral("pb"));
    tbVolume->setObjectName(QStringLiteral("tbVolume"));
    Button1->setObjectName(QStringLiteral("Button1"));
    pb->setRange(0, 1000);
    pb->setTextVisible(false);
    // Presses on the bar reach eventFilter below, which turns them into seeks.
    pb->installEventFilter(this);
    tbVolume->setRange(0, 100);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(8, 8, 8, 0);
    v->addWidget(ListView2);
    v->addWidget(pb);
    auto *h = new QHBoxLayout;
    h->addWidget(tbVolume);
    h->addWidget(Button1);
    v->addLayout(h);
    // Button and Esc both stop through the frame; with AFrame as context object, these connections
    // end when the frame is destroyed.
    connect(Button1, &QPushButton::clicked, AFrame, [AFrame] { AFrame->StopOverlayPlayer(); });
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, AFrame, [AFrame] { AFrame->StopOverlayPlayer(); });
    // Only a value that differs from the frame's is passed on, so a slider already in step causes
    // no change call.
    connect(tbVolume, &QSlider::valueChanged, AFrame, [this](int V) {
        if (V != FFrame->VolumePos())
            FFrame->tbVolumeChange(V);
    });
    connect(AFrame, &TOverlayPlaybackFr::Changed, this, [this] { Refresh(); });
    TranslateCaptions(this, QStringLiteral("OverlayPlayer"), false);
    // Fills the widgets once before the first Changed arrives.
    Refresh();
}

bool TOverlayPlaybackView::eventFilter(QObject *AObject, QEvent *AEvent)
{
    // FFrame is a QPointer and is null once the frame is freed. The click's x and the bar's width
    // are both in pixels.
    if (FFrame && AObject == pb && AEvent->type() == QEvent::MouseButtonPress)
        FFrame->pbMouseDown(int(static_cast<QMouseEvent *>(AEvent)->position().x()), pb->width());
    // The press is not consumed; the bar still receives it.
    return QWidget::eventFilter(AObject, AEvent);
}

void TOverlayPlaybackView::Refresh()
{
    // With no frame or no playlist, the widgets keep their last content.
    TPlaylist *pl = FFrame ? FFrame->Playlist() : nullptr;
    if (!pl)
        return;
    // Rebuilds only when the counts differ; with equal counts the loop below rewrites each row's
    // text, so a renamed track shows without clearing the list.
    if (ListView2->count() != pl->Count()) {
        ListView2->clear();
        for (int i = 0; i < pl->Count(); ++i)
            ListView2->addItem(pl->GetPlaylistItem(i)->TrackTitle);
    }
    const TPlaylistItem *cur = pl->CurrentTrack();
    const bool playing = FFrame->Playback() && FFrame->Playback()->PlaybackState() == psPlay;
    for (int i = 0; i < ListView2->count(); ++i) {
        QListWidgetItem *row = ListView2->item(i);
        row->setText(pl->GetPlaylistItem(i)->TrackTitle);
        QFont f = row->font();
        // Bold marks the current track only while playing; paused or stopped shows no bold row.
        f.setBold(playing && pl->GetPlaylistItem(i) == cur);
        row->setFont(f);
    }
    if (cur) {
        const int idx = pl->IndexOf(cur);
        // The bound check keeps a playlist index from selecting a row the list does not have.
        if (idx >= 0 && idx < ListView2->count())
            ListView2->setCurrentRow(idx);
    }
    // The bar's range is 0 to 1000, set in the constructor.
    pb->setValue(FFrame->ProgressPos());
    if (tbVolume->value() != FFrame->VolumePos()) {
        // Blocks valueChanged so this programmatic set does not run the slider handler.
        const QSignalBlocker b(tbVolume);
        tbVolume->setValue(FFrame->VolumePos());
    }
}

TOverlayTabsView::TOverlayTabsView(QWidget *AFirstPage, const QString &AFirstCaption, QWidget *AParent)
    : QWidget(AParent), FTabs(new QTabBar), FPages(new QStackedWidget)
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(FPages);
    v->addWidget(FTabs);
    FPages->addWidget(AFirstPage);
    FTabs->addTab(AFirstCaption);
    // currentChanged reports -1 when no tab is left; the range check ignores it.
    connect(FTabs, &QTabBar::currentChanged, FPages, [this](int I) {
        if (I >= 0 && I < FPages->count())
            FPages->setCurrentIndex(I);
    });
}

void TOverlayTabsView::PageAdded(TOverlayPlaybackFr *AFrame, const QString &ATabName)
{
    // The stacked widget takes ownership of the new page; page and tab are appended together so
    // their indices match.
    FPages->addWidget(new TOverlayPlaybackView(AFrame));
    FTabs->addTab(ATabName);
}

void TOverlayTabsView::PageDeleted(int AIndex)
{
    // Page 0 and indices out of range are ignored.
    if (AIndex <= 0 || AIndex >= FPages->count())
        return;
    QWidget *w = FPages->widget(AIndex);
    FPages->removeWidget(w);
    delete w;
    // The tab goes after its page, keeping both lists the same length.
    FTabs->removeTab(AIndex);
}

int TOverlayTabsView::ActivePageIndex() const
{
    return FPages->currentIndex();
}

void TOverlayTabsView::SetActiveTab(int AIndex)
{
    // Both are set because the tab bar emits no currentChanged when AIndex is already its current
    // tab.
    FTabs->setCurrentIndex(AIndex);
    FPages->setCurrentIndex(AIndex);
}
