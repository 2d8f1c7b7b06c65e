/*
 * Filters drag events on a tab strip so that dragging tracks over a tab activates it. It also
 * copies one strip's look onto another and clears the hints of captions that fit their tab.
 */
#include "frames/ui/tab_strip_events.h"

#include "controls/qv_smart_tabs.h"
#include "frames/edit/drop_names.h"

#include <QAbstractItemView>
#include <QDragMoveEvent>
#include <QFontMetrics>

TTabDragFilter::TTabDragFilter(TqvSmartTabs *ABar) : QObject(ABar), FBar(ABar)
{
    ABar->setAcceptDrops(true);
    ABar->installEventFilter(this);
}

bool TTabDragFilter::eventFilter(QObject *AObject, QEvent *AEvent)
{
    // Only drag enter and drag move on the strip itself are handled; every other event passes
    // through.
    if (AObject != FBar || (AEvent->type() != QEvent::DragEnter && AEvent->type() != QEvent::DragMove))
        return false;
    auto *e = static_cast<QDragMoveEvent *>(AEvent);
    QStringList names;
    const void *rowsSource = nullptr;
    const bool rows = e->mimeData() && orvanta::ReadPlaylistRowsMime(*e->mimeData(), names, rowsSource);
    // Playlist rows, or any drag from an item view, are accepted; other drags are refused and
    // consumed.
    if (!rows && !qobject_cast<QAbstractItemView *>(e->source())) {
        e->ignore();
        return true;
    }
    e->acceptProposedAction();
    // Activating the tab under the pointer shows the page the tracks can be dropped into.
    const int tab = FBar->GetTabAtXY(e->position().toPoint().x(), e->position().toPoint().y());
    if (tab >= 0 && tab != FBar->ActiveTab())
        FBar->SetActiveTab(tab);
    return true;
}

void CopyStripLook(const TqvSmartTabs &AFrom, TqvSmartTabs &ATo)
{
    ATo.SetColor(AFrom.Color());
    ATo.SetColorBackground(AFrom.ColorBackground());
    ATo.SetColorBottomLine(AFrom.ColorBottomLine());
    ATo.SetColorActiveTab2(AFrom.ColorActiveTab2());
    ATo.SetMaxWidth(AFrom.MaxWidth());
    ATo.setFont(AFrom.font());
    // A strip with zero height leaves the target's height as it is.
    if (AFrom.height() > 0)
        ATo.setFixedHeight(AFrom.height());
    ATo.update();
}

void CutCaptionHint(TqvSmartTabs *ABar, int ATab, QString &AHint)
{
    QFont f = ABar->font();
    f.setBold(ATab == ABar->ActiveTab2());
    // The caption fits when its width is at most the tab width less 20 scaled pixels on each side.
    if (QFontMetrics(f).horizontalAdvance(AHint) <= ABar->TabWidth() - 2 * ABar->ScaleValue(20))
        AHint.clear();
}
