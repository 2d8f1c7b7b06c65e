#pragma once

#include <QByteArray>

namespace orvanta::helper {

// Records in: width, height (decimal texts), the picture's bytes. Out: the result, then the picture scaled
// to fit (aspect kept) as PNG.
QByteArray AnswerPictureRequest(const QByteArray &APayload);

} // namespace orvanta::helper
