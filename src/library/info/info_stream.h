#pragma once

// Where a file's separate additional-information block lives: the extended attribute "user.orvanta.info",
// or, where the file system refuses it (no attributes, no room, too big), the hidden sidecar file
// ".<name>.orvantainfo" beside it. Reads try the attribute, then the sidecar.

#include <QByteArray>
#include <QString>

namespace orvanta::library {

constexpr char InfoAttributeName[] = "user.orvanta.info";

enum class TInfoPlace { None, Attribute, Sidecar };

QString InfoSidecarName(const QString &AFileName);
// False on a read error; ABlock empty and APlace None when the file has no block.
bool ReadInfoBlock(const QString &AFileName, QByteArray &ABlock, TInfoPlace *APlace = nullptr);
// Stores ABlock in the attribute, else atomically in the sidecar, and removes the copy in the other place.
// False (nothing changed) when the file is missing or not writable.
bool WriteInfoBlock(const QString &AFileName, const QByteArray &ABlock, TInfoPlace *APlace = nullptr);
TInfoPlace InfoBlockPlace(const QString &AFileName);

} // namespace orvanta::library
