#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

// Cover-art pictures: recognising a picture by its first bytes, scaling it into a square PNG, and
// stretching it (or a grey placeholder) to a painting size.

// A JPEG, PNG, BMP or GIF picture recognised by its signature; nullopt for anything else, for data of
// eight bytes or less, and for a picture that fails to decode or has no pixels.
std::optional<QImage> LoadGraphicFromStream(const QByteArray &stream);

// The picture scaled into a Size × Size square, keeping its aspect ratio, letter-boxed on black, as an
// RGB PNG. nullopt for no data or a size below 1; a picture that cannot be decoded gives a black square.
std::optional<QByteArray> ResizePictureToPng(const QByteArray *stream, int size);

// The graphic stretched to Width × Height, or a mid-grey placeholder when there is none. A null image for
// a size below 1.
QImage StretchGraphicToBitmap(const QImage *graphic, int width, int height);
