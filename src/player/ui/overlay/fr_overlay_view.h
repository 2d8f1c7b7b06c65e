#pragma once

// The overlay player's window: the overlay's playlist (the current row bold while it plays), the position
// bar (a click seeks), the overlay's own volume and "Stop" (also Esc); and the overlay pages and tabs that
// the overlay manager keeps in step with its list.

#include "player/overlay/ov_overlay.h"

#include <QPointer>
#include <QWidget>

class QListWidget;
class QProgressBar;
class QPushButton;
class QSlider;
class QStackedWidget;
class QTabBar;

class TOverlayPlaybackView : public QWidget
{
    Q_OBJECT
public:
    TOverlayPlaybackView(TOverlayPlaybackFr *AFrame, QWidget *AParent = nullptr);
    TOverlayPlaybackFr *Frame() const { return FFrame; }
    QListWidget *ListView2;
    QProgressBar *pb;
    QSlider *tbVolume;
    QPushButton *Button1;

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void Refresh();
    QPointer<TOverlayPlaybackFr> FFrame; // the manager may free the frame first
};

// Page 0 is the window's own page; overlay i is page and tab i.
class TOverlayTabsView : public QWidget, public IOverlayTabsView
{
    Q_OBJECT
public:
    // AFirstPage: the window's own page 0, with its tab caption.
    TOverlayTabsView(QWidget *AFirstPage, const QString &AFirstCaption, QWidget *AParent = nullptr);
    void PageAdded(TOverlayPlaybackFr *AFrame, const QString &ATabName) override;
    void PageDeleted(int AIndex) override;
    int ActivePageIndex() const override;
    void SetActiveTab(int AIndex) override;
    QTabBar *Tabs() const { return FTabs; }
    QStackedWidget *Pages() const { return FPages; }

private:
    QTabBar *FTabs;
    QStackedWidget *FPages;
};
