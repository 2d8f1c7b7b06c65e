/*
 * Switches the whole application between the desktop's own style and the built-in styles. The
 * desktop's style name is recorded once. A built-in style installs Fusion with a palette built
 * from its colours; any other name returns to the recorded style with that style's standard
 * palette.
 */
#include "settingsui/ui/ov_styles.h"

#include "settingsui/style/window_styles.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace {

QString &systemStyleName()
{
    // This stays empty until NoteSystemUIStyle records a style name, and keeps that name
    // afterwards.
    static QString name;
    return name;
}

QPalette paletteOf(const TUIStyleColors &C)
{
    QPalette p;
    const auto set = [&p](QPalette::ColorRole ARole, std::uint32_t ARgb) { p.setColor(ARole, QColor::fromRgb(ARgb)); };
    set(QPalette::Window, C.Window);
    set(QPalette::WindowText, C.WindowText);
    set(QPalette::Base, C.Base);
    set(QPalette::AlternateBase, C.AlternateBase);
    set(QPalette::Text, C.Text);
    set(QPalette::Button, C.Button);
    set(QPalette::ButtonText, C.ButtonText);
    set(QPalette::Highlight, C.Highlight);
    set(QPalette::HighlightedText, C.HighlightedText);
    set(QPalette::ToolTipBase, C.ToolTipBase);
    set(QPalette::ToolTipText, C.ToolTipText);
    set(QPalette::Link, C.Link);
    set(QPalette::PlaceholderText, C.DisabledText);
    // Only these three text roles get the disabled colour; placeholder text shares the same colour
    // in every state.
    for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, r, QColor::fromRgb(C.DisabledText));
    return p;
}

} // namespace

void NoteSystemUIStyle()
{
    // Only the first name is kept, so a later call made after a built-in style is applied does not
    // overwrite the desktop's name.
    if (systemStyleName().isEmpty() && QApplication::style())
        systemStyleName() = QApplication::style()->name();
}

bool ApplyUIStyle(QString &AName)
{
    NoteSystemUIStyle();
    AName = ResolveStyleName(AName);
    const TUIStyle *builtIn = FindBuiltInUIStyle(AName);
    if (!builtIn) {
        // The desktop style is recreated only when the style in use has a different name, compared
        // without case.
        if (QApplication::style()->name().compare(systemStyleName(), Qt::CaseInsensitive) != 0) {
            QStyle *s = QStyleFactory::create(systemStyleName());
            if (!s)
                return true; // the desktop's style went away: keep the one in use
            QApplication::setStyle(s);
        }
        QApplication::setPalette(QApplication::style()->standardPalette());
        return true;
    }
    // Every built-in style is drawn by Fusion; only the palette differs between them.
    QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    // If Fusion cannot be created, the current style and palette stay as they are.
    if (!fusion)
        return false;
    QApplication::setStyle(fusion);
    QApplication::setPalette(paletteOf(builtIn->Colors));
    return true;
}
