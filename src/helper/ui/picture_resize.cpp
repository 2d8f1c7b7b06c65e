/*
 * Scales a picture for the --picresize role: three records give width, height and image bytes, and
 * the reply is a result record plus a PNG record.
 */
#include "helper/ui/picture_resize.h"

#include "platform/taglib/helper_protocol.h"

#include <QBuffer>
#include <QImage>
#include <QList>

namespace orvanta::helper {

using namespace orvanta::taglib;

QByteArray AnswerPictureRequest(const QByteArray &APayload)
{
    QList<QByteArray> in;
    QByteArray out;
    QImage image;
    const bool ok = SplitRecords(APayload, in) && in.size() == 3 && image.loadFromData(in[2]);
    const int w = ok ? RecordText(in[0]).toInt() : 0;
    const int h = ok ? RecordText(in[1]).toInt() : 0;
    // A malformed payload, an undecodable image or a side outside 1..4096 gives "-1" with an empty
    // picture record.
    if (!ok || w <= 0 || h <= 0 || w > 4096 || h > 4096) {
        AppendTextRecord(out, QStringLiteral("-1"));
        AppendRecord(out, {});
        return out;
    }
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    // The scaled image fits inside w×h; for example, 1000×500 into 300×300 gives 300×150.
    image.scaled(w, h, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(&buf, "PNG");
    AppendTextRecord(out, QStringLiteral("0"));
    AppendRecord(out, png);
    return out;
}

} // namespace orvanta::helper
