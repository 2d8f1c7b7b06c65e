/*
 * Tests how a server text is classified and taken apart: the Icecast, Shoutcast and Shoutcast 2
 * forms told apart by colon, slash and comma; the "WMA=" forms for a pull port with a client limit
 * or a push URL; login text split at the first colon; and encoder format names from a built-in
 * list followed by custom encoders.
 */
#include "core/items/ov_serverforms.h"

#include "core/settings/broadcast_outputs.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"

#include "qstring_print.h"

#include <gtest/gtest.h>

TEST(ServerForms, KindsOfServerText)
{
    // A slash after the colon means Icecast, ",2" after the port means Shoutcast 2, and a plain
    // host:port or empty text means Shoutcast. A host without a colon counts as Icecast. The
    // "WMA=" prefix is case-sensitive, so the lowercase form falls through to Icecast.
    const struct
    {
        const char *Server;
        int Kind;
    } cases[] = {
        {"srv:8000/live", orvanta::srvIcecast},
        {"srv:8000", orvanta::srvShoutcast},
        {"srv:8000,2", orvanta::srvShoutcast2},
        {"srv", orvanta::srvIcecast},
        {"", orvanta::srvShoutcast},
        {"a/b:8000", orvanta::srvShoutcast}, // only the part after the colon is searched for "/"
        {"WMA=8080;25", orvanta::srvWindowsMedia},
        {"WMA=srv/live", orvanta::srvWindowsMedia},
        {"wma=8080;25", orvanta::srvIcecast},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetServerType(QString::fromUtf8(c.Server)), c.Kind) << c.Server;
}

TEST(ServerForms, WindowsMediaForms)
{
    const QString pull = QStringLiteral("WMA=8080;25");
    EXPECT_EQ(GetWMAPort(pull), 8080);
    EXPECT_EQ(GetWMAMaxClients(pull), 25);
    EXPECT_FALSE(HasSlash(pull));
    // Only two digits of the client count are read, so 123 gives 12. An empty or overflowing
    // number gives 0.
    EXPECT_EQ(GetWMAMaxClients(QStringLiteral("WMA=8080;123")), 12);
    EXPECT_EQ(GetWMAMaxClients(QStringLiteral("WMA=8080;")), 0);
    EXPECT_EQ(GetWMAPort(QStringLiteral("WMA=;5")), 0);
    EXPECT_EQ(GetWMAPort(QStringLiteral("WMA=99999999999999;5")), 0);

    // A slash after "WMA=" marks the push form, and the rest of the text is its URL.
    const QString push = QStringLiteral("WMA=srv/live");
    EXPECT_TRUE(HasSlash(push));
    EXPECT_EQ(GetWMAPublishURL(push), QStringLiteral("srv/live"));
}

TEST(ServerForms, LoginAndEncoderNames)
{
    // The text is split at the first colon. Without a colon, the whole text counts as the part
    // after it and the part before is empty.
    EXPECT_EQ(GetTextBeforeColon(QStringLiteral("dj:secret:x")), QStringLiteral("dj"));
    EXPECT_EQ(GetTextAfterColon(QStringLiteral("dj:secret:x")), QStringLiteral("secret:x"));
    EXPECT_EQ(GetTextBeforeColon(QStringLiteral("secret")), QString());
    EXPECT_EQ(GetTextAfterColon(QStringLiteral("secret")), QStringLiteral("secret"));

    const QStringList custom{QStringLiteral("My Opus")};
    // Indices below 7 name built-in formats, and from 7 on they index the custom list (7 is its
    // first entry). Indices out of range or negative give an empty name.
    EXPECT_EQ(orvanta::encoderFormatName(3, {}), QStringLiteral("AAC+"));
    EXPECT_EQ(orvanta::encoderFormatName(6, {}), QStringLiteral("WMA"));
    EXPECT_EQ(orvanta::encoderFormatName(7, {}), QString());
    EXPECT_EQ(orvanta::encoderFormatName(7, custom), QStringLiteral("My Opus"));
    EXPECT_EQ(orvanta::encoderFormatName(8, custom), QString());
    EXPECT_EQ(orvanta::encoderFormatName(-1, custom), QString());

    // The global wrapper takes its custom names from PlayerIni and gives an empty name while that
    // is null.
    EXPECT_EQ(GetEncoderFormatName(7), QString()); // no player settings
    TPlayerIni player;
    PlayerIni = &player;
    player.CustomEncoders->Add()->Name = QStringLiteral("Lame VBR");
    EXPECT_EQ(GetEncoderFormatName(7), QStringLiteral("Lame VBR"));
    EXPECT_EQ(GetEncoderFormatName(5), QStringLiteral("OPUS"));
    PlayerIni = nullptr;
}
