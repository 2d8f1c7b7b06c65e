#pragma once

#include <QImage>
#include <QList>
#include <QString>

class QWidget;

namespace orvanta::test {

// Renders AWidget at device-pixel ratios 1 and 2 into build/test/screenshots/<AName>@<ratio>x.png and
// returns the two pictures (for checks on their pixels).
QList<QImage> saveScreenshots(QWidget &AWidget, const QString &AName);

} // namespace orvanta::test
