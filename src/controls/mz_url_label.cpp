/*
 * A label styled as an underlined link. A left-button release inside it emits OnClick when
 * anything is connected to that signal, and otherwise opens FURL. openURL trims and strictly
 * parses the text, accepts only http or https with a host, or mailto with a path, and passes the
 * result to the opener, which by default asks the desktop and shows a warning box when that fails.
 * The text starts navy and turns light blue on a dark button colour, checked again on every style
 * or palette change.
 */
#include "controls/mz_url_label.h"

#include "controls/color_ref.h"
#include "core/util/mz_utils_msgbox.h"

#include <QDesktopServices>
#include <QLoggingCategory>
#include <QMetaMethod>
#include <QMouseEvent>

namespace {

Q_LOGGING_CATEGORY(lcUrlLabel, "orvanta.controls.urllabel")

constexpr orvanta::ColorRef kNavy = 0x800000;
constexpr orvanta::ColorRef kLightSkyBlue = 0xFFDD8E;

void setTextColor(QLabel *l, orvanta::ColorRef c)
{
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, orvanta::toQColor(c));
    l->setPalette(pal);
}

} // namespace

TMzURLLabel::TMzURLLabel(QWidget *parent)
    : QLabel(parent)
    , FOpener([](const QUrl &u) {
        if (QDesktopServices::openUrl(u))
            return true;
        MyMessageBox(QStringLiteral("The desktop could not open \"%1\".\r\nInstall a web browser or a mail program, or open "
                                    "the address in one yourself.")
                         .arg(u.toDisplayString()),
                     QStringLiteral("Open"), orvanta::MB_ICONWARNING);
        return false;
    })
{
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    setTextColor(this, kNavy);
    setCursor(Qt::PointingHandCursor);
    UpdateLinkColor();
}

bool TMzURLLabel::isOpenableUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid())
        return false;
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool TMzURLLabel::openURL()
{
    const QUrl url(FURL.trimmed(), QUrl::StrictMode);
    if (!isOpenableUrl(url)) {
        qCWarning(lcUrlLabel) << "link not opened, only web and mail links are:" << FURL;
        return false;
    }
    // An opener emptied through setOpener makes every open return false.
    return FOpener ? FOpener(url) : false;
}

void TMzURLLabel::UpdateLinkColor()
{
    // Only ever toward light blue: on a dark button colour navy would not be readable.
    const QColor button = palette().color(QPalette::Button);
    if (button.lightness() < 128)
        setTextColor(this, kLightSkyBlue);
}

void TMzURLLabel::mouseReleaseEvent(QMouseEvent *e)
{
    QLabel::mouseReleaseEvent(e);
    // A release outside the label, after the press was dragged off it, is no click.
    if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint()))
        return;
    // Looked up once per process; the signal is emitted only when a receiver exists, so an owner
    // that connects OnClick takes over from opening the URL.
    static const QMetaMethod clickSignal = QMetaMethod::fromSignal(&TMzURLLabel::OnClick);
    if (isSignalConnected(clickSignal))
        Q_EMIT OnClick();
    else
        openURL();
}

void TMzURLLabel::changeEvent(QEvent *e)
{
    QLabel::changeEvent(e);
    // Inside the blocker signalsBlocked() is true, so the palette change raised by
    // UpdateLinkColor's own write is skipped here, though a style change would still pass.
    if (e->type() == QEvent::StyleChange || (e->type() == QEvent::PaletteChange && !signalsBlocked())) {
        // Our own palette write below raises a palette change too; reacting once is enough.
        const QSignalBlocker guard(this);
        UpdateLinkColor();
    }
}
