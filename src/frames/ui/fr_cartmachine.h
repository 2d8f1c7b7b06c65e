#pragma once

// A cart-wall tab: the wall's window filling the frame, the cell menu and the cart editor. The logic is
// orvanta::TCartMachine; this binds it.

#include <QWidget>

#include <functional>

class QAction;
class QMenu;
class TCartPanel;
class TCartPanelView;
class TFont;

namespace orvanta {
class TCartMachine;
}

class TCartMachineFr : public QWidget
{
    Q_OBJECT
public:
    explicit TCartMachineFr(QWidget *AParent = nullptr);
    ~TCartMachineFr() override;

    orvanta::TCartMachine *Machine() const { return FMachine; }
    TCartPanel *CP() const;
    TCartPanelView *View() const { return FView; }

    QMenu *PopupMenu1;
    QAction *Edit1, *Clear1, *Loop1, *CueBench1, *Prelisten1;

    // The menu's items for the active cell; false when the right to change the wall is missing.
    bool PopupMenu1Popup();
    // "Edit...": the cart editor over this frame for the active cell.
    void Edit1Click();
    // The font of every cell's captions (the number always bold), then the cells laid out again.
    void SetFont(const TFont &AFont);

protected:
    void contextMenuEvent(QContextMenuEvent *AEvent) override;

private:
    orvanta::TCartMachine *FMachine; // child
    TCartPanelView *FView;           // child
};

// The builder of a cart-wall page: the frame named "CM" + AIndex, filling APage.
TCartMachineFr *CreateCartTabFrame(QWidget *APage, int AIndex);

namespace orvanta {
// The program's cart walls: pages built as cart-wall frames whose changes call ARequestSave and whose
// "Cue Bench..." calls ACueBench; hot keys go to the one dispatcher. RemoveCartWalls undoes it.
void InstallCartWalls(std::function<void()> ARequestSave, std::function<void(const QString &)> ACueBench);
void RemoveCartWalls();
} // namespace orvanta
