#pragma once

#include "platform/taglib/helper_protocol.h"

#include <QByteArray>

#include <functional>

namespace orvanta::helper {

// The reply payload of one request: the result as the first record, then the operation's records.
QByteArray AnswerTagRequest(const orvanta::taglib::THelperFrame &ARequest);

// Serves frames on AFd until the program closes its end; returns the exit code. With APictures set every
// request but the ping goes to it (the --picresize role), otherwise to AnswerTagRequest.
int Serve(int AFd, const std::function<QByteArray(const QByteArray &)> &APictures);

// Connects to the program's socket ASocket and serves it (see Serve); AProgram names this program in the
// messages of a failure. Returns the exit code: 2 for a socket path too long, 1 when the connection fails.
int ConnectAndServe(const char *AProgram, const char *ASocket,
                    const std::function<QByteArray(const QByteArray &)> &APictures);

} // namespace orvanta::helper
