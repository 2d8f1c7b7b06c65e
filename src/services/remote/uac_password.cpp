/*
 * Hashes user passwords with OpenSSL PBKDF2-HMAC-SHA256 and a random 16-byte salt into a
 * "$"-separated text. It also checks a typed password against either such a hash or an older plain
 * value, comparing through CRYPTO_memcmp. An OpenSSL failure yields empty bytes or text, which
 * never compares equal.
 */
#include "services/remote/uac_password.h"

#include <QByteArray>
#include <QList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

constexpr int HashIterations = 120000;
constexpr int SaltBytes = 16;
constexpr int HashBytes = 32;
const QLatin1String HashPrefix("pbkdf2-sha256$");

// An empty result signals failure; sameBytes rejects empty input, so a failed derivation never
// matches.
QByteArray pbkdf2(const QString &APassword, const QByteArray &ASalt, int AIterations)
{
    const QByteArray pw = APassword.toUtf8();
    QByteArray out(HashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(pw.constData(), int(pw.size()), reinterpret_cast<const unsigned char *>(ASalt.constData()),
                          int(ASalt.size()), AIterations, EVP_sha256(), HashBytes,
                          reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        return {};
    return out;
}

// Used on plain stored values so both sides are brought to the same 32-byte length before
// comparing.
QByteArray sha256(const QByteArray &AData)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(AData.constData(), size_t(AData.size()), md, &len, EVP_sha256(), nullptr);
    return QByteArray(reinterpret_cast<const char *>(md), int(len));
}

bool sameBytes(const QByteArray &A, const QByteArray &B)
{
    // Empty inputs are never equal, so two failure results cannot match each other.
    return A.size() == B.size() && !A.isEmpty() && CRYPTO_memcmp(A.constData(), B.constData(), size_t(A.size())) == 0;
}

} // namespace

namespace orvanta {

QString HashUserPassword(const QString &APassword)
{
    // An empty password stays empty, which CheckUserPassword matches only to an empty typed
    // password.
    if (APassword.isEmpty())
        return QString();
    QByteArray salt(SaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), SaltBytes) != 1)
        return QString();
    const QByteArray hash = pbkdf2(APassword, salt, HashIterations);
    if (hash.isEmpty())
        return QString();
    // For example, "pbkdf2-sha256$120000$" followed by 24 base64 characters of salt, "$", and 44
    // base64 characters of hash.
    return HashPrefix + QString::number(HashIterations) + QLatin1Char('$') + QString::fromLatin1(salt.toBase64())
           + QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

bool IsHashedUserPassword(const QString &AStored)
{
    // Exactly three '$' means the split in CheckUserPassword yields four parts, so parts.at(3)
    // exists.
    return AStored.startsWith(HashPrefix) && AStored.count(QLatin1Char('$')) == 3;
}

bool CheckUserPassword(const QString &AStored, const QString &APassword)
{
    if (AStored.isEmpty())
        return APassword.isEmpty();
    if (!IsHashedUserPassword(AStored))
        return sameBytes(sha256(AStored.toUtf8()), sha256(APassword.toUtf8()));
    const QStringList parts = AStored.split(QLatin1Char('$'));
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    // Bounding the count keeps a damaged value from making one check run for a very long time.
    if (!ok || iterations < 1 || iterations > 10000000)
        return false;
    // Malformed base64 decodes to wrong or empty bytes, and an empty expected value never matches.
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts.at(3).toLatin1());
    return sameBytes(pbkdf2(APassword, salt, iterations), expected);
}

} // namespace orvanta
