/*
 * Turns weather replies into a TWeatherVars list of named values, which ToText writes as
 * name=value lines. XML replies for current weather and tomorrow's forecast are read in one call.
 * JSON replies for a location key, current conditions and a daily forecast each have their own
 * parser. Numbers pass through converters that round to whole numbers and give empty text for
 * anything non-numeric, so ToText drops those entries.
 */
#include "scheduler/weather/weather_parse.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QXmlStreamReader>

#include <cmath>

namespace orvanta::weather {

namespace {

// Converts m/s to mph; for example, 5 m/s becomes 11.18, written as "11".
constexpr double kMphPerMps = 2.236936;

bool number(const QString &AText, double &AValue)
{
    // Empty text, text that is not a number, and infinite or NaN values all fail.
    bool ok = false;
    AValue = AText.trimmed().toDouble(&ok);
    return ok && std::isfinite(AValue);
}

// A value by a dotted path of object keys; a number is given as text in its shortest form.
QString jsonPath(const QJsonObject &AObj, const char *APath)
{
    // Reaching a non-object before the last key gives empty text, as do booleans, null, arrays and
    // objects at the end. For example, "Temperature.Metric.Value" on
    // {"Temperature":{"Metric":{"Value":21}}} gives "21".
    QJsonValue v(AObj);
    for (const QString &key : QString::fromLatin1(APath).split(QLatin1Char('.'))) {
        if (!v.isObject())
            return QString();
        v = v.toObject().value(key);
    }
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 17);
    return v.isString() ? v.toString() : QString();
}

bool jsonArray(const QByteArray &AReply, QJsonArray &AArray, QString &AError)
{
    // Fills AArray only for a reply that parses and is an array; otherwise AError carries the
    // parser's message or the wrong-type note.
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(AReply, &pe);
    if (pe.error != QJsonParseError::NoError) {
        AError = QStringLiteral("the reply is no JSON (%1)").arg(pe.errorString());
        return false;
    }
    if (!doc.isArray()) {
        AError = QStringLiteral("the reply is no JSON array");
        return false;
    }
    AArray = doc.array();
    return true;
}

QString attr(const QXmlStreamReader &AXml, const char *AName)
{
    return AXml.attributes().value(QLatin1String(AName)).toString();
}

// A start tag written as such: "<a/>" is reported as a start and an end too, but is not read.
bool startTag(const QXmlStreamReader &AXml, const QString &ASource)
{
    if (!AXml.isStartElement())
        return false;
    // The test reads the character two before the reader's offset in ASource, and a '/' there
    // counts as a self-closed tag; the bounds check keeps that index inside ASource.
    const qint64 end = AXml.characterOffset();
    return !(end >= 2 && end <= ASource.size() && ASource.at(end - 2) == u'/');
}

bool xmlError(const QXmlStreamReader &AXml, const char *AWhich, QString &AError)
{
    if (!AXml.hasError())
        return false;
    AError = QStringLiteral("%1 reply cannot be read: %2 (line %3)")
                 .arg(QLatin1String(AWhich), AXml.errorString())
                 .arg(AXml.lineNumber());
    return true;
}

} // namespace

void TWeatherVars::Set(const QString &AName, const QString &AValue)
{
    // A repeated name replaces its value in place and keeps the position of its first Set; new
    // names are appended. Lookups are linear.
    for (auto &item : FItems)
        if (item.first == AName) {
            item.second = AValue;
            return;
        }
    FItems.append({AName, AValue});
}

QString TWeatherVars::Value(const QString &AName) const
{
    for (const auto &item : FItems)
        if (item.first == AName)
            return item.second;
    return QString();
}

QByteArray TWeatherVars::ToText() const
{
    // Lines follow set order, are UTF-8 and end in CR LF; entries with empty values are left out.
    // For example, ?temp=21 with an empty ?humidity writes only the ?temp line.
    QByteArray out;
    for (const auto &item : FItems)
        if (!item.second.isEmpty())
            out += (item.first + QLatin1Char('=') + item.second + QStringLiteral("\r\n")).toUtf8();
    return out;
}

