#pragma once

// The main window offscreen on a ":decode" data module with the default profile, for the language and
// View tests; message boxes are answered from a list and recorded.

#include "main_window_fixture.h"

#include "core/settings/com_stationtime.h"
#include "mainwindow/ui/plmain.h"
#include "player/core/dm_player.h"
#include "player/ui/overlay/fr_overlay_view.h"
#include "services/remote/uac.h"

#include <QApplication>
#include <QStringList>
#include <QWidget>

// A list that opens its own search pane (as an aux player's or a playlist's list does).
class TSearchableList : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    Q_INVOKABLE void ShowSearchPane() { ++Searches; }
    int Searches = 0;
};

class LangWindowFixture : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Boxes.Answer = orvanta::IDNO;
        Boxes.Format = QStringLiteral("%1|%2");
        WithTray = true;
        WithOverlays = true;
        OpenWindow(1100, 600);
    }
};
