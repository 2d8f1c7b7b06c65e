#pragma once

#include <QImage>
#include <QSize>

// Size of a picture of sw × sh fitted into a square of side `side`, keeping its aspect ratio (the longer
// edge becomes `side`, the other is truncated).
QSize FitIntoSquare(int sw, int sh, int side);

// High-quality scaling of a picture into a square canvas: scaled by FitIntoSquare, centred on black.
QImage ResizeImageToSquare(const QImage &source, int side);
