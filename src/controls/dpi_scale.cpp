#include "controls/dpi_scale.h"

#include <QScreen>
#include <QWidget>

namespace orvanta {

int widgetPpi(const QWidget *w)
{
    const QScreen *s = w ? w->screen() : nullptr;
    const int ppi = s ? int(std::lround(s->logicalDotsPerInch())) : 96;
    return ppi > 0 ? ppi : 96;
}

int scaleToDpi(int value, int ppi)
{
    return int(roundEven(double(value) * ppi / 96.0));
}

} // namespace orvanta
