/*
 * Builds and keeps the cart wall: a registry of all panels, the hot-key labels and a grid of
 * buttons and items. RecreatePanels makes the grid anew at each size change, but only once
 * HandleNeeded has allowed it. Button input returns through DoCellClick and DoCellStateChange to
 * the owner's callbacks. ResizeGrid copies the items out to a temporary collection, rebuilds and
 * copies them back. SaveCartWall and LoadCartWall carry one grid and its items through a profile
 * file.
 */
#include "player/cart/cart_panel.h"

#include "core/components/component_stream.h"
#include "core/settings/com_font.h"
#include "core/settings/com_profile.h"

#include <algorithm>
#include <cmath>

std::vector<TCartPanel *> &CartPanels()
{
    static std::vector<TCartPanel *> panels;
    return panels;
}

QString CartHotKeyLabel(int AIdx)
{
    // Example: 0 gives "1", 8 gives "9", 9 gives "0" and 12 gives "C".
    if (AIdx >= 0 && AIdx <= 8)
        return QString(QChar(u'1' + AIdx));
    if (AIdx == 9)
        return QStringLiteral("0");
    if (AIdx >= 10 && AIdx <= 35)
        return QString(QChar(u'A' + (AIdx - 10)));
    return QString();
}

TCartPanel::TCartPanel(QObject *AOwner) : QObject(AOwner), FItems(std::make_unique<TCartItemsColl2>())
{
    FItems->CartPanel = this;
    // Registered for SetHotKeyBase; the destructor takes it out again.
    CartPanels().push_back(this);
}

TCartPanel::~TCartPanel()
{
    auto &all = CartPanels();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    FButtons.clear();
    FItems.reset();
}

void TCartPanel::HandleNeeded()
{
    // Only the first call builds; later calls do nothing.
    if (FHandle)
        return;
    FHandle = true;
    RecreatePanels();
}

void TCartPanel::SetRowCount(int Value)
{
    // Before HandleNeeded only the count is stored, and the first HandleNeeded builds with it.
    FRowCount = Value;
    RecreatePanels();
}

void TCartPanel::SetColCount(int Value)
{
    FColCount = Value;
    RecreatePanels();
}

void TCartPanel::SetSize(int ACols, int ARows)
{
    FColCount = ACols;
    FRowCount = ARows;
    RecreatePanels();
}

void TCartPanel::RecreatePanels()
{
    if (!FHandle)
        return;
    // Buttons first: a playing one stops and frees its engine while its item still exists.
    FButtons.clear();
    FItems->Clear();
    for (int r = 0; r < FRowCount; ++r)
        for (int c = 0; c < FColCount; ++c) {
            // Items and buttons are made in row-major order: with 4 columns, row 1 column 2 gets
            // index 6, and its item sits at the same index.
            TCartItem2 *it = FItems->Add();
            auto b = std::make_unique<TCartButton>(this);
            it->FBtn = b.get();
            b->SetIndex(r * FColCount + c);
            FButtons.push_back(std::move(b));
            // A new item has no file: the button starts disabled.
            FButtons.back()->SetState(cbsDisabled);
        }
    Q_EMIT Rebuilt();
}

void TCartPanel::ResizeGrid(int C, int R)
{
    TCartItemsColl2 tmp;
    const int cols = FColCount;
    int k = 0;
    // Copies the items in the new layout. Widening 3 to 5 columns adds two blank items after every
    // 3, so a b c d e f becomes a b c _ _ d e f _ _. Narrowing 3 to 2 skips one item after every
    // 2, so a b c d e f becomes a b d e and column 3 is dropped. The cols > 0 and C > 0 tests keep
    // the modulo off zero.
    for (int i = 0; i < FItems->Count();) {
        FItems->Items(i)->AssignTo(*tmp.Add());
        ++i;
        if (C > cols && cols > 0 && i % cols == 0)
            for (int n = 0; n < C - cols; ++n)
                tmp.Add();
        if (C < cols && C > 0 && (i - k * cols) % C == 0) {
            i += cols - C;
            ++k;
        }
    }
    // SetSize discards every item, so only the copies in tmp survive. Copies beyond the new cell
    // count are dropped, and cells past the copies stay empty.
    SetSize(C, R);
    const int n = std::min(FItems->Count(), tmp.Count());
    for (int i = 0; i < n; ++i)
        tmp.Items(i)->AssignTo(*FItems->Items(i));
}

void TCartPanel::SetHotKeyBase(int Value)
{
    // Every panel holding the same base, this one included, loses it, so the base stays with one
    // panel.
    for (TCartPanel *p : CartPanels())
        if (p->FHotKeyBase == Value)
            p->FHotKeyBase = 0;
    FHotKeyBase = Value;
}

QRect TCartPanel::CellRect(int AIdx, int AWidth, int AHeight) const
{
    if (FRowCount <= 0 || FColCount <= 0)
        return {};
    // Example: width 301 and 3 columns give w = 100. Cells 0 and 1 are 99 wide at x 0 and 100,
    // leaving a 1-pixel line, and the last column is 301 - 200 = 101 wide at x 200. Rows split the
    // same way.
    const int w = AWidth / FColCount;
    const int h = AHeight / FRowCount;
    int cw = w - 1;
    int ch = h - 1;
    if ((AIdx + 1) % FColCount == 0)
        cw = AWidth - w * (FColCount - 1);
    if (AIdx >= (FRowCount - 1) * FColCount)
        ch = AHeight - h * (FRowCount - 1);
    return QRect(w * (AIdx % FColCount), h * (AIdx / FColCount), cw, ch);
}

