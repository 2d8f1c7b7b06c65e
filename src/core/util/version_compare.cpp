/*
 * Parses dotted versions into lists of integers and compares them part by part, with missing parts
 * counted as zero; both string checks answer false for any text that does not parse.
 */
#include "core/util/version_compare.h"

#include <QStringList>

namespace orvanta {

std::optional<QList<int>> ParseVersion(const QString &AVersion)
{
    const QStringList parts = AVersion.split(u'.');
    if (parts.size() > 4)
        return std::nullopt;
    QList<int> numbers;
    for (const QString &p : parts) {
        // A limit of nine digits keeps toInt within int range. An empty text splits into one empty
        // part and fails here, as does "5..3".
        if (p.isEmpty() || p.size() > 9)
            return std::nullopt;
        for (const QChar c : p)
            if (c < u'0' || c > u'9')
                return std::nullopt;
        numbers << p.toInt();
    }
    return numbers;
}

int CompareVersions(const QList<int> &A, const QList<int> &B)
{
    const qsizetype n = std::max(A.size(), B.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int a = i < A.size() ? A[i] : 0;
        const int b = i < B.size() ? B[i] : 0;
        // Comparing "10.0" with "9.9" stops at the first part: 10 > 9 gives 1.
        if (a != b)
            return a < b ? -1 : 1;
    }
    return 0;
}

bool IsNewerVersion(const QString &ALatest, const QString &AInstalled)
{
    const auto latest = ParseVersion(ALatest);
    const auto installed = ParseVersion(AInstalled);
    return latest && installed && CompareVersions(*latest, *installed) > 0;
}

bool IsOfferedVersion(const QString &ALatest)
{
    return (ALatest.size() == 7 || ALatest.size() == 8) && ParseVersion(ALatest).has_value();
}

} // namespace orvanta
