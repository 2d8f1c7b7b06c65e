/*
 * Helpers that build mouse events with an explicit button state and send them straight to a
 * widget, so widget tests can drive clicks and drags without a window system. A press reports its
 * button both as the event button and as held, a move reports no event button but the held set,
 * and a release reports the button with nothing held.
 */
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace orvanta::test {

// Mouse events with an explicit button state, delivered straight to the widget (no window system needed).
inline void mouse(QWidget *w, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
                  Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // The global position is mapped from the widget, so handlers that read either local or global
    // coordinates see consistent values.
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

inline void press(QWidget *w, const QPoint &pos, Qt::MouseButton b = Qt::LeftButton,
                  Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    mouse(w, QEvent::MouseButtonPress, pos, b, b, mods);
}

inline void moveHeld(QWidget *w, const QPoint &pos, Qt::MouseButtons held = Qt::LeftButton)
{
    mouse(w, QEvent::MouseMove, pos, Qt::NoButton, held);
}

inline void release(QWidget *w, const QPoint &pos, Qt::MouseButton b = Qt::LeftButton)
{
    mouse(w, QEvent::MouseButtonRelease, pos, b, Qt::NoButton);
}

} // namespace orvanta::test
