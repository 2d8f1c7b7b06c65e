/*
 * Supplies the LCASE function and the MyNoCase collation for an SQLite connection, both built on
 * Qt. LowerText folds case for LCASE. A QCollator from MakeNoCaseCollator orders text for MyNoCase
 * through MyNoCaseCompare. RegisterSqliteExtras installs both on one handle.
 */
#include "library/db/sqlite_functions.h"

#include <sqlite3.h>

#include <string>

namespace orvanta::library {

QString LowerText(const QString &S) { return S.toLower(); }

QCollator MakeNoCaseCollator()
{
    QCollator c;
    c.setCaseSensitivity(Qt::CaseInsensitive);
    c.setNumericMode(true);
    c.setIgnorePunctuation(false);
    return c;
}

int MyNoCaseCompare(const QCollator &ACollator, QStringView A, QStringView B)
{
    const int r = ACollator.compare(A, B);
    // QCollator::compare may return any negative or positive number, so the result is clamped to
    // -1, 0 or 1.
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

namespace {

// Most tags are ASCII: fold those bytes directly and leave the rest to Qt.
void lcase(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // sqlite3_value_text is called before sqlite3_value_bytes so that the byte count belongs to
    // the UTF-8 text just fetched.
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const int n = sqlite3_value_bytes(argv[0]);
    if (!text) {
        sqlite3_result_null(ctx);
        return;
    }
    bool ascii = true;
    for (int i = 0; i < n && ascii; ++i)
        ascii = static_cast<unsigned char>(text[i]) < 0x80;
    if (ascii) {
        auto *out = static_cast<char *>(sqlite3_malloc(n + 1));
        if (!out) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
        for (int i = 0; i < n; ++i) {
            const char c = text[i];
            // Only A to Z change, by adding 32, so the length stays n. The result takes the
            // sqlite3_malloc buffer, which sqlite3_free releases.
            out[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        }
        out[n] = 0;
        sqlite3_result_text(ctx, out, n, sqlite3_free);
        return;
    }
    const QByteArray lower = LowerText(QString::fromUtf8(text, n)).toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because lower is destroyed when the function
    // returns.
    sqlite3_result_text(ctx, lower.constData(), static_cast<int>(lower.size()), SQLITE_TRANSIENT);
}

int noCase(void *arg, int n1, const void *s1, int n2, const void *s2)
{
    const auto *collator = static_cast<const QCollator *>(arg);
    // The collation is registered for UTF-16, so lengths arrive in bytes and are halved to get
    // UTF-16 units.
    const QStringView a(static_cast<const QChar *>(s1), n1 / 2);
    const QStringView b(static_cast<const QChar *>(s2), n2 / 2);
    return MyNoCaseCompare(*collator, a, b);
}

} // namespace

bool RegisterSqliteExtras(sqlite3 *ADb, QCollator *ACollator, QString &AErr)
{
    int rc = sqlite3_create_function_v2(ADb, "LCASE", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                        nullptr, lcase, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_collation_v2(ADb, "MyNoCase", SQLITE_UTF16, ACollator, noCase, nullptr);
    if (rc != SQLITE_OK) {
        AErr = QString::fromUtf8(sqlite3_errmsg(ADb));
        return false;
    }
    return true;
}

} // namespace orvanta::library
