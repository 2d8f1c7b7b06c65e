/*
 * Declares the tab strip widget: its published properties, a tab list of caption plus host object,
 * and std::function callbacks through which a host answers per tab (close, hint, image, font,
 * background). It also declares the signals and the geometry helpers that hit testing and painting
 * share. Layout fields (width, overlap, top offset) are derived from the bar size and options.
 * Hover, press and drag fields carry state from one mouse handler to the next and into the paint
 * code.
 */
#pragma once

#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QPen>
#include <QList>
#include <QPointer>
#include <QPolygon>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include "controls/color_ref.h"

#include <array>
#include <functional>

class QPainter;

// A self-painted strip of slanted, overlapping tabs with close buttons, an add button after the last tab,
// drag reordering, keyboard stepping and hints. It owns no pages: hosts follow OnTabChange and OnTabMove.
class TqvSmartTabs : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int ActiveTab READ ActiveTab WRITE SetActiveTab)
    Q_PROPERTY(int ActiveTab2 READ ActiveTab2 WRITE SetActiveTab2)
    Q_PROPERTY(bool AllowTabDrag READ AllowTabDrag WRITE SetAllowTabDrag)
    Q_PROPERTY(bool AutoHideClose READ AutoHideClose WRITE SetAutoHideClose)
    Q_PROPERTY(quint32 Color READ Color WRITE SetColor)
    Q_PROPERTY(quint32 ColorBackground READ ColorBackground WRITE SetColorBackground)
    Q_PROPERTY(quint32 ColorBottomLine READ ColorBottomLine WRITE SetColorBottomLine)
    Q_PROPERTY(quint32 ColorActiveTab2 READ ColorActiveTab2 WRITE SetColorActiveTab2)
    Q_PROPERTY(bool ShowButton READ ShowButton WRITE SetShowButton)
    Q_PROPERTY(bool ShowClose READ ShowClose WRITE SetShowClose)
    Q_PROPERTY(bool ShowImages READ ShowImages WRITE SetShowImages)
    Q_PROPERTY(int TabOffset READ TabOffset WRITE SetTabOffset)
    Q_PROPERTY(QStringList Tabs READ Captions WRITE SetCaptions)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(int RightClickTabIdx READ RightClickTabIdx)
    Q_PROPERTY(int MaxWidth READ MaxWidth WRITE SetMaxWidth)
public:
    struct TTab
    {
        QString caption;
        QVariant object; // the host's, not owned
    };

    explicit TqvSmartTabs(QWidget *parent = nullptr);
    ~TqvSmartTabs() override;

    // Events whose handlers answer through a reference; unset handlers leave the starting value.
    std::function<void(TqvSmartTabs *, int Index, bool &Close)> OnCloseTab;
    // Starts as the caption; the handler may replace it for tooltips and for blank accessible
    // names.
    std::function<void(TqvSmartTabs *, int Tab, QString &HintText)> OnHint;
    // Starts at -1 and indexes Images; out-of-range results draw no image.
    std::function<void(TqvSmartTabs *, int Tab, int &Index)> OnGetImageIndex;
    // Starts from the bar font, bold only for ActiveTab2, and from FontColor; kNoColor picks a
    // colour automatically.
    std::function<void(TqvSmartTabs *, int Tab, QFont &F, orvanta::ColorRef &FontColor)> OnGetTabFont;
    // Starts as kNoColor, which keeps the default fills; any other value gets its own active, hot
    // and normal shades.
    std::function<void(TqvSmartTabs *, int AIndex, orvanta::ColorRef &AColor)> OnGetTabBgColor;

    int ActiveTab() const { return FActiveTab; }
    void SetActiveTab(int value);
    // A second highlighted tab, drawn bold and, if ColorActiveTab2 is set, in its own fills; -1
    // means none.
    int ActiveTab2() const { return FActiveTab2; }
    void SetActiveTab2(int value);
    bool AllowTabDrag() const { return FAllowTabDrag; }
    void SetAllowTabDrag(bool v) { FAllowTabDrag = v; }
    bool AutoHideClose() const { return FAutoHideClose; }
    void SetAutoHideClose(bool v);
    orvanta::ColorRef Color() const { return FColor; }
    void SetColor(orvanta::ColorRef c);
    orvanta::ColorRef ColorBackground() const { return FColorBackground; }
    void SetColorBackground(orvanta::ColorRef c);
    orvanta::ColorRef ColorBottomLine() const { return FColorBottomLine; }
    void SetColorBottomLine(orvanta::ColorRef c) { FColorBottomLine = c; }
    orvanta::ColorRef ColorActiveTab2() const { return FColorActiveTab2; }
    void SetColorActiveTab2(orvanta::ColorRef c);
    orvanta::ColorRef FontColor() const { return FFontColor; }
    void SetFontColor(orvanta::ColorRef c);
    QList<QIcon> Images() const { return FImages; }
    void SetImages(const QList<QIcon> &images) { FImages = images; }
    QMenu *TabPopupMenu() const { return FTabPopupMenu; }
    // Not owned; shown on right click over a tab and on the Menu key.
    void SetTabPopupMenu(QMenu *menu) { FTabPopupMenu = menu; }
    bool ShowButton() const { return FShowButton; }
    void SetShowButton(bool v);
    bool ShowClose() const { return FShowClose; }
    void SetShowClose(bool v);
    bool ShowImages() const { return FShowImages; }
    void SetShowImages(bool v);
    int TabOffset() const { return FTabOffset; }
    void SetTabOffset(int v);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool v);
    int RightClickTabIdx() const { return FRightClickTabIdx; }
    int MaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(int v);

    const QList<TTab> &Tabs() const { return FTabs; }
    void SetTabs(const QList<TTab> &tabs);
    QStringList Captions() const;
    void SetCaptions(const QStringList &captions);
    int Count() const { return int(FTabs.size()); }

    void AddTab(const QString &ATab);
    void AddObject(const QString &ATab, const QVariant &AObject);
    void InsertTab(int AIndex, const QString &ATab);
    void InsertObj(int AIndex, const QString &ATab, const QVariant &AObject);
    void DeleteTab(int AIndex);

    // Index of the tab under a client point, or -1; tabs to the left lie on top, the active tab above all.
    int GetTabAtXY(int X, int Y) const;
    int GetCloseButtonAt(int X, int Y) const;
    bool IsOverAddButton(int X, int Y) const;
    // Moves Step tabs with wrap-around, then focuses the bar.
    void SelectNextTab(int Step);

    // Set by a host before it writes ActiveTab, so that write does not fire OnTabChange.
    bool SkipTabChangeEvent = false;
    // Screen point at the add button's left edge, just under it (for the host's menu of new tabs).
    QPoint AddBtnPos() const { return FAddBtnPos; }

    // Geometry, public for hosts and tests.
    int TabWidth() const { return FTabWidth; }
    int TabOverLap() const { return FTabOverLap; }
    int TabOffsetTop() const { return FTabOffsetTop; }
    // Equals the tab width before CalcTabWidth added the overlap.
    int Step() const { return FTabWidth - FTabOverLap; }
    QRect TabRect(int i) const;
    QPolygon GetTabPolygon(int left, int right) const;
    QPolygon AddButtonPolygon() const;
    int ScaleValue(int n) const;

    static bool PointInPolygon(const QPolygon &points, int X, int Y);
    // Percent is the share of C1; per channel c2 + floor(w × (c1 − c2) / 256), w = round(Percent × 2.55).
    static orvanta::ColorRef BlendColors(orvanta::ColorRef C1, orvanta::ColorRef C2, int Percent);

    bool isDragging() const { return FDragging; }
    int hotIndex() const { return FHotIdx; }