QString KelvinToText(const QString &AValue, bool AFahrenheit)
{
    // For example, "300" gives 26.85 °C, written as 27; with AFahrenheit it gives 80.33 °F,
    // written as 80.
    double v = 0;
    if (!number(AValue, v))
        return QString();
    double c = v - 273.15;
    if (AFahrenheit)
        c = c * 9 / 5 + 32;
    // Half to even; the small bias keeps 273.65 K (0.5 after the subtraction's rounding error) at 0.
    return QString::number(qint64(std::nearbyint(std::round(c * 1e9) / 1e9)));
}

QString ScaleNumberText(const QString &AValue, double AFactor)
{
    // Rounds v × AFactor with %.0f; for example, 3.4 m/s × kMphPerMps = 7.605, written as "8".
    double v = 0;
    if (!number(AValue, v))
        return QString();
    return QString::asprintf("%.0f", v * AFactor);
}

QString FahrenheitToCelsiusText(const QString &AValue)
{
    // For example, "70" gives 21.11, written as "21".
    double v = 0;
    if (!number(AValue, v))
        return QString();
    return QString::asprintf("%.0f", (v - 32) * 5 / 9);
}

bool ParseXmlWeather(const QByteArray &AToday, bool AHaveToday, const QByteArray &ATomorrow, bool AHaveTomorrow,
                     const QDate &ATomorrowDate, TWeatherVars &AVars, QString &AError)
{
    // Both replies are read into this local list, which reaches AVars only when neither read
    // fails, so on an error AVars is left unchanged. Each reply is read only when its AHave flag
    // is set, and the two *_data_valid entries record those flags whatever values were found.
    TWeatherVars vars;
    if (AHaveTomorrow) {
        const QString src = QString::fromUtf8(ATomorrow);
        QXmlStreamReader x(src);
        // Only the <time> element whose day attribute equals ATomorrowDate as yyyy-MM-dd supplies
        // values. inForecast stays set once a <forecast> tag is seen, and inDay ends at each
        // </time>.
        const QString day = ATomorrowDate.toString(QStringLiteral("yyyy-MM-dd"));
        bool inForecast = false, inDay = false;
        while (!x.atEnd()) {
            x.readNext();
            if (startTag(x, src)) {
                const QStringView n = x.name();
                if (n == QLatin1String("forecast"))
                    inForecast = true;
                else if (inForecast && n == QLatin1String("time"))
                    inDay = attr(x, "day") == day;
                else if (inDay && n == QLatin1String("temperature")) {
                    vars.Set(QStringLiteral("?temp_tom"), KelvinToText(attr(x, "day"), false));
                    vars.Set(QStringLiteral("?temp_tom_f"), KelvinToText(attr(x, "day"), true));
                } else if (inDay && n == QLatin1String("humidity")) {
                    vars.Set(QStringLiteral("?humidity_tom"), attr(x, "value"));
                } else if (inDay && n == QLatin1String("windSpeed")) {
                    // The plain entry keeps the rounded m/s value, and the _m entry holds the mph
                    // conversion.
                    vars.Set(QStringLiteral("?wind_speed_tom"), ScaleNumberText(attr(x, "mps"), 1));
                    vars.Set(QStringLiteral("?wind_speed_tom_m"), ScaleNumberText(attr(x, "mps"), kMphPerMps));
                    vars.Set(QStringLiteral("?wind_name_tom"), attr(x, "name"));
                }
            } else if (x.isEndElement() && x.name() == QLatin1String("time")) {
                inDay = false;
            }
        }
        if (xmlError(x, "forecast", AError))
            return false;
    }
    if (AHaveToday) {
        const QString src = QString::fromUtf8(AToday);
        QXmlStreamReader x(src);
        // A <speed> element counts only between <wind> and </wind>.
        bool inWind = false;
        while (!x.atEnd()) {
            x.readNext();
            if (startTag(x, src)) {
                const QStringView n = x.name();
                if (n == QLatin1String("temperature")) {
                    vars.Set(QStringLiteral("?temp"), KelvinToText(attr(x, "value"), false));
                    vars.Set(QStringLiteral("?temp_f"), KelvinToText(attr(x, "value"), true));
                } else if (n == QLatin1String("humidity")) {
                    vars.Set(QStringLiteral("?humidity"), attr(x, "value"));
                } else if (n == QLatin1String("wind")) {
                    inWind = true;
                } else if (inWind && n == QLatin1String("speed")) {
                    vars.Set(QStringLiteral("?wind_speed"), ScaleNumberText(attr(x, "value"), 1));
                    vars.Set(QStringLiteral("?wind_speed_m"), ScaleNumberText(attr(x, "value"), kMphPerMps));
                    vars.Set(QStringLiteral("?wind_name"), attr(x, "name"));
                }
            } else if (x.isEndElement() && x.name() == QLatin1String("wind")) {
                inWind = false;
            }
        }
        if (xmlError(x, "current weather", AError))
            return false;
    }
    vars.Set(QStringLiteral("today_data_valid"), AHaveToday ? QStringLiteral("1") : QStringLiteral("0"));
    vars.Set(QStringLiteral("tomorrow_data_valid"), AHaveTomorrow ? QStringLiteral("1") : QStringLiteral("0"));
    AVars = vars;
    return true;
}

