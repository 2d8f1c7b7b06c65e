/*
 * Renders a widget offscreen at ratios 1 and 2, saving each picture as <AName>@<ratio>x.png in a
 * screenshots folder two levels above the test program.
 */
#include "screenshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace orvanta::test {

QList<QImage> saveScreenshots(QWidget &AWidget, const QString &AName)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../../screenshots");
    QDir().mkpath(dir);
    QList<QImage> out;
    for (int ratio : {1, 2}) {
        QPixmap shot(AWidget.size() * ratio);
        // The pixmap has twice the pixels at ratio 2, but render still lays the widget out at its
        // logical size.
        shot.setDevicePixelRatio(ratio);
        AWidget.render(&shot);
        QImage img = shot.toImage();
        img.save(dir + QStringLiteral("/%1@%2x.png").arg(AName).arg(ratio), "PNG");
        out << img;
    }
    return out;
}

} // namespace orvanta::test
