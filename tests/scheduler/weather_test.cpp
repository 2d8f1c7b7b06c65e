// The weather command against a local server with canned replies: the XML service's two documents, the
// JSON proxy's three replies, and broken replies that leave the variables file as it was.

#include "player_env.h"
#include "sched_http_server.h"

#include "core/items/ov_macros.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_stationtime.h"
#include "core/util/ini_file.h"
#include "scheduler/commands/sched_commands.h"
#include "scheduler/engine/scheduler.h"
#include "scheduler/weather/weather_parse.h"
#include "wait.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace orvanta::scheduler;
using namespace orvanta::weather;

namespace {

// Reads a whole file. A file that cannot be opened yields an empty array, so a missing file
// compares equal to empty content.
QByteArray readAllOf(const QString &AFile)
{
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Canned current-weather reply of the XML service. The first test expects it stored byte for byte
// and read as ?temp=15, ?temp_f=59 and ?humidity=81, with wind 4.6 written as 5 and 10.
const char kOwmToday[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<current><city id=\"1\" name=\"London\"/>"
    "<temperature value=\"288.15\" min=\"287\" max=\"289\" unit=\"kelvin\"></temperature>"
    "<humidity value=\"81\" unit=\"%\"></humidity>"
    "<wind><speed value=\"4.6\" unit=\"m/s\" name=\"Gentle Breeze\"></speed><direction value=\"200\"/></wind>"
    "</current>";

// Puts the entry for the day after ADay first, with another temperature, so only a parser that
// picks the entry dated ADay writes the expected ?temp_tom.
QByteArray owmForecast(const QDate &ADay)
{
    const QByteArray other = ADay.addDays(1).toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    const QByteArray day = ADay.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    return "<?xml version=\"1.0\"?><weatherdata><forecast>"
           "<time day=\"" + other + "\"><temperature day=\"300.15\"></temperature></time>"
           "<time day=\"" + day + "\"><temperature day=\"273.65\" min=\"270\"></temperature>"
           "<humidity value=\"64\" unit=\"%\"></humidity>"
           "<windSpeed mps=\"3.2\" name=\"Light breeze\"></windSpeed></time>"
           "</forecast></weatherdata>";
}

// Wires a TSchedulerCommands to a scheduler, a per-test player environment and a local canned HTTP
// server. Commands report into FReports and log into FEnv.Log.
class Weather : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Creates the Temp folder under the test environment's folder before any command runs.
        QDir().mkpath(FEnv.Dir + QStringLiteral("Temp"));
        FCmds = std::make_unique<TSchedulerCommands>(FSched);
        // A short retry delay keeps the failing cases quick, since the broken-reply test waits for
        // the first attempt and for the retry.
        FCmds->WeatherRetryDelayMs = 50;
        FCmds->Report = [this](const QString &AText) { FReports << AText; };
        // All three service addresses point at the local server. The proxy's replies sit under
        // proxy/, which is why its canned paths start with /proxy/.
        FEnv.Player->WeatherXmlServiceUrl = FServer.base();
        FEnv.Player->WeatherJsonServiceUrl = FServer.base();
        FEnv.Player->WeatherProxyUrl = FServer.base() + QStringLiteral("proxy/");
    }
    // Resetting here destroys the commands while FServer and FReports still exist. By member order
    // both would otherwise go before FCmds, whose Report lambda appends to FReports.
    void TearDown() override { FCmds.reset(); }

    // Runs the command and waits for its outcome (updated, or failed after the retry).
    void run(const QString &ACmd)
    {
        // Both records are cleared so that the wait below sees only this run's outcome.
        FEnv.Log.clear();
        FReports.clear();
        FCmds->ProcessWeatherCommand(ACmd);
        // Polls until success is logged or the final failure is reported, waiting at most 20000
        // ms.
        orvanta::test::settleUntil(
            [&] {
                return FEnv.Log.contains(QStringLiteral("4:Weather data updated.")) ||
                       FReports.contains(QStringLiteral("Weather update failed."));
            },
            20000);
    }
    // Index 2 is the variables file the command writes. Indexes 0 and 1 hold the raw current and
    // forecast replies, as the first test checks.
    QString ini() const { return QString::fromUtf8(readAllOf(GetWeatherFileName(2))); }

    playertest::Env FEnv{QStringLiteral("weather")};
    TScheduler FSched;
    std::unique_ptr<TSchedulerCommands> FCmds;
    schedtest::CannedHttpServer FServer;
    QStringList FReports;
};

// Both XML documents are fetched and stored, and the variables from both are written in one file.
TEST_F(Weather, XmlServiceFillsTheMacrosFromBothDocuments)
{
    // Source 0 selects the XML service, whose requests carry the key as APPID.
    FEnv.Player->WeatherDataSource = 0;
    // The & in the key has to arrive as %26 so that it does not start another query parameter.
    FEnv.Player->OpenWeatherMapApiKey = QStringLiteral("k&1");
    // Tomorrow by station time is the date the forecast entry must carry to be read.
    const QDate tomorrow = DateTimeToQt(StationNow()).date().addDays(1);
    FServer.set("/data/2.5/weather", {200, "text/xml", kOwmToday});
    FServer.set("/data/2.5/forecast/daily", {200, "text/xml", owmForecast(tomorrow)});
    // The comma becomes %2C and the blanks after it are dropped, as the expected request paths
    // show.
    run(QStringLiteral("weather london,  gb"));
    ASSERT_TRUE(FEnv.Log.contains(QStringLiteral("4:Weather data updated."))) << FReports.join(u'|').toStdString();
    // The place and the key are sent encoded; the blank after the comma is gone.
    const QStringList req = FServer.requests();
    ASSERT_EQ(req.size(), 2);
    // The forecast is requested before the current weather.
    EXPECT_EQ(req.at(0), QStringLiteral("/data/2.5/forecast/daily?q=london%2Cgb&mode=xml&APPID=k%261"));
    EXPECT_EQ(req.at(1), QStringLiteral("/data/2.5/weather?q=london%2Cgb&mode=xml&APPID=k%261"));
    EXPECT_EQ(readAllOf(GetWeatherFileName(0)), QByteArray(kOwmToday));
    EXPECT_EQ(readAllOf(GetWeatherFileName(1)), owmForecast(tomorrow));
    // Tomorrow's variables come first, then today's, then the two validity flags, each line ending
    // in CRLF. Tomorrow's 273.65 K gives 0 and 33, and its wind of 3.2 gives 3 and 7.
    EXPECT_EQ(ini(), QStringLiteral("?temp_tom=0\r\n?temp_tom_f=33\r\n?humidity_tom=64\r\n?wind_speed_tom=3\r\n"
                                    "?wind_speed_tom_m=7\r\n?wind_name_tom=Light breeze\r\n?temp=15\r\n?temp_f=59\r\n"
                                    "?humidity=81\r\n?wind_speed=5\r\n?wind_speed_m=10\r\n?wind_name=Gentle Breeze\r\n"
                                    "today_data_valid=1\r\ntomorrow_data_valid=1\r\n"));
    // The prefix character is passed in, and each ?name is replaced by its stored value.
    EXPECT_EQ(ExpandWeatherPlaceholders(QStringLiteral("?temp C, ?humidity %"), u'?'), QStringLiteral("15 C, 81 %"));
}

TEST_F(Weather, JsonProxyFillsTheMacrosWithoutAnyKey)
{
    // Source 1 selects the JSON proxy, which works here with the AccuWeather key cleared.
    FEnv.Player->WeatherDataSource = 1;
    FEnv.Player->AccuWeatherApiKey.clear();
    // The location key has blanks around it. The two later requests use it trimmed.
    FServer.set("/proxy/weather_lc", {200, "application/json", "[{\"Key\":\" 328328 \"}]"});
    FServer.set("/proxy/weather_current",
                {200, "application/json",
                 "[{\"Temperature\":{\"Metric\":{\"Value\":14.6},\"Imperial\":{\"Value\":58.3}},\"RelativeHumidity\":77,"
                 "\"Wind\":{\"Speed\":{\"Imperial\":{\"Value\":9.2},\"Metric\":{\"Value\":14.8}},"
                 "\"Direction\":{\"English\":\"SW\"}}}]"});
    FServer.set("/proxy/weather_tomorrow",
                {200, "application/json",
                 "{\"DailyForecasts\":[{\"Temperature\":{\"Maximum\":{\"Value\":59.0}},"
                 "\"Day\":{\"Wind\":{\"Speed\":{\"Value\":4.0},\"Direction\":{\"English\":\"W\"}}}}]}"});
    run(QStringLiteral("weather new york, us"));
    ASSERT_TRUE(FEnv.Log.contains(QStringLiteral("4:Weather data updated."))) << FReports.join(u'|').toStdString();
    const QStringList req = FServer.requests();
    ASSERT_EQ(req.size(), 3);
    // The country is sent upper-cased and the city percent-encoded. The location key then goes to
    // the other two calls.
    EXPECT_EQ(req.at(0), QStringLiteral("/proxy/weather_lc?country=US&city=new%20york"));
    EXPECT_EQ(req.at(1), QStringLiteral("/proxy/weather_current?location=328328"));
    EXPECT_EQ(req.at(2), QStringLiteral("/proxy/weather_tomorrow?location=328328"));
    // 14.6 is written as 15 and 58.3 as 58. Tomorrow has only 59.0, and ?temp_tom=15 matches
    // FahrenheitToCelsiusText("59"). Unlike the XML path, no validity flags are written.
    EXPECT_EQ(ini(), QStringLiteral("?temp=15\r\n?temp_f=58\r\n?humidity=77\r\n?wind_speed=9\r\n?wind_speed_m=15\r\n"
                                    "?wind_name=SW\r\n?temp_tom_f=59\r\n?temp_tom=15\r\n?wind_speed_tom=4\r\n"
                                    "?wind_speed_tom_m=9\r\n?wind_name_tom=W\r\n"));
    EXPECT_EQ(ExpandWeatherPlaceholders(QStringLiteral("?temp_tom/?wind_name"), u'?'), QStringLiteral("15/SW"));
}

// Each case breaks one reply. The command must then report the failure, retry once and leave the
// old variables.
TEST_F(Weather, BrokenRepliesFailAndKeepTheOldVariables)
{
    // The two variables written before each case. A broken reply must leave exactly these bytes.
    const QByteArray old = "?temp=21\r\n?humidity=50\r\n";
    // What names the case for SCOPED_TRACE. Source picks the service, Path is the one request
    // given the broken Reply, and Message is the error text expected in the reports.
    const struct
    {
        const char *What;
        int Source;
        const char *Path;
        schedtest::CannedReply Reply;
        const char *Message;
    } cases[] = {
        {"truncated XML", 0, "/data/2.5/weather", {200, "text/xml", "<current><temperature value=\"288.15\">"},
         "Weather update error: current weather reply cannot be read"},
        {"XML service error status", 0, "/data/2.5/weather", {500, "text/plain", "oops"},
         "Weather update error: HTTP status 500"},
        {"JSON that is no JSON", 1, "/proxy/weather_current", {200, "application/json", "[{\"Temperature\":"},
         "Weather update error: the reply is no JSON"},
        {"JSON without items", 1, "/proxy/weather_current", {200, "application/json", "[]"},
         "Weather update error: no items in response"},
        {"JSON location unknown", 1, "/proxy/weather_lc", {200, "application/json", "[]"},
         "Weather: unable to get location code"},
        {"JSON status", 1, "/proxy/weather_current", {503, "text/plain", "busy"},
         "Weather update error (response: 503)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        // Rewrites the old file before each case, so each case starts from the same content.
        ASSERT_TRUE(orvanta::saveFileAtomically(GetWeatherFileName(2), old));
        FEnv.Player->WeatherDataSource = c.Source;
        FEnv.Player->OpenWeatherMapApiKey = QStringLiteral("key");
        FEnv.Player->AccuWeatherApiKey.clear();
        // Every path first gets a usable reply, then c.Path is overridden, so cases differ only in
        // that one reply. The proxy's tomorrow reply stays a 404, so no JSON case can finish
        // successfully.
        FServer.set("/data/2.5/forecast/daily", {200, "text/xml", owmForecast(QDate(2030, 1, 1))});
        FServer.set("/data/2.5/weather", {200, "text/xml", kOwmToday});
        FServer.set("/proxy/weather_lc", {200, "application/json", "[{\"Key\":\"1\"}]"});
        FServer.set("/proxy/weather_current", {200, "application/json", "[{\"Temperature\":{\"Metric\":{\"Value\":1}}}]"});
        FServer.set("/proxy/weather_tomorrow", {404, "text/plain", ""});
        FServer.set(c.Path, c.Reply);
        run(QStringLiteral("weather paris,fr"));
        EXPECT_TRUE(FReports.contains(QStringLiteral("Weather update failed."))) << FReports.join(u'|').toStdString();
        EXPECT_TRUE(FReports.contains(QStringLiteral("Weather update failed - retry")));
        // The message appears twice, once for the first attempt and once for the retry.
        EXPECT_EQ(FReports.filter(QString::fromLatin1(c.Message)).size(), 2) << FReports.join(u'|').toStdString();
        EXPECT_FALSE(FEnv.Log.contains(QStringLiteral("4:Weather data updated.")));
        EXPECT_EQ(readAllOf(GetWeatherFileName(2)), old);
    }
}

// Without a key nothing is requested. The 30-minute limit applies only while the user has no key
// of their own.
TEST_F(Weather, NoKeyIsBuiltInAndTheRateLimitHoldsOnlyWithoutTheUsersKey)
{
    FEnv.Player->WeatherDataSource = 0;
    // With the key cleared the command fails before any request, so no key is built in.
    FEnv.Player->OpenWeatherMapApiKey.clear();
    // A fake tick source, counted in milliseconds, lets the test move time by hand.
    qint64 now = 5000000;
    FCmds->TickCount = [&now] { return now; };
    run(QStringLiteral("weather london,gb"));
    EXPECT_TRUE(FReports.contains(QStringLiteral("Weather update error: no OpenWeatherMap key is set")));
    EXPECT_TRUE(FServer.requests().isEmpty());
    // A failed update releases the limit; a started one holds it for 30 minutes.
    FCmds->Report = nullptr;
    FCmds->ProcessWeatherCommand(QStringLiteral("weather london,gb"));
    // Ten minutes later, which is still inside the 30-minute hold.
    now += 10 * 60000;
    FEnv.Log.clear();
    FCmds->ProcessWeatherCommand(QStringLiteral("weather london,gb"));
    // The entry is logged at level 1, the prefix of the log line.
    EXPECT_TRUE(FEnv.Log.contains(QStringLiteral("1:Weather command skipped: rate limitation.")));
    FEnv.Player->OpenWeatherMapApiKey = QStringLiteral("mine");
    FEnv.Log.clear();
    // With the user's own key set, the same call is no longer held back by the limit.
    FCmds->ProcessWeatherCommand(QStringLiteral("weather london,gb"));
    EXPECT_FALSE(FEnv.Log.contains(QStringLiteral("1:Weather command skipped: rate limitation.")));
    // Stops whatever the last call started before the fixture is torn down.
    FCmds->Weather().StopAll();
}

TEST(WeatherNumbers, ConversionsRoundAsTheServicesExpect)
{
    // 288.15 K is 15 C and 59 F. 273.65 K is 0.5 C and 32.9 F, expected as "0" and "33".
    EXPECT_EQ(KelvinToText(QStringLiteral("288.15"), false), QStringLiteral("15"));
    EXPECT_EQ(KelvinToText(QStringLiteral("288.15"), true), QStringLiteral("59"));
    EXPECT_EQ(KelvinToText(QStringLiteral("273.65"), false), QStringLiteral("0"));
    EXPECT_EQ(KelvinToText(QStringLiteral("273.65"), true), QStringLiteral("33"));
    // Text that is no number gives an empty string.
    EXPECT_EQ(KelvinToText(QStringLiteral("warm"), false), QString());
    // 4.6 × 2.236936 = 10.29, written as "10".
    EXPECT_EQ(ScaleNumberText(QStringLiteral("4.6"), 2.236936), QStringLiteral("10"));
    EXPECT_EQ(FahrenheitToCelsiusText(QStringLiteral("59")), QStringLiteral("15"));
    // An empty-element tag is not read.
    TWeatherVars v;
    QString err;
    // A self-closing temperature tag contributes nothing, while the humidity element with an end
    // tag is read.
    ASSERT_TRUE(ParseXmlWeather("<current><temperature value=\"300\"/><humidity value=\"5\"></humidity></current>",
                                true, {}, false, QDate(2030, 1, 1), v, err));
    EXPECT_FALSE(v.Has(QStringLiteral("?temp")));
    EXPECT_EQ(v.Value(QStringLiteral("?humidity")), QStringLiteral("5"));
    // tomorrow_data_valid is still written, as "0".
    EXPECT_EQ(v.Value(QStringLiteral("tomorrow_data_valid")), QStringLiteral("0"));
}

} // namespace
