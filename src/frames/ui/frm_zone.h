#pragma once

// The "Additional" window: the third work zone (zone 2 of the handler) in a top-level window of its own,
// with its tab menus, its position kept per profile, and the ucMoveUI right over its border, its moves and
// its closing. Main thread only.

#include <QWidget>

#include <functional>

class QAction;
class QMenu;
class TMzPageControl2;
class TMzPosSave;
class TqvSmartTabs;
class TZoneHandler;

class TZoneFrm : public QWidget
{
    Q_OBJECT
public:
    // AHandler is not owned; the window registers its strip and pages with it as zone 2.
    explicit TZoneFrm(TZoneHandler &AHandler, QWidget *AParent = nullptr);
    ~TZoneFrm() override;

    // Position from the current profile's positions file, the border from the rights.
    void Init();
    void ChangeUIUserRights();
    void ZoneShow(bool AShow);
    void SavePos();

    // Set while the program shuts down: closing is then always allowed.
    int Tag = 0;

    // The current profile's ".notespos" file.
    std::function<QString()> PositionsFile;
    std::function<void()> RequestProfileAutoSave;
    std::function<void()> ClosePrelisten;
    // The window was closed by the user (the main window records the zone as hidden).
    std::function<void()> OnClosed;
    // The main window: a window without a stored place opens beside it, below its menu bar.
    std::function<QWidget *()> MainWindow;
    // The (translated) caption of the main window's menu item of that name; empty when there is none.
    std::function<QString(const QString &AName)> MainMenuCaption;

    // Captions from the language file, then the items that share the main window's words.
    void Translate();

    TqvSmartTabs *qvSmartTabs3 = nullptr;
    TMzPageControl2 *pcZone2 = nullptr;
    QMenu *pmZone = nullptr;
    QMenu *pmAddPlaylist2 = nullptr;
    QAction *MenuItem1 = nullptr, *MenuItem2 = nullptr, *Load3 = nullptr, *Save3 = nullptr,
            *Changegridsize1 = nullptr, *Turnoff2 = nullptr, *Ctrl2 = nullptr, *Shift2 = nullptr,
            *Playonlyonecartatatime1 = nullptr;
    QMenu *Hotkeymodifier2 = nullptr, *Color1 = nullptr;

    // pmZone's preparation (also run when it pops up).
    void pmZonePopup();
    void AddTabClick(int AKind);

protected:
    void closeEvent(QCloseEvent *AEvent) override;
    void moveEvent(QMoveEvent *AEvent) override;

private:
    void buildMenus();
    void applyWindowFlags();
    // A window without a stored place, or on no screen, goes where the operator sees it.
    void placeOnScreen(bool AStored);

    TZoneHandler &FHandler;
    TMzPosSave *FPosSave;
    bool FEnablePosHandler = false;
    bool FMoveAllowed = true;
    bool FPuttingBack = false;
    QPoint FLastPos;
};
