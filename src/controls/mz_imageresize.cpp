/*
 * Fits a picture into a square while keeping its aspect ratio, and paints it smoothly scaled and
 * centred on a black RGB32 canvas of that side.
 */
#include "controls/mz_imageresize.h"

#include <QPainter>

#include <cmath>

QSize FitIntoSquare(int sw, int sh, int side)
{
    // Empty input gives a zero height, which ResizeImageToSquare treats as nothing to draw.
    if (sw <= 0 || sh <= 0 || side <= 0)
        return {side, 0};
    if (sw > sh)
        return {side, int(std::trunc(double(qint64(sh) * side) / sw))};
    if (sw < sh)
        return {int(std::trunc(double(qint64(sw) * side) / sh)), side};
    return {side, side};
}

QImage ResizeImageToSquare(const QImage &source, int side)
{
    QImage out(side, side, QImage::Format_RGB32);
    out.fill(Qt::black);
    const QSize fit = source.isNull() ? QSize(side, 0) : FitIntoSquare(source.width(), source.height(), side);
    if (fit.width() <= 0 || fit.height() <= 0)
        return out;
    const QImage scaled = source.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                              .scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int x = 0;
    int y = 0;
    // Centring offset: a 75 × 100 fit gives x = 50 - 37 = 13.
    if (fit.width() < fit.height())
        x = fit.height() / 2 - fit.width() / 2;
    else if (fit.height() < fit.width())
        y = fit.width() / 2 - fit.height() / 2;
    QPainter p(&out);
    p.drawImage(x, y, scaled);
    return out;
}
