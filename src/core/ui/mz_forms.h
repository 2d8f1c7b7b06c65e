#pragma once

#include <QFont>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QTimer>

#include <functional>
#include <stdexcept>

class QAbstractScrollArea;
class QAbstractSpinBox;
class QLabel;
class QMenu;
class QObject;
class QSpinBox;
class QWidget;

// Window layout helpers. Forms are laid out for 96 pixels per inch. Qt already maps those logical pixels
// to the screen's resolution, so GetMainFormPPI reports only what Qt left unscaled (96 on a screen Qt
// scales fully) and ScaleToDPI never scales a length twice.

// The main window, whose screen decides the resolution; set by the main window when it is created.
void SetMainForm(QWidget *Form);

// Logical pixels per inch of the main window's screen (the primary screen without a main window). A
// screen's value is cached and re-read after 30 s.
int GetMainFormPPI();
// Value × GetMainFormPPI() / 96, rounded; the second form takes the resolution.
int ScaleToDPI(int Value);
int ScaleToDPI(int Value, int PPI);
// Fonts sized in pixels are rescaled from OldPPI to GetMainFormPPI(); fonts sized in points follow the
// screen already.
void ScaleFontsToDPI(const QList<QFont *> &Fonts, int OldPPI);

class EFormFontError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Gives Form the font. Controls with a font of their own keep their size difference and extra styles
// when Force is set or their family differs from the form's; the others take the form's font. Level
// meters keep theirs. Throws EFormFontError "SetFormFont: component type is not valid" for a non-widget.
void SetFormFont(QObject *Form, const QFont &Font, bool Force);
// SetFormFont with the standard dialog font ("Segoe UI" where installed, else the desktop's font) at
// 12 pixels, scaled.
void SetStandardFormFont(QWidget *Form);

void SetControlsEnabled(const QList<QWidget *> &Controls, bool Value);
void SetControlsVisible(const QList<QWidget *> &Controls, bool Value);
void SetControlsLeft(const QList<QWidget *> &Controls, int Value);
// Moves the first control to Left and the others with it, keeping each one's distance to the one before.
void MoveControlsToLeft(const QList<QWidget *> &Controls, int Left);
// The largest width, at most Limit when Limit > 0.
int GetMaxControlWidth(const QList<QWidget *> &Controls, int Limit);
// The label's left plus the width of its text plus the gap (given at 96 pixels per inch).
int GetLabelTextRight(const QLabel *Label, int Gap);
// Centres the window on the primary screen when it lies on no screen.
void EnsureFormOnScreen(QWidget *Form);
// Shows the menu below the control's lower-left corner; ignored within 100 ms after the previous such
// menu closed, so the click that closes a menu on its own button does not reopen it.
void PopupMenuBelowControl(QWidget *Control, QMenu *Menu);
// Buttons with an empty caption and a tool tip get the tool tip as caption.
void SetEmptyCaptionsFromHints(QWidget *Form);
// Puts a focusable, keyboard-selectable label with the control's text, geometry and visibility in its
// place and hides the control, so keyboard and screen-reader users reach the text. Returns the label,
// owned by the control's parent.
QLabel *ReplaceWithStaticText(QWidget *Control);

// "(1 hour 30 minutes)" style breakdown in the label; the label is hidden below 60 minutes.
void SetTimeUnitNames(const QString &Days, const QString &Hours, const QString &Minutes);
void ShowMinutesBreakdown(int Minutes, QLabel *Label);
void UpdateMinutesLabelFromUpDown(const QSpinBox *UpDown, QLabel *Label);

// Scrolls a list while something is dragged over its top or bottom band; frees itself once no drag is
// in progress.
class TAutoScrollTimer : public QTimer
{
    Q_OBJECT
public:
    explicit TAutoScrollTimer(QAbstractScrollArea *AOwner);

    // Whether a drag is in progress; by default, whether the left mouse button is down.
    static void setDragProbe(std::function<bool()> Probe);

private:
    void tick();
    QAbstractScrollArea *FControl;
};
TAutoScrollTimer *CreateAutoScrollTimer(QAbstractScrollArea *Control);

namespace orvanta {
// Value × Numerator / Denominator through 64 bits, rounded to the nearest integer (halves away from zero);
// -1 for a zero denominator.
int mulDiv(int Value, int Numerator, int Denominator);
QString minutesBreakdownText(int Minutes);
// -1 scroll up, 1 down, 0 none, for a cursor at Pos over a control of Size.
int autoScrollDirection(QPoint Pos, QSize Size, int PPI);
// Forgets the cached screen resolutions (for a screen change and for tests).
void clearPPICache();
} // namespace orvanta

// From its next showing on, AWindow is never narrower than its title: the window manager shortens a title
// that does not fit, and a dialog then reads as another. The title is measured at each showing (translation
// may have changed it), with room for the title bar's icon and buttons.
void KeepTitleVisible(QWidget *AWindow);
