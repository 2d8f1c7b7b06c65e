#pragma once

#include <QString>
#include <QStringList>

// Forms of a broadcast output's server and password texts. The kind of server is not stored: it follows
// from the form of the text. Pure functions, safe on any thread.

namespace orvanta {
// Kind numbers of GetServerType.
enum : int {
    srvShoutcast = 0,
    srvIcecast = 1,
    srvShoutcast2 = 2,
    srvWindowsMedia = 5,
};
} // namespace orvanta

int GetServerType(const QString &Server);
bool HasSlash(const QString &Server);
QString GetWMAPublishURL(const QString &Server);
int GetWMAPort(const QString &Server);
int GetWMAMaxClients(const QString &Server);
QString GetTextBeforeColon(const QString &Password);
QString GetTextAfterColon(const QString &Password);

// Format numbers 0..6 are the built-in encoders; 7 and more name the player settings' custom encoders in
// their order. Empty for a number that names no format.
QString GetEncoderFormatName(int Format);

namespace orvanta {
QString encoderFormatName(int Format, const QStringList &CustomEncoderNames);
} // namespace orvanta
