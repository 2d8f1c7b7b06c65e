#pragma once

// A status bar of fixed panels: each panel has a text, a hint, an image from the bar's image list, a
// width (optionally widened to its text or taking the spare width), visibility, and either plain text or
// an owner-draw handler. Every panel has a flat border and its own background. A double click on a panel
// reports the panel's index.

#include <QColor>
#include <QLabel>
#include <QList>
#include <QPixmap>
#include <QStatusBar>

#include <functional>

class TpbhStatusBar;

class TpbhStatusPanel : public QLabel
{
    Q_OBJECT
    // Read by name like the tool buttons' image index.
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
public:
    TpbhStatusPanel(TpbhStatusBar *ABar, int AIndex);

    int Index() const { return FIndex; }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int AIndex);
    // AWidth: pixels at 96 dpi.
    void SetBaseWidth(int AWidth);
    int BaseWidth() const { return FBaseWidth; }
    void SetFitText(bool AOn);
    bool OwnerDraw = false;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void DoubleClicked(int AIndex);

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent *AEvent) override;

private:
    TpbhStatusBar *FBar;
    int FIndex;
    int FImageIndex = -1;
    int FBaseWidth = 0;
    bool FFitText = false;
};

class TpbhStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit TpbhStatusBar(QWidget *AParent = nullptr);

    // Adds the next panel; AStretch: it takes the spare width.
    TpbhStatusPanel *AddPanel(bool AStretch);
    TpbhStatusPanel *Panel(int AIndex) const { return FPanels.value(AIndex); }
    int PanelCount() const { return int(FPanels.size()); }

    // The image list the panels' image indexes refer to.
    QList<QPixmap> Images;
    QColor PanelColor;
    QColor BorderColor;
    void SetColors(const QColor &APanel, const QColor &ABorder);
    // The panels' text: the bar's text colour where it reads on the panel colour, else black or white.
    QColor TextColor() const;

    // The width an owner-drawn panel's text needs (for panels fitted to their text); the plain text's
    // width without it.
    std::function<int(const TpbhStatusPanel *APanel)> OnMeasurePanel;
    // Draws an owner-drawn panel inside ARect.
    std::function<void(TpbhStatusPanel *APanel, QPainter &APainter, const QRect &ARect)> OnDrawPanel;

Q_SIGNALS:
    void PanelDblClick(int AIndex);

private:
    QList<TpbhStatusPanel *> FPanels;
};

// The status images: a grey dot (off), a green dot (on), a red dot (recording), at ASize pixels.
QList<QPixmap> StatusImages(int ASize);
