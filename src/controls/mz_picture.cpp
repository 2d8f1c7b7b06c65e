/*
 * Decodes cover pictures after checking their first bytes, and re-encodes a picture as a square
 * PNG through ResizeImageToSquare. It also stretches a picture, or a 200 × 200 grey fill when
 * there is none, to any size with smooth scaling.
 */
#include "controls/mz_picture.h"

#include "controls/mz_imageresize.h"

#include <QBuffer>
#include <QPainter>

namespace {

const char *formatBySignature(const QByteArray &head)
{
    if (head.startsWith("\xFF\xD8"))
        return "JPG";
    if (head.startsWith(QByteArray("\x89PNG\r\n\x1A\n", 8)))
        return "PNG";
    if (head.startsWith("BM"))
        return "BMP";
    if (head.startsWith("GIF"))
        return "GIF";
    return nullptr;
}

} // namespace

std::optional<QImage> LoadGraphicFromStream(const QByteArray &stream)
{
    if (stream.size() <= 8)
        return std::nullopt;
    // The recognised format is passed to the decoder, so data is decoded only as the type its
    // signature names.
    const char *format = formatBySignature(stream.left(8));
    if (!format)
        return std::nullopt;
    QImage img;
    if (!img.loadFromData(stream, format) || img.width() == 0 || img.height() == 0)
        return std::nullopt;
    return img;
}

std::optional<QByteArray> ResizePictureToPng(const QByteArray *stream, int size)
{
    if (!stream || size < 1)
        return std::nullopt;
    QImage source;
    // There is no signature check here; a failed load leaves a null image, which
    // ResizeImageToSquare turns into a black square.
    source.loadFromData(*stream);
    const QImage square = ResizeImageToSquare(source, size);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    // RGB888 drops any alpha before the PNG is written into the in-memory buffer.
    if (!square.convertToFormat(QImage::Format_RGB888).save(&buf, "PNG"))
        return std::nullopt;
    return png;
}

QImage StretchGraphicToBitmap(const QImage *graphic, int width, int height)
{
    if (width < 1 || height < 1)
        return {};
    QImage scratch;
    if (graphic && !graphic->isNull()) {
        scratch = *graphic;
    } else {
        scratch = QImage(200, 200, QImage::Format_RGB32);
        scratch.fill(QColor(0x78, 0x78, 0x78));
    }
    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The target rectangle is filled whole, so the aspect ratio is not kept.
    p.drawImage(QRect(0, 0, width, height), scratch);
    return out;
}
