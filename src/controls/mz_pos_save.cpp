/*
 * Stores a window's position, size and maximised state as X, Y, W, H and S in one section of an
 * INI file, and puts the window back from them. RestorePos reads the values, defaulting to the
 * window's current geometry, and passes the rectangle through fitOnScreens so enough of its top
 * strip lands on a screen to grab it; only then does it set CanWrite. SavePos writes nothing
 * before that, so a window whose position was never restored does not overwrite saved values.
 * SavePos reloads the file and writes it back whole, so other sections survive.
 */
#include "controls/mz_pos_save.h"

#include "core/util/ini_file.h"
#include "core/settings/com_datafolder.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

Q_LOGGING_CATEGORY(lcPosSave, "orvanta.controls.possave")

int readInt(const orvanta::IniFile &ini, const QString &section, const QString &key, int def)
{
    const qint64 v = ini.readInt64(section, key, def);
    // A stored value outside int's range falls back to the default instead of being truncated.
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max() ? int(v) : def;
}

// How much of a window's top strip must lie on a screen for the user to grab it.
constexpr int kGripHeight = 24;
// A window narrower than this needs only its own width on screen.
constexpr int kGripWidth = 48;

} // namespace

TMzPosSave::TMzPosSave(QWidget *form)
    : QObject(form)
    , F(form)
    , FIniFile(WindowPosIniFileName)
{
}

QPoint TMzPosSave::anchorCentre() const
{
    QWidget *anchor = F->parentWidget() ? F->parentWidget()->window() : QApplication::activeWindow();
    if (!anchor || anchor == F) {
        // The program's main window: the first visible top-level window that is not this one.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != F && w->isVisible() && w->isWindow() && !w->windowFlags().testFlag(Qt::Popup) &&
                !w->windowFlags().testFlag(Qt::ToolTip)) {
                anchor = w;
                break;
            }
    }
    if (anchor && anchor != F)
        return anchor->frameGeometry().center();
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without any screen, the window's own half-size serves as the centre.
    return screen ? screen->availableGeometry().center() : QPoint(F->width() / 2, F->height() / 2);
}

QList<QRect> TMzPosSave::availableScreens() const
{
    QList<QRect> list;
    for (const QScreen *s : QGuiApplication::screens())
        list.append(s->availableGeometry());
    return list;
}

QRect TMzPosSave::fitOnScreens(const QRect &window, const QList<QRect> &screens)
{
    if (screens.isEmpty())
        return window;
    // The grip is the window's top strip, at most 24 pixels tall. For example, a window at (-780,
    // 100) of 800 × 600 on a screen starting at x 0 keeps only 20 pixels of grip on it, under 48,
    // so it is moved.
    const QRect grip(window.x(), window.y(), std::max(window.width(), 1), std::min(std::max(window.height(), 1), kGripHeight));
    const int needWidth = std::min(grip.width(), kGripWidth);
    for (const QRect &s : screens) {
        const QRect on = s.intersected(grip);
        if (!on.isEmpty() && on.width() >= needWidth)
            return window;
    }
    // Nearest screen by the distance from the window's centre to the screen's area.
    const QPoint c = window.center();
    const QRect *best = &screens.first();
    long long bestDist = std::numeric_limits<long long>::max();
    for (const QRect &s : screens) {
        // This is the distance from the centre to the nearest point of the screen, 0 inside it; it
        // is squared in 64 bits, so no square root is needed and nothing overflows.
        const long long dx = c.x() < s.left() ? s.left() - c.x() : (c.x() > s.right() ? c.x() - s.right() : 0);
        const long long dy = c.y() < s.top() ? s.top() - c.y() : (c.y() > s.bottom() ? c.y() - s.bottom() : 0);
        const long long d = dx * dx + dy * dy;
        if (d < bestDist) {
            bestDist = d;
            best = &s;
        }
    }
    QRect r = window;
    // The window shrinks to fit the chosen screen, keeping at least one pixel.
    r.setWidth(std::min(std::max(r.width(), 1), best->width()));
    r.setHeight(std::min(std::max(r.height(), 1), best->height()));
    // QRect's right and bottom are inclusive, hence the + 1; the example window's left of -780 is
    // clamped to the screen's left of 0.
    r.moveLeft(std::clamp(r.left(), best->left(), best->right() + 1 - r.width()));
    r.moveTop(std::clamp(r.top(), best->top(), best->bottom() + 1 - r.height()));
    return r;
}

void TMzPosSave::RestorePos()
{
    orvanta::IniFile ini;
    QString error;
    // An unreadable file is logged and the defaults below apply; with no file name, nothing is
    // read.
    if (!FIniFile.isEmpty() && !ini.load(FIniFile, &error))
        qCWarning(lcPosSave) << "cannot read" << FIniFile << error;
    const int x = readInt(ini, FKey, QStringLiteral("X"), F->x());
    const int y = readInt(ini, FKey, QStringLiteral("Y"), F->y());
    const int w = readInt(ini, FKey, QStringLiteral("W"), F->width());
    const int h = readInt(ini, FKey, QStringLiteral("H"), F->height());
    const int s = readInt(ini, FKey, QStringLiteral("S"), 0);
    const QList<QRect> screens = availableScreens();
    // Centring applies only when the section is missing and FCentreUnplaced is set.
    if (!ini.hasSection(FKey) && FCentreUnplaced) {
        // Never placed before: over the window it was opened from, on that window's screen, rather than
        // where an unshown window happens to be (the screen's top-left corner).
        QRect over(QPoint(), QSize(w, h));
        over.moveCenter(anchorCentre());
        const QRect at = fitOnScreens(over, screens);
        F->move(at.topLeft());
        F->resize(at.size());
        CanWrite = true;
        return;
    }
    if (s == 1) {
        // The window maximises on the screen that holds its position.
        const QRect at = fitOnScreens(QRect(x, y, F->width(), F->height()), screens);
        F->move(at.topLeft());
        F->setWindowState((F->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    } else {
        const QRect at = fitOnScreens(QRect(x, y, w, h), screens);
        // Leaving maximised, minimised or full-screen state first lets the move and resize act on
        // the normal window.
        F->setWindowState(F->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
        F->move(at.topLeft());
        F->resize(at.size());
    }
    CanWrite = true;
}

bool TMzPosSave::SavePos()
{
    // Nothing to write counts as success: before RestorePos has run, or without a file name.
    if (!CanWrite || FIniFile.isEmpty())
        return true;
    orvanta::IniFile ini;
    // The file is reloaded so that the sections of other windows are kept; on failure the reason
    // stays in FError.
    if (!ini.load(FIniFile, &FError)) {
        qCWarning(lcPosSave) << "window position not saved:" << FIniFile << FError;
        return false;
    }
    const bool maximised = F->isMaximized();
    // A maximised window keeps its normal size, which it returns to when it is un-maximised.
    const QSize size = maximised ? F->normalGeometry().size() : F->size();
    ini.writeString(FKey, QStringLiteral("X"), QString::number(F->x()));
    ini.writeString(FKey, QStringLiteral("Y"), QString::number(F->y()));
    ini.writeString(FKey, QStringLiteral("W"), QString::number(size.width()));
    ini.writeString(FKey, QStringLiteral("H"), QString::number(size.height()));
    ini.writeString(FKey, QStringLiteral("S"), maximised ? QStringLiteral("1") : QStringLiteral("0"));
    // On failure, the reason stays in FError and false is returned.
    if (!orvanta::saveFileAtomically(FIniFile, ini.toBytes(), &FError)) {
        qCWarning(lcPosSave) << "window position not saved:" << FIniFile << FError;
        return false;
    }
    return true;
}
