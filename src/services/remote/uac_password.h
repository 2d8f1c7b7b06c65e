#pragma once

// User passwords at rest: salted PBKDF2-SHA256 hashes, compared in constant time.

#include <QString>

namespace orvanta {

// "pbkdf2-sha256$<iterations>$<salt>$<hash>" (base64 salt and hash).
QString HashUserPassword(const QString &APassword);
bool IsHashedUserPassword(const QString &AStored);
// AStored is a hash (checked against it) or a plain password of an older file (compared directly); both in
// constant time for equal-length inputs. An empty stored value matches only an empty password.
bool CheckUserPassword(const QString &AStored, const QString &APassword);

} // namespace orvanta
