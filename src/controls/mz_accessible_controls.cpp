#include "controls/mz_accessible_controls.h"

#include <QAccessibleWidget>
#include <QLabel>

#include <mutex>

namespace orvanta {

namespace {

// The answers for one control: name, value, description, role and a fixed "focused" state; writing a
// name or value through the interface changes nothing.
class MzAccessibleItem : public QAccessibleWidget
{
public:
    MzAccessibleItem(QWidget *w, const MzAccessibleProps *props)
        : QAccessibleWidget(w, props->accessibleRole())
        , FProps(props)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return FProps->accessibleNameReported();
        case QAccessible::Value:
            return FProps->accessibleValue();
        case QAccessible::Description:
            return FProps->AccessibleDescription();
        default:
            return {};
        }
    }

    void setText(QAccessible::Text, const QString &) override {}

    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.focused = true;
        return s;
    }

    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }

private:
    const MzAccessibleProps *FProps;
};

QAccessibleInterface *accessibleFactory(const QString &className, QObject *object)
{
    auto *w = qobject_cast<QWidget *>(object);
    if (!w || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (const auto *props = dynamic_cast<const MzAccessibleProps *>(object))
        return new MzAccessibleItem(w, props);
    return nullptr;
}

} // namespace

QString MzAccessibleProps::accessibleNameReported() const
{
    return FAssociateLabel ? FAssociateLabel->text() : FAccessibleName;
}

void MzAccessibleProps::ensureFactory()
{
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(&accessibleFactory); });
}

} // namespace orvanta

TMzEdit::TMzEdit(QWidget *parent)
    : QLineEdit(parent)
{
    ensureFactory();
}

TMzComboBox::TMzComboBox(QWidget *parent)
    : QComboBox(parent)
{
    ensureFactory();
}

TMzNumberBox::TMzNumberBox(QWidget *parent)
    : QDoubleSpinBox(parent)
{
    ensureFactory();
}

TMzMemo::TMzMemo(QWidget *parent)
    : QPlainTextEdit(parent)
{
    ensureFactory();
}
