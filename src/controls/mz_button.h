/*
 * Declares two skinned buttons whose settings are Q_PROPERTY entries, so they can be set by name
 * through Qt's property system as well as through the accessors. TMzButton chooses among four
 * state pictures by the pair of down and pointer-over flags, with the static pictureFor as the
 * shared selection rule, and reports mouse input as signals carrying widget coordinates.
 * TMzButton2 keys four fill colours and a frame colour on the same down and hover pair instead of
 * pictures. Both take mouse, key and focus events through protected overrides and keep their
 * accessible text current through UpdateAccessibleText.
 */
#pragma once

#include <QPixmap>
#include <QWidget>

#include "controls/color_ref.h"

// A picture-skinned button (the transport buttons): one picture per state, an optional caption badge or
// glyph, and an optional latched state for check buttons.
class TMzButton : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool CheckButton READ CheckButton WRITE setCheckButton)
    Q_PROPERTY(bool Down READ Down WRITE SetDown)
    Q_PROPERTY(QPixmap Img_Normal READ Img_Normal WRITE setImg_Normal)
    Q_PROPERTY(QPixmap Img_Over READ Img_Over WRITE setImg_Over)
    Q_PROPERTY(QPixmap Img_Down READ Img_Down WRITE setImg_Down)
    Q_PROPERTY(QPixmap Img_DownAndOver READ Img_DownAndOver WRITE setImg_DownAndOver)
    Q_PROPERTY(QPixmap Image READ Image WRITE setImage)
    Q_PROPERTY(bool ShiftCaption READ ShiftCaption WRITE setShiftCaption)
    Q_PROPERTY(bool AllowUserClick READ AllowUserClick WRITE setAllowUserClick)
    Q_PROPERTY(QString Hint READ Hint WRITE setHint)
public:
    explicit TMzButton(QWidget *parent = nullptr);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString &value);
    bool CheckButton() const { return FCheckButton; }
    // Only stores the flag: nothing is repainted or emitted, and FDown keeps its current value.
    void setCheckButton(bool v) { FCheckButton = v; }
    bool Down() const { return FDown; }
    // Virtual, and the Down property writes through it, so an override in a subclass also runs
    // when Down is set by property name.
    virtual void SetDown(bool value);
    QPixmap Img_Normal() const { return FImgNormal; }
    void setImg_Normal(const QPixmap &p);
    // The Over picture is held in FImgMouse.
    QPixmap Img_Over() const { return FImgMouse; }
    void setImg_Over(const QPixmap &p);
    QPixmap Img_Down() const { return FImgDown; }
    void setImg_Down(const QPixmap &p);
    QPixmap Img_DownAndOver() const { return FImgDownOver; }
    void setImg_DownAndOver(const QPixmap &p);
    QPixmap Image() const { return FImage; }
    void setImage(const QPixmap &p);
    bool ShiftCaption() const { return FShiftCaption; }
    void setShiftCaption(bool v);
    bool AllowUserClick() const { return FAllowUserClick; }
    // Only stores the flag; nothing is repainted or emitted.
    void setAllowUserClick(bool v) { FAllowUserClick = v; }
    // The hint is the tool tip; the accessible text takes it up at its next refresh.
    QString Hint() const { return toolTip(); }
    void setHint(const QString &hint) { setToolTip(hint); }

    // Pressed and pointer-over state are read-only here and are not properties, so they cannot be
    // set from outside.
    bool pressed() const { return FPressed; }
    bool mouseOver() const { return FMouseOver; }

    // Re-reads whether the pointer is over the button (called from the main window's idle handler).
    void UpdateState();
    void UpdateAccessibleText();
    void Click();

    // The picture for a state: the first non-empty of the state's list, or a null pixmap.
    static QPixmap pictureFor(bool down, bool over, const QPixmap &normal, const QPixmap &overPic,
                              const QPixmap &downPic, const QPixmap &downOver);

Q_SIGNALS:
    void OnClick();
    void OnDblClick();
    void OnMouseDown(int x, int y);
    void OnMouseUp(int x, int y);
    void OnMouseMove(int x, int y);
    void OnDownChange();

protected:
    void paintEvent(QPaintEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void press(Qt::MouseButton button, int x, int y);
    void release(Qt::MouseButton button, int x, int y);

    // A new button starts released, unlatched, not hovered and not a check button, with no
    // pictures or caption; caption shifting and user clicks start enabled.
    bool FPressed = false;
    QPixmap FImgDown;
    QPixmap FImgMouse;
    QPixmap FImgNormal;
    QPixmap FImgDownOver;
    bool FMouseOver = false;
    bool FDown = false;
    bool FCheckButton = false;
    QString FCaption;
    QPixmap FImage;
    bool FShiftCaption = true;
    bool FAllowUserClick = true;
};

// A flat, colour-filled button with a small picture and a caption (the microphone buttons). The owner
// sets Down to show the state it controls; clicks do not change it.
class TMzButton2 : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool Down READ Down WRITE SetDown)
    Q_PROPERTY(quint32 ColorNormal READ ColorNormal WRITE setColorNormal)
    Q_PROPERTY(quint32 ColorDown READ ColorDown WRITE setColorDown)
    Q_PROPERTY(quint32 ColorHover READ ColorHover WRITE setColorHover)
    Q_PROPERTY(quint32 ColorHoverDown READ ColorHoverDown WRITE setColorHoverDown)
    Q_PROPERTY(quint32 FrameColor READ FrameColor WRITE setFrameColor)
    Q_PROPERTY(QPixmap Image READ Image WRITE setImage)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
public:
    explicit TMzButton2(QWidget *parent = nullptr);

    bool Down() const { return FDown; }
    // Unlike TMzButton::SetDown, this setter is not virtual.
    void SetDown(bool value);
    orvanta::ColorRef ColorNormal() const { return FColorNormal; }
    // The colour setters only store the value and request no repaint, so a change shows at the
    // widget's next paint.
    void setColorNormal(orvanta::ColorRef c) { FColorNormal = c; }
    orvanta::ColorRef ColorDown() const { return FColorDown; }
    void setColorDown(orvanta::ColorRef c) { FColorDown = c; }
    orvanta::ColorRef ColorHover() const { return FColorHover; }
    void setColorHover(orvanta::ColorRef c) { FColorHover = c; }
    orvanta::ColorRef ColorHoverDown() const { return FColorHoverDown; }
    void setColorHoverDown(orvanta::ColorRef c) { FColorHoverDown = c; }
    orvanta::ColorRef FrameColor() const { return FFrameColor; }
    void setFrameColor(orvanta::ColorRef c) { FFrameColor = c; }
    QPixmap Image() const { return FImage; }
    // Also stores only; no repaint is requested.
    void setImage(const QPixmap &p) { FImage = p; }
    QString Caption() const { return FCaption; }
    void setCaption(const QString &caption);

    bool mouseHover() const { return FMouseHover; }
    void UpdateAccessibleText();
    orvanta::ColorRef fillColor() const;

Q_SIGNALS:
    void OnClick();
    void OnDblClick();
    void OnMouseDown(int x, int y);
    void OnMouseUp(int x, int y);

protected:
    void paintEvent(QPaintEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    // All colours start at 0 until the owner sets them.
    orvanta::ColorRef FColorHoverDown = 0;
    orvanta::ColorRef FFrameColor = 0;
    bool FDown = false;
    orvanta::ColorRef FColorHover = 0;
    orvanta::ColorRef FColorDown = 0;
    orvanta::ColorRef FColorNormal = 0;
    QPixmap FImage;
    bool FMouseHover = false;
    QString FCaption;
};
