#pragma once

#include <QString>
#include <QStringList>

// Forms of a broadcast output's server and password texts. The kind of server is not stored: it follows
// from the form of the text. Pure functions, safe on any thread.

enum : int {
    stShoutcast = 0,
    stIcecast = 1,
    stShoutcast2 = 2,
    stWindowsMedia = 5,
};

int GetServerType(const QString &Server);
bool HasSlash(const QString &Server);
QString GetWMAPublishURL(const QString &Server);
int GetWMAPort(const QString &Server);
int GetWMAMaxClients(const QString &Server);
QString GetTextBeforeColon(const QString &Password);
QString GetTextAfterColon(const QString &Password);

// Format numbers 0..6 are the built-in encoders; 7 and more name the custom encoders in their order.
QString GetEncoderFormatName(int Format, const QStringList &CustomEncoderNames);
