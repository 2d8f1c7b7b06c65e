#pragma once

// The length cache behind GetTrackDuration: looked up before a file is measured, stored after.

#include <QString>

namespace orvanta::library {

// Param of GetTrackDuration: nullptr, or a pointer to the track id (qint64) when the caller knows it.
bool DurationCacheLookup(const QString &FN, qint64 &ADuration, void *Param);
void DurationCacheStore(const QString &FN, qint64 &ADuration, void *Param);

// Installs both with SetTrackDurationHooks; they use dmSQLite and do nothing while it is absent.
void InstallDurationCacheHooks();

} // namespace orvanta::library
