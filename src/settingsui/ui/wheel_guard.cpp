#include "settingsui/ui/wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

class TWheelGuard : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        if (AEvent->type() != QEvent::Wheel)
            return false;
        auto *w = qobject_cast<QWidget *>(AWatched);
        if (!w || w->hasFocus())
            return false;
        // The page's own scroll area scrolls instead; a scroll bar is itself a slider.
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            if (auto *area = qobject_cast<QAbstractScrollArea *>(p)) {
                QCoreApplication::sendEvent(area->verticalScrollBar(), AEvent);
                break;
            }
        return true;
    }
};

} // namespace

void InstallWheelGuard(QWidget *AForm)
{
    auto *guard = new TWheelGuard(AForm);
    for (QWidget *w : AForm->findChildren<QWidget *>()) {
        if (!qobject_cast<QAbstractSpinBox *>(w) && !qobject_cast<QComboBox *>(w) && !qobject_cast<QAbstractSlider *>(w))
            continue;
        if (qobject_cast<QScrollBar *>(w))
            continue;
        // The wheel no longer gives them the focus either: a click or Tab does.
        if (w->focusPolicy() == Qt::WheelFocus)
            w->setFocusPolicy(Qt::StrongFocus);
        w->installEventFilter(guard);
    }
}