int TCartPanel::CellIdxFromPos(int X, int Y, int AWidth, int AHeight) const
{
    if (FRowCount <= 0 || FColCount <= 0 || AWidth <= 0 || AHeight <= 0 || X < 0 || Y < 0)
        return -1;
    // Example: width 300, 3 columns, X 250 gives 250 / 100 = 2.5, so column 2. An X at or past the
    // width gives a column of ColCount or more, and a Y past the height gives an index past the
    // last cell; both return -1.
    const int col = int(std::trunc(X / (double(AWidth) / FColCount)));
    const int row = int(std::trunc(Y / (double(AHeight) / FRowCount)));
    const int idx = row * FColCount + col;
    return (idx < FColCount * FRowCount && col < FColCount) ? idx : -1;
}

void TCartPanel::ProcessHotKey(int Key)
{
    QString ch;
    // Lower-case letters and other keys are ignored; the key code becomes the label it must match.
    if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z'))
        ch = QString(QChar(Key));
    if (ch.isEmpty())
        return;
    // The key goes through MouseUp, so it toggles like a left click, obeys OneAtATime and raises
    // OnCellClick.
    for (int i = 0; i < int(FButtons.size()); ++i) {
        TCartButton *b = FButtons[std::size_t(i)].get();
        if (b->NumText == ch && b->State() != cbsDisabled)
            b->MouseUp(Qt::LeftButton);
    }
}

void TCartPanel::DropFiles(int AIdx, const QStringList &ANames)
{
    if (OnDropFiles && !ANames.isEmpty() && AIdx >= 0)
        OnDropFiles(this, AIdx, ANames);
}

void TCartPanel::DropUrls(int AIdx, const QList<QUrl> &AUrls)
{
    QStringList names;
    // Non-local URLs are dropped, and when none remain DropFiles raises nothing.
    for (const QUrl &u : AUrls)
        if (u.isLocalFile() && !u.toLocalFile().isEmpty())
            names << u.toLocalFile();
    DropFiles(AIdx, names);
}

void TCartPanel::ChangeFont(const TFont &AFont)
{
    Q_EMIT FontChanged(AFont);
}

void TCartPanel::DoCellClick(int Idx, Qt::MouseButton Button)
{
    // ActiveCellIdx already holds Idx when OnCellClick runs.
    FActiveCellIdx = Idx;
    if (OnCellClick)
        OnCellClick(this, Idx, Button);
}

void TCartPanel::DoCellStateChange(int Idx, TCartButtonState State)
{
    if (OnCellStateChange)
        OnCellStateChange(this, Idx, State);
}

bool SaveCartWall(const QString &FN, TCartPanel &Panel)
{
    TProfile p;
    // The new profile's default collections are emptied so they are not written with the wall.
    p.CartPanelSet->Clear();
    p.FileTypes->Clear();
    p.PlaylistTabs->Clear();
    p.HotKeys->Clear();
    TCartPanelSetItem *set = p.CartPanelSet->Add();
    set->Caption.clear();
    set->Cols = Panel.ColCount();
    set->Rows = Panel.RowCount();
    set->CartItems->Clear();
    for (int i = 0; i < Panel.Items()->Count(); ++i)
        Panel.Items()->Items(i)->AssignTo(*set->CartItems->Add());
    return p.Save(FN, false);
}

void LoadCartWall(const QString &FN, TCartPanel &Panel)
{
    TProfile p;
    // Read as it is: a file that is no wall is reported, never moved aside like a damaged settings file.
    const orvanta::TStreamResult r = LoadComponentFromTextFile(&p, FN);
    // A file that loads without a cart set, or fails to load, ends here; a load error, when there
    // is one, is added to the message.
    if (p.CartPanelSet->Count() == 0)
        throw ECartWallError(r.Error.isEmpty() ? QStringLiteral("The file \"%1\" holds no cart wall.").arg(FN)
                                    : QStringLiteral("The file \"%1\" holds no cart wall (%2).").arg(FN, r.Error));
    const TCartPanelSetItem *set = p.CartPanelSet->Items(0);
    // Checked before anything is built: the file's size alone must not decide how many buttons exist.
    if (set->Cols < 1 || set->Cols > kCartWallMaxCols || set->Rows < 1 || set->Rows > kCartWallMaxRows)
        throw ECartWallError(QStringLiteral("The file \"%1\" holds no cart wall (a grid of %2 x %3; columns and "
                                            "rows go from 1 to %4).")
                                 .arg(FN)
                                 .arg(set->Cols)
                                 .arg(set->Rows)
                                 .arg(kCartWallMaxCols));
    // Forces the buttons to exist. Without it SetSize would not rebuild, and there would be no
    // items to take the file's items.
    Panel.HandleNeeded();
    Panel.SetSize(set->Cols, set->Rows);
    // Surplus file items are ignored, and cells beyond the file's items stay empty.
    const int n = std::min(set->CartItems->Count(), Panel.Items()->Count());
    for (int i = 0; i < n; ++i)
        set->CartItems->Items(i)->AssignTo(*Panel.Items()->Items(i));
    if (Panel.CartWallFont)
        Panel.ChangeFont(*Panel.CartWallFont);
}
