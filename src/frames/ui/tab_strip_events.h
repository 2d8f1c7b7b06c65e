#pragma once

// What the work zones' tab strips share: tracks dragged over a tab show that tab's page, and a hint only
// for a caption that does not fit its tab. Main thread only.

#include <QObject>
#include <QString>

class TqvSmartTabs;

// Installed on the strip and owned by it: a drag from a list (or of a playlist's rows) is accepted and
// switches to the tab under the pointer, so the tracks can be dropped into its page; other drags are
// refused.
class TTabDragFilter : public QObject
{
public:
    explicit TTabDragFilter(TqvSmartTabs *ABar);

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    TqvSmartTabs *FBar;
};

// The strip's OnHint: clears AHint when the caption fits tab ATab (measured bold on the ActiveTab2 tab).
void CutCaptionHint(TqvSmartTabs *ABar, int ATab, QString &AHint);

// ATo takes the colours, the tab width, the font and the height of AFrom (the playlist zone's strip).
void CopyStripLook(const TqvSmartTabs &AFrom, TqvSmartTabs &ATo);
