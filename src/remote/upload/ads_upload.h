#pragma once

// The advertisement tool's upload: a POST body holding the remote password, a package type and a ZIP
// package. The package is unpacked beside the packages, checked and rewritten there, and moved into
// "Temp/AdsRemote/NN/" only when whole; then its "Events.sdl" goes to the scheduler. Uploads run one at
// a time. Connection threads; the data folder is read and the events are loaded on the main thread.

#include "remote/server/rs_dispatch.h"
#include "remote/upload/ads_package.h"

#include <QByteArrayView>
#include <QString>

#include <functional>

namespace orvanta::remote {

// Loads an events file of the advertisement tool into the scheduler (first dropping the tool's earlier
// events when AClear); false when the file could not be loaded. Called on the main thread.
using TAdsScheduleLoader = std::function<bool(const QString &AFileName, bool AClear)>;
// Installed by the unit that owns the scheduler; an empty function removes it (uploads then fail with
// nothing written).
void SetAdsScheduleLoader(TAdsScheduleLoader ALoader);
// Tests lower them.
void SetAdsPackageLimits(const TAdsPackageLimits &ALimits);

// The dispatcher's upload path: 400 "E: Incorrect password" (after the wrong-password delay of the GET
// path) or "E: Incorrect type"; the empty 200 reply when the package was stored and loaded. Other
// failures raise (the dispatcher answers 500 with the message).
TRemoteReply HandleRemoteUpload(TRemoteDispatcher &ADispatcher, const TRemoteRequest &ARequest);
// Stores, unpacks and loads the package; its folder.
QString ProcessSpotPlannerRemote(QByteArrayView APackage);

} // namespace orvanta::remote
