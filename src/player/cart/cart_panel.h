#pragma once

// The cart wall: a grid of RowCount x ColCount cart buttons, each bound to one item of the panel's
// collection in row-major order. It gives the first 36 buttons the hot keys 1 to 9, 0 and A to Z, keeps a
// hot-key modifier unique among all panels, changes its grid keeping every item at its row and column, and
// saves and loads one wall as a ".cart" file. What is played or allowed is the owner's business, asked
// through the events. This is the panel's logic; its window lays the buttons out by CellRect. Main thread.

#include "core/settings/com_colors.h"
#include "player/cart/cart_button.h"
#include "player/cart/cart_items.h"

#include <QObject>
#include <QRect>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class TFont;

class TCartPanel : public QObject
{
    Q_OBJECT
public:
    explicit TCartPanel(QObject *AOwner = nullptr);
    ~TCartPanel() override;

    int RowCount() const { return FRowCount; }
    int ColCount() const { return FColCount; }
    void SetRowCount(int Value);
    void SetColCount(int Value);
    // Both at once, one rebuild. These three discard every item; ResizeGrid keeps them.
    void SetSize(int ACols, int ARows);
    void ResizeGrid(int C, int R);
    void RecreatePanels();

    // The panel's window exists (buttons are built only then); LoadCartWall forces it.
    bool HandleAllocated() const { return FHandle; }
    void HandleNeeded();

    TCartItemsColl2 *Items() const { return FItems.get(); }
    int ButtonCount() const { return int(FButtons.size()); }
    TCartButton *Button(int AIdx) const { return FButtons.at(std::size_t(AIdx)).get(); }
    int ActiveCellIdx() const { return FActiveCellIdx; }
    int HotKeyBase() const { return FHotKeyBase; }
    void SetHotKeyBase(int Value);
    TColor ActiveColor = 0x00FF00;
    bool OneAtATime = false;

    // Layout for a client area of AWidth x AHeight: the rectangle of cell AIdx (1-pixel grid lines between
    // cells, the last column and row reach the edge).
    QRect CellRect(int AIdx, int AWidth, int AHeight) const;
    // The cell at (x, y) of a client area of that size, -1 for none.
    int CellIdxFromPos(int X, int Y, int AWidth, int AHeight) const;
    // A key code (digits and capital letters as their characters): clicks every enabled button with that label.
    void ProcessHotKey(int Key);
    // Files dropped on cell AIdx (< 0: no cell): raises OnDropFiles when there are names.
    void DropFiles(int AIdx, const QStringList &ANames);
    // A drop from the desktop: only local files are taken, in drop order.
    void DropUrls(int AIdx, const QList<QUrl> &AUrls);
    void ChangeFont(const TFont &AFont);

    void DoCellClick(int Idx, Qt::MouseButton Button);
    void DoCellStateChange(int Idx, TCartButtonState State);

    std::function<void(TCartPanel *, int, Qt::MouseButton)> OnCellClick;
    std::function<void(TCartPanel *, int, TCartButtonState)> OnCellStateChange;
    std::function<void(TCartPanel *, int, const QStringList &)> OnDropFiles;
    std::function<void(TCartButton *, QString &, bool &)> OnPlay;
    std::function<void(bool &)> OnButtonDragDrop;
    std::function<void(TCartPanel *)> OnCartPanelChange;
    std::function<void(TColor &)> OnGetColors;
    // Font applied after a wall is loaded (the owner passes the profile's cart-wall font); may be nullptr.
    const TFont *CartWallFont = nullptr;

Q_SIGNALS:
    // The buttons were rebuilt: the window makes its views again.
    void Rebuilt();
    void FontChanged(const TFont &AFont);

private:
    int FRowCount = 3;
    int FColCount = 3;
    std::unique_ptr<TCartItemsColl2> FItems;
    std::vector<std::unique_ptr<TCartButton>> FButtons;
    int FActiveCellIdx = 0;
    int FHotKeyBase = 0;
    bool FHandle = false;
};

// The largest grid the owner's resize dialog and a ".cart" file may ask for.
constexpr int kCartWallMaxCols = 20;
constexpr int kCartWallMaxRows = 20;

// Every cart panel, in creation order.
std::vector<TCartPanel *> &CartPanels();
// The hot-key label of button AIdx: "1".."9", "0", "A".."Z"; empty from 36 on.
QString CartHotKeyLabel(int AIdx);

// A ".cart" file that holds no cart wall.
class ECartWallError : public std::runtime_error
{
public:
    explicit ECartWallError(const QString &AMessage) : std::runtime_error(AMessage.toStdString()) {}
};

// Writes the panel as a profile file holding one cart set; false when the file could not be written (the
// settings error reporter has told the operator).
bool SaveCartWall(const QString &FN, TCartPanel &Panel);
// Loads set 0 of FN into the panel (its grid size and items). Raises ECartWallError, leaving the panel as it
// was, when the file holds no cart set or one whose grid lies outside 1 to kCartWallMaxCols x kCartWallMaxRows.
void LoadCartWall(const QString &FN, TCartPanel &Panel);
