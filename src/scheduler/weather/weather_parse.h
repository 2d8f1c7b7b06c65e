#pragma once

// Reading the weather services' replies into the macro variables ("?temp", "?humidity", ...): the XML
// service's current and forecast documents, the JSON services' location, current-conditions and daily
// forecast replies. Pure functions; a reply that cannot be read gives an error text.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

namespace orvanta::weather {

// Name and value, in the order they were found; names are unique.
class TWeatherVars
{
public:
    // An empty value is not kept (it is not written either).
    void Set(const QString &AName, const QString &AValue);
    QString Value(const QString &AName) const;
    bool Has(const QString &AName) const { return !Value(AName).isEmpty(); }
    // "name=value" lines, CR LF ended.
    QByteArray ToText() const;
    const QList<QPair<QString, QString>> &Items() const { return FItems; }

private:
    QList<QPair<QString, QString>> FItems;
};

// Numbers are read with "." as the decimal separator; a text that is no number gives an empty text.
QString KelvinToText(const QString &AValue, bool AFahrenheit);
QString ScaleNumberText(const QString &AValue, double AFactor);
QString FahrenheitToCelsiusText(const QString &AValue);

// The XML service: today's document (AToday, when AHaveToday) and the forecast (ATomorrow, when
// AHaveTomorrow), the forecast entry of ATomorrowDate. False with AError when a document cannot be read.
bool ParseXmlWeather(const QByteArray &AToday, bool AHaveToday, const QByteArray &ATomorrow, bool AHaveTomorrow,
                     const QDate &ATomorrowDate, TWeatherVars &AVars, QString &AError);

// The JSON services. Location: the first element's "Key" of an array; empty with AError when the reply
// is no array, is empty or has no key.
QString ParseJsonLocation(const QByteArray &AReply, QString &AError);
// Current conditions (an array, its first element) into AVars.
bool ParseJsonCurrent(const QByteArray &AReply, TWeatherVars &AVars, QString &AError);
// The daily forecast ("DailyForecasts", its first element) into AVars.
bool ParseJsonForecast(const QByteArray &AReply, TWeatherVars &AVars, QString &AError);

} // namespace orvanta::weather
