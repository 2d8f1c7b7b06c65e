#pragma once

// The answer to the track editor's neighbour request (WM_APP+0xD4). Where a window handle names the asking
// window, our request carries the name of the editor's own message socket in its data block (UTF-8); the
// answer goes there. Main thread only.

#include <QByteArray>
#include <QString>

namespace orvanta {

// The socket the asking editor named: a full path or a bare name, accepted only inside this user's socket
// folder (whole path components after cleaning); empty otherwise.
QString AskerSocketPath(const QByteArray &AData);

// A found file: WM_COPYDATA with dwData 1 and the answer record (wParam: this process), waiting at most
// 1000 ms for the editor. No file: WM_APP+0xE4 posted. The delivery result is ignored.
void SendNeighbourAnswer(const QString &ASocketPath, const QString &AFileName);

} // namespace orvanta
