#pragma once

// The cart wall's window: one view per cart button, laid out edge to edge with 1-pixel grid lines in the
// panel colour. Views paint their button's state and pass clicks, drags between carts and file drops from
// the desktop (local files only) to the logic.

#include <QPoint>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class TCartButton;
class TCartPanel;

class TCartButtonView : public QWidget
{
    Q_OBJECT
public:
    TCartButtonView(TCartButton *AButton, QWidget *AParent);
    TCartButton *Button() const { return FButton; }

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;
    void leaveEvent(QEvent *AEvent) override;
    void dragEnterEvent(QDragEnterEvent *AEvent) override;
    void dropEvent(QDropEvent *AEvent) override;

private:
    TCartButton *FButton;
    bool FMouseDown = false;
    QPoint FMousePos;
    bool FDragging = false;
};

class TCartPanelView : public QWidget
{
    Q_OBJECT
public:
    TCartPanelView(TCartPanel *APanel, QWidget *AParent = nullptr);
    ~TCartPanelView() override;
    TCartPanel *Panel() const { return FPanel; }
    int ViewCount() const { return int(FViews.size()); }
    TCartButtonView *View(int AIdx) const { return FViews.at(std::size_t(AIdx)); }
    QColor PanelColor{0x7A, 0x7A, 0x7A};

protected:
    void resizeEvent(QResizeEvent *AEvent) override;
    void paintEvent(QPaintEvent *AEvent) override;
    void dragEnterEvent(QDragEnterEvent *AEvent) override;
    void dropEvent(QDropEvent *AEvent) override;

private:
    void Rebuild();
    void Layout();

    TCartPanel *FPanel;
    std::vector<TCartButtonView *> FViews; // children of this widget
};

// The cart button being dragged now (drags between carts stay inside the program).
TCartButtonView *DraggedCartButton();

// The lines of a cell's caption wrapped to AWidth: as many as AHeight holds, the last of them cut at its
// end when the caption goes on.
QStringList CartCaptionLines(const QString &AText, const QFont &AFont, int AWidth, int AHeight);
