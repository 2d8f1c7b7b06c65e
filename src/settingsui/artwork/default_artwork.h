#pragma once

// The picture for tracks without cover art: "nocover.png" in the data folder, a 1024 x 1024 PNG, or none.

#include <QByteArray>
#include <QString>

constexpr int kDefaultArtworkSize = 1024;

QString GetDefaultArtworkFileName();

// Replaces the default artwork by ASourceFile scaled into the square (aspect kept, centred). Empty on
// success, else the message for the operator; the old file stays then. Written through a temporary file
// and a rename, so a reader never sees half a picture.
QString ReplaceDefaultArtwork(const QString &ASourceFile);
// Removes the file; empty on success (also when there was none), else why not.
QString ClearDefaultArtwork();
// The stored picture's bytes, empty when there is none or it cannot be read.
QByteArray ReadDefaultArtwork();
