/*
 * Converts between the day-count TDateTime and Qt date-times, formats durations and dates for
 * display, parses the stored ISO-like text, and checks minute lists and yearly date ranges. Every
 * QDateTime it builds goes through NaiveDateTime, so no zone or daylight-saving rule moves the
 * fields. DateTimeFromQt and DateTimeToQt invert each other to the millisecond. The ISO parser and
 * the display formatters are built on top of the two.
 */
#include "core/util/mz_datetime.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <ctime>

namespace {
constexpr qint64 MsPerDay = 86400000;
const QDate &epoch()
{
    // A function-local static, built once on first use.
    static const QDate d(1899, 12, 30);
    return d;
}

QString pad2(qint64 v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// The user's long time format without a time-zone field, which the stored dates never carry.
QString longTimeFormat()
{
    // Example: a format ending "ss t" loses its zone field and the blank before it.
    QString f = QLocale::system().timeFormat(QLocale::LongFormat);
    static const QRegularExpression tz(QStringLiteral("\\s*t+"));
    f.remove(tz);
    return f.trimmed();
}
} // namespace

TDateTime DateTimeFromQt(const QDateTime &DT)
{
    // Whole days from the epoch, signed; frac lies in [0, 1).
    const double days = static_cast<double>(epoch().daysTo(DT.date()));
    const double frac = static_cast<double>(DT.time().msecsSinceStartOfDay()) / MsPerDay;
    // Before the epoch the whole part counts back while the fraction still counts forward.
    return days >= 0 ? days + frac : days - frac;
}

QDateTime DateTimeToQt(TDateTime DT)
{
    // Example: -1.25 gives whole -1 and ms 21600000, which is 29 December 1899 06:00. This matches
    // DateTimeFromQt, where the fraction counts forward even before the epoch.
    const double whole = std::trunc(DT);
    qint64 ms = std::llround(std::fabs(DT - whole) * MsPerDay);
    qint64 days = static_cast<qint64>(whole);
    // Rounding can reach a full day, for example 0.99999999999 gives 86400000 ms. The excess is
    // carried into the day count in the direction of the sign.
    if (ms >= MsPerDay) {
        ms -= MsPerDay;
        days += DT < 0 ? -1 : 1;
    }
    return NaiveDateTime(epoch().addDays(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

QDateTime NaiveDateTime(const QDate &D, const QTime &T)
{
    // Qt::UTC makes the value follow no zone rules, so its fields stay exactly as given.
    return QDateTime(D, T, Qt::UTC);
}

QDateTime NaiveDateTime(const QDateTime &DT)
{
    return NaiveDateTime(DT.date(), DT.time());
}

TDateTime NowDateTime()
{
    // The local wall-clock fields are taken as they are and not converted.
    return DateTimeFromQt(QDateTime::currentDateTime());
}

QString FormatTimeTenths(qint64 Ms)
{
    // Example: Ms 3723456 gives h 1, m 62 - 60 = 2, s 3723 - 3720 = 3 and t 4, shown as
    // "1:02:03.4".
    const qint64 h = Ms / 3600000;
    const qint64 m = Ms / 60000 - 60 * h;
    const qint64 s = Ms / 1000 - 60 * (Ms / 60000);
    const qint64 t = (Ms % 1000) / 100;
    if (h == 0)
        return pad2(m) + QLatin1Char(':') + pad2(s) + QLatin1Char('.') + QString::number(t);
    return QString::number(h) + QLatin1Char(':') + pad2(m) + QLatin1Char(':') + pad2(s) + QLatin1Char('.')
           + QString::number(t);
}

QString FormatDuration(qint64 Ms, const QString &DaySuffix, bool ForceHours)
{
    if (Ms < 0)
        return QStringLiteral("error");
    // Example: 90061000 ms gives d 1, h 25 - 24 = 1, m 1501 - 1500 = 1 and s 1, shown as
    // "1<suffix> 1:01:01".
    const qint64 d = Ms / MsPerDay;
    const qint64 h = Ms / 3600000 - 24 * d;
    const qint64 m = Ms / 60000 - 60 * (Ms / 3600000);
    const qint64 s = Ms / 1000 - 60 * (Ms / 60000);
    const QString hms = QString::number(h) + QLatin1Char(':') + pad2(m) + QLatin1Char(':') + pad2(s);
    if (d > 0)
        return QString::number(d) + DaySuffix + QLatin1Char(' ') + hms;
    if (ForceHours || h > 0)
        return hms;
    return pad2(m) + QLatin1Char(':') + pad2(s);
}

bool TryStrToDateTimeISO(const QString &S, TDateTime &Value)
{
    // Year has 1 to 4 digits, other fields 1 or 2, so unpadded fields pass. Minutes are required
    // whenever an hour is given, seconds are optional, and blanks may surround the text.
    static const QRegularExpression re(
        QStringLiteral("^\\s*(\\d{1,4})-(\\d{1,2})-(\\d{1,2})(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?\\s*$"));
    const QRegularExpressionMatch m = re.match(S);
    if (!m.hasMatch())
        return false;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Rejects well-formed text naming no real day, such as month 13 or 30 February.
    if (!date.isValid())
        return false;
    QTime time(0, 0);
    if (m.hasCaptured(4)) {
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                     m.hasCaptured(6) ? m.captured(6).toInt() : 0);
        if (!time.isValid())
            return false;
    }
    // Stored as a naive value, so no zone shift occurs.
    Value = DateTimeFromQt(NaiveDateTime(date, time));
    return true;
}

QString DateTimeToStrISO(TDateTime DT)
{
    const QDateTime q = DateTimeToQt(DT);
    return q.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString FormatISODateTime(const QString &S)
{
    TDateTime dt = 0;
    if (!TryStrToDateTimeISO(S, dt))
        return QString();
    const QDateTime q = DateTimeToQt(dt);
    const QLocale loc = QLocale::system();
    return loc.toString(q.date(), QLocale::ShortFormat) + QLatin1Char(' ') + loc.toString(q.time(), longTimeFormat());
}

QString FormatDateForDisplay(const QString &S, bool Clock24h)
{
    TDateTime dt = 0;
    if (!TryStrToDateTimeISO(S, dt))
        return S;
    // FormatISODateTime parses S again; it has already parsed here, so the result is never empty.
    if (!Clock24h)
        return FormatISODateTime(S);
    const QDateTime q = DateTimeToQt(dt);
    return QLocale::system().toString(q.date(), QLocale::ShortFormat) + QLatin1Char(' ')
           + q.time().toString(QStringLiteral("hh:mm:ss"));
}

QString FormatTimeForDisplay(TDateTime DT, bool Clock24h)
{
    const QTime t = DateTimeToQt(DT).time();
    return Clock24h ? t.toString(QStringLiteral("hh:mm:ss")) : QLocale::system().toString(t, longTimeFormat());
}

qint64 TickCount64()
{
    timespec ts{};
    // CLOCK_BOOTTIME keeps counting while the system is suspended.
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<qint64>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

bool ParseMinuteList(const QString &S, QList<int> &Values)
{
    // Values is cleared even when S is empty and false is returned.
    Values.clear();
    if (S.isEmpty())
        return false;
    const QStringList parts = S.split(QLatin1Char(','));
    Values.reserve(parts.size());
    for (const QString &p : parts) {
        bool ok = false;
        const int v = p.trimmed().toInt(&ok);
        // A non-numeric part becomes -1, which the check below rejects. Example: "5, x,70" gives
        // [5, -1, 70] and false.
        Values.append(ok ? v : -1);
    }
    for (const int v : std::as_const(Values))
        if (v < 0 || v > 59)
            return false;
    return true;
}

bool IsInYearlyDateRange(const QString &From, const QString &To, int Month, int Day)
{
    // Month and day sit at offsets 5 and 8 of "yyyy-mm-dd". A missing or non-numeric field reads
    // as 0, which means no restriction.
    const int fm = From.mid(5, 2).toInt();
    const int fd = From.mid(8, 2).toInt();
    const int tm = To.mid(5, 2).toInt();
    const int td = To.mid(8, 2).toInt();
    if (fm == 0 || fd == 0 || tm == 0 || td == 0 || Month == 0 || Day == 0)
        return true;
    // Dates become MMDD numbers. Example: From 12-01 and To 02-28 give 1201 > 228, a range that
    // wraps, so 15 January (115 <= 228) lies inside.
    const int from = fm * 100 + fd, to = tm * 100 + td, at = Month * 100 + Day;
    if (from <= to)
        return from <= at && at <= to;
    return at >= from || at <= to;
}
