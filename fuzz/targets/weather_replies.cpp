// The weather services' replies, whatever a server sends: read as the current and forecast XML documents
// and as the JSON location, current-conditions and forecast replies.

#include "fuzz_targets.h"

#include "scheduler/weather/weather_parse.h"

namespace orvanta::fuzz {

// The same bytes go to every reader. The XML reader gets them as both the current and the forecast
// document, and the JSON location result is discarded. vars collects whatever the readers fill in,
// and ToText then formats that state, however partial it is.
void runWeatherReplies(const std::uint8_t *Data, std::size_t Size)
{
    const QByteArray in(reinterpret_cast<const char *>(Data), qsizetype(Size));
    weather::TWeatherVars vars;
    QString error;
    // A fixed date keeps runs repeatable; the forecast seed's day "2026-12-08" matches it.
    weather::ParseXmlWeather(in, true, in, true, QDate(2026, 12, 8), vars, error);
    weather::ParseJsonLocation(in, error);
    weather::ParseJsonCurrent(in, vars, error);
    weather::ParseJsonForecast(in, vars, error);
    vars.ToText();
}

// One seed per reader, in the order of the calls above: current XML, forecast XML, JSON location,
// JSON current conditions, JSON daily forecast.
QList<QByteArray> seedsWeatherReplies()
{
    return {
        "<current><temperature value=\"288.15\"></temperature><humidity value=\"81\"></humidity>"
        "<wind><speed value=\"4.6\" name=\"Gentle Breeze\"></speed></wind></current>",
        "<weatherdata><forecast><time day=\"2026-12-08\"><temperature day=\"273.65\"></temperature>"
        "<humidity value=\"64\"></humidity><windSpeed mps=\"3.2\" name=\"Light breeze\"></windSpeed></time>"
        "</forecast></weatherdata>",
        "[{\"Key\":\"328328\"}]",
        "[{\"Temperature\":{\"Metric\":{\"Value\":14.6},\"Imperial\":{\"Value\":58.3}},\"RelativeHumidity\":77,"
        "\"Wind\":{\"Speed\":{\"Imperial\":{\"Value\":9.2},\"Metric\":{\"Value\":14.8}},\"Direction\":{\"English\":\"SW\"}}}]",
        "{\"DailyForecasts\":[{\"Temperature\":{\"Maximum\":{\"Value\":59.0}},"
        "\"Day\":{\"Wind\":{\"Speed\":{\"Value\":4.0},\"Direction\":{\"English\":\"W\"}}}}]}",
    };
}

} // namespace orvanta::fuzz
