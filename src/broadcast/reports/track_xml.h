#pragma once

// The one-line TRACK element of a playlist entry, shared by the daily reports, the now-playing export and
// the remote replies. Every attribute value is escaped.

#include <QString>

struct TPlaylistEntry;

QString BuildTrackXml(const TPlaylistEntry &AEntry, bool AStarted);
// With CASTTITLE, LISTENERS (the station's listener total) and, when a show is on, SHOWNAME.
QString BuildCastTrackXml(const TPlaylistEntry &AEntry, bool AStarted, const QString &ACastTitle);
// Cuts the closing " />", appends ` NAME="AValue"` (AValue as given, already escaped) and closes again.
QString AppendXmlAttribute(const QString &AElement, const QString &AName, const QString &AValue);