Q_SIGNALS:
    void OnAddClick();
    void OnTabChange();
    void OnTabMove(int AFrom, int ATo);
    void OnMouseEnter();
    void OnMouseLeave();

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void UpdateMetrics();
    void CalcTabWidth();
    void relayout();
    void UpdateWindowText();
    void announceFocus();
    void CreateGdiObjects();
    void PaintTabs(QPainter &p);
    void paintParentBackground(QPainter &p);
    void paintTab(QPainter &p, int i, int left, bool active, bool drawImages, bool drawClose);
    void paintAddButton(QPainter &p, int x0);
    bool showsCloseButtons() const;
    void setHot(int &field, int value);
    void setHot(bool &field, bool value);
    void showTabPopup(const QPoint &globalPos);

    QList<TTab> FTabs;
    int FActiveTab = 0;
    int FActiveTab2 = -1;
    bool FAllowTabDrag = false;
    bool FAutoHideClose = false;
    orvanta::ColorRef FColor = orvanta::kSystemColorBase + 5;
    orvanta::ColorRef FColorBackground = orvanta::kSystemColorBase + 15;
    orvanta::ColorRef FColorBottomLine = orvanta::rgbToColorRef(0x80, 0x80, 0x80);
    orvanta::ColorRef FColorActiveTab2 = orvanta::kNoColor;
    orvanta::ColorRef FFontColor = 0;
    QList<QIcon> FImages;
    QPointer<QMenu> FTabPopupMenu;
    bool FShowButton = true;
    bool FShowClose = true;
    bool FShowImages = false;
    int FTabOffset = 0;
    bool FTransparent = false;
    // Tab under the last right click or Menu key press; -1 when a right click missed every tab.
    int FRightClickTabIdx = -1;
    int FMaxWidth = 120;

    // Tab width including one overlap; recomputed on relayout and on every paint.
    int FTabWidth = 0;
    int FTabOverLap = 0;
    int FTabOffsetTop = 0;
    // Auto-hidden close boxes show only on tabs wider than this.
    int FMinCloseWidth = 0;
    int FTabsHeight = 0;
    // Tab under the pointer, -1 for none; painted with the hot fill.
    int FHotIdx = -1;
    // Tab whose close box is hovered or pressed, -1 for none.
    int FTabX = -1;
    // True while the pointer is on FTabX's close box.
    bool FHotClose = false;
    bool FCloseDown = false;
    bool FHotButton = false;
    bool FButtonDown = false;
    bool FDragging = false;
    // Press point that may start a drag; (-1, -1) means no drag is armed.
    QPoint FDragPoint{-1, -1};
    int FDragTab = -1;
    int FDragOff = 0;
    // Left edge at which the dragged tab is painted.
    int FDragX = 0;
    // While set, the first tab is painted without a close cross.
    bool FHideCloseForFirstTab = true;
    // Refreshed each time the add button is painted.
    QPoint FAddBtnPos;

    // Fills and outlines built from the three colour properties; see CreateGdiObjects.
    std::array<QColor, 9> Brushes;
    // Outlines: normal, hot and active tab, close cross, close cross on a hot button, and plus
    // sign.
    std::array<QPen, 6> Pens;
};
