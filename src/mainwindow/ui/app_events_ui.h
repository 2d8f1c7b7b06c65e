#pragma once

// The application's events, served for the whole program from the main window: help requests, hints,
// idle time, minimising and the window-state part of the window procedure. Main thread only.

#include "mainwindow/view/panel_heights.h"

#include <QList>
#include <QObject>

#include <functional>

class QWidget;

namespace orvanta {

class TApplicationEvents : public QObject
{
    Q_OBJECT
public:
    // AMainWindow: the window whose controls the handlers look after (by their object names).
    explicit TApplicationEvents(QWidget *AMainWindow);
    ~TApplicationEvents() override;

    // Set by the window's stages (Parts of the window's creation).
    bool Initialized = false;
    bool FinishInitDone = false;
    TControlPanelHeights Heights;

    // The handlers, also called directly by tests.
    void ApplicationEvents1Activate();
    bool ApplicationEvents1Help();
    void ApplicationEvents1Idle();
    void ApplicationEvents1Minimize();
    // The window procedure's size handling for a change of window state; the left panel's resize.
    void WindowStateChanged(Qt::WindowStates AOld, Qt::WindowStates ANew);
    void LeftPanelResized();

    // Hooks of the window parts that are built elsewhere.
    std::function<void()> OnActivate;
    std::function<void()> OnMinimize;
    std::function<void()> OnConstrainLeftPanel;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    QWidget *FMain;
    qint64 FLastButtonRefresh = 0;
    qint64 FLastIndicatorUpdate = 0;
    bool FButtonListBuilt = false;
    QList<QObject *> FButtonList;
};

} // namespace orvanta
