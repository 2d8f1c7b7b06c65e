#pragma once

#include "platform/taglib/helper_protocol.h"

#include <QByteArray>

namespace orvanta::helper {

// The reply payload of one request: the result as the first record, then the operation's records.
QByteArray AnswerTagRequest(const orvanta::taglib::THelperFrame &ARequest);

// Serves frames on AFd until the program closes its end; returns the exit code.
int Serve(int AFd, bool APictures);

} // namespace orvanta::helper