QString ParseJsonLocation(const QByteArray &AReply, QString &AError)
{
    QJsonArray a;
    // The first item's Key is returned trimmed. An empty array returns empty text with AError
    // cleared, while a missing Key sets AError, so a caller can tell the two apart.
    if (!jsonArray(AReply, a, AError))
        return QString();
    if (a.isEmpty()) {
        AError = QString();
        return QString();
    }
    const QString key = jsonPath(a.first().toObject(), "Key").trimmed();
    if (key.isEmpty())
        AError = QStringLiteral("the location reply has no \"Key\"");
    return key;
}

bool ParseJsonCurrent(const QByteArray &AReply, TWeatherVars &AVars, QString &AError)
{
    QJsonArray a;
    if (!jsonArray(AReply, a, AError))
        return false;
    if (a.isEmpty()) {
        AError = QStringLiteral("no items in response");
        return false;
    }
    // Only the first item is read. The metric temperature is required; other values may be missing
    // and then become empty entries. Imperial wind speed goes to ?wind_speed and metric to
    // ?wind_speed_m.
    const QJsonObject o = a.first().toObject();
    const QString temp = jsonPath(o, "Temperature.Metric.Value");
    if (temp.isEmpty()) {
        AError = QStringLiteral("the reply has no temperature");
        return false;
    }
    AVars.Set(QStringLiteral("?temp"), ScaleNumberText(temp, 1));
    AVars.Set(QStringLiteral("?temp_f"), ScaleNumberText(jsonPath(o, "Temperature.Imperial.Value"), 1));
    AVars.Set(QStringLiteral("?humidity"), ScaleNumberText(jsonPath(o, "RelativeHumidity"), 1));
    AVars.Set(QStringLiteral("?wind_speed"), ScaleNumberText(jsonPath(o, "Wind.Speed.Imperial.Value"), 1));
    AVars.Set(QStringLiteral("?wind_speed_m"), ScaleNumberText(jsonPath(o, "Wind.Speed.Metric.Value"), 1));
    AVars.Set(QStringLiteral("?wind_name"), jsonPath(o, "Wind.Direction.English"));
    return true;
}

bool ParseJsonForecast(const QByteArray &AReply, TWeatherVars &AVars, QString &AError)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(AReply, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        AError = QStringLiteral("the reply is no JSON object");
        return false;
    }
    const QJsonArray days = doc.object().value(QStringLiteral("DailyForecasts")).toArray();
    if (days.isEmpty()) {
        AError = QStringLiteral("no items in response");
        return false;
    }
    const QJsonObject o = days.first().toObject();
    // Uses the first daily forecast's maximum. Celsius is derived from the already rounded
    // Fahrenheit text, so 71.6 becomes "72", then 22.2, written as "22"; a missing maximum leaves
    // both entries empty.
    const QString tf = ScaleNumberText(jsonPath(o, "Temperature.Maximum.Value"), 1);
    AVars.Set(QStringLiteral("?temp_tom_f"), tf);
    AVars.Set(QStringLiteral("?temp_tom"), FahrenheitToCelsiusText(tf));
    const QString ws = jsonPath(o, "Day.Wind.Speed.Value");
    // The same speed feeds both entries, the second multiplied by kMphPerMps.
    AVars.Set(QStringLiteral("?wind_speed_tom"), ScaleNumberText(ws, 1));
    AVars.Set(QStringLiteral("?wind_speed_tom_m"), ScaleNumberText(ws, kMphPerMps));
    AVars.Set(QStringLiteral("?wind_name_tom"), jsonPath(o, "Day.Wind.Direction.English"));
    return true;
}

} // namespace orvanta::weather
