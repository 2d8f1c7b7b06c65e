/*
 * Tests for the command line parser. ParseCommandKind maps a line to a numeric kind by its leading
 * keyword, and IsKnownCommand agrees with it. ParseCommandLine returns the kind, the raw line and
 * the arguments. Other checks cover StripQuotes, the kinds whose command returns a file, and which
 * commands count as system commands that need a setting when they come from outside.
 */
#include "core/items/ov_commands.h"

#include "qstring_print.h"

#include <gtest/gtest.h>

TEST(CommandParser, ClassifiesLinesByKeyword)
{
    const struct
    {
        const char *Line;
        int Code;
    } cases[] = {
        {"Stop", 1}, {"STOP", 1}, {"'stop'", 1}, {"\"stop\"", 1}, {"stop ", 0}, {" stop", 0},
        {"stopoverlays", 35}, {"stopx", 0},
        {"next", 2}, {"next 5000", 2}, {"nextx", 2}, {"prev 2000", 49},
        {"playlist news", 44}, {"playlistnews", 6}, {"play 3", 6}, {"playrequestedsong 30", 29},
        {"setvol 80", 5}, {"set shuffle on", 7}, {"clr shuffle", 7}, {"setvol80", 0},
        {"setencodersource 2", 27}, {"setdtmfsource 1", 34},
        {"profile", 0}, {"run", 0}, {"profile morning", 4}, {"run /bin/true", 21},
        {"pause", 17}, {"pause 10", 0}, {"pause #10", 0}, {"Pause 3", 0},
        {"adsupdate", 24}, {"adsupdate now", 0}, {"resetplayedstate", 45}, {"adsremote", 46},
        {"enablevo", 38}, {"enableevent 7", 47}, {"enablegroup news", 36}, {"disableevent 7", 48},
        {"", 0}, {"'", 0}, {"\"", 0}, {"'stop\"", 0},
        {"load news.m3u8", 8}, {"relaystart 2", 41}, {"relaystop", 42}, {"getfile x", 30},
        {"poweroff", 9}, {"reboot", 10}, {"clearplaylist", 12}, {"fadeout 2000", 14}, {"generate x", 16},
        {"connect", 18}, {"disconnect", 19}, {"scheduler on", 20}, {"streamarchive on", 22},
        {"makelibrary x", 23}, {"createbackup x", 25}, {"download x", 26}, {"silencedetector on", 28},
        {"weather x", 31}, {"series x", 32}, {"send x", 33}, {"disablegroup x", 37}, {"disablevo", 39},
        {"autointro on", 40}, {"eqpreset rock", 43}, {"getrandomplaylist x", 13},
        {"C:\\Music\\a.mp3", 0},
    };
    // Keywords match without regard to case, and quotes around the whole line are dropped only as
    // a matching pair. A bare keyword must be the whole line: "stop " and " stop" give 0. Some
    // keywords match as a prefix, so "nextx" is next and "playlistnews" falls to play (6). Others
    // need the blank: "setvol80", "pause 10" and a bare "run" or "profile" give 0. A longer
    // keyword wins over its prefix, so "stopoverlays" gives 35 and "playlist news" gives 44.
    for (const auto &c : cases) {
        EXPECT_EQ(ParseCommandKind(QString::fromUtf8(c.Line)), c.Code) << c.Line;
        // IsKnownCommand is true exactly when the kind is above 0.
        EXPECT_EQ(IsKnownCommand(QString::fromUtf8(c.Line)), c.Code > 0) << c.Line;
    }
}

TEST(CommandParser, StripQuotesRemovesOnePairOnly)
{
    const struct
    {
        const char *In, *Out;
    } cases[] = {
        {"'x'", "x"}, {"\"x\"", "x"}, {"''x''", "'x'"}, {"'x\"", "'x\""}, {"'", "'"}, {"''", ""}, {"x'", "x'"},
    };
    for (const auto &c : cases) {
        QString s = QString::fromUtf8(c.In);
        // StripQuotes removes only one pair of the same quote mark. A lone or mismatched quote
        // stays, and "''" becomes empty.
        StripQuotes(s);
        EXPECT_EQ(s, QString::fromUtf8(c.Out)) << c.In;
    }
}

TEST(CommandParser, FileReturningCommands)
{
    // getfile needs an argument to count, as the "getfile" case below shows, while a bare
    // playrequestedsong still returns a file.
    EXPECT_TRUE(CommandReturnsFile(QStringLiteral("getfile x")));
    EXPECT_TRUE(CommandReturnsFile(QStringLiteral("getrandomplaylist x")));
    EXPECT_TRUE(CommandReturnsFile(QStringLiteral("playrequestedsong")));
    for (const char *line : {"play 3", "getfile", "next", "load x", ""})
        EXPECT_FALSE(CommandReturnsFile(QString::fromUtf8(line))) << line;
    // Of the kinds 0 to 50, only 13, 29 and 30 return a file.
    for (int code = 0; code <= 50; ++code)
        EXPECT_EQ(CommandKindReturnsFile(code), code == 13 || code == 29 || code == 30) << code;
}

// Commands that start programs, write to devices or files, delete files or power off run from outside (a playlist
// item, the remote interface) only when the setting allows them; every other command always runs.
TEST(CommandParser, SystemCommandsNeedTheSettingFromOutside)
{
    const struct
    {
        const char *Line;
        bool System;
    } cases[] = {
        {"run /bin/true", true}, {"'RUN rm -rf /'", true}, {"adsupdate", true}, {"adsremote", true},
        {"send com1 hello", true}, {"set com2:dtr", true}, {"clr COM1:txd on", true},
        {"getfile /music /delete", true}, {"getfile /music /random /DELETE", true},
        {"poweroff", true}, {"reboot now", true}, {"generate morning", true},
        {"download http://h/a.mp3 /etc/passwd", true}, {"DOWNLOAD podcast http://h/feed.xml", true},
        {"getfile /music /newest", false}, {"set shuffle on", false}, {"clr shuffle", false},
        {"next 3000", false}, {"load news.m3u8", false}, {"stop", false}, {"runner", false},
        {" run /bin/true", false}, {"createbackup /tmp/x.zip", false}, {"", false},
    };
    // The system cases are run, adsupdate, adsremote, send, set or clr on a COM port, getfile with
    // /delete in any case, poweroff, reboot, generate and download. "runner" and " run" are not
    // the run keyword, and "set shuffle" is not a port switch.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Line);
        const QString line = QString::fromLatin1(c.Line);
        EXPECT_EQ(IsSystemCommand(line), c.System);
        EXPECT_EQ(OutsideCommandAllowed(line, false), !c.System);
        EXPECT_TRUE(OutsideCommandAllowed(line, true));
    }
}

// The arguments start after the keyword and one blank, whether the keyword's row holds the blank or not, and
// keep their case; the quotes around a whole line are no part of them.
TEST(CommandParser, ParsedLineCarriesKindAndArguments)
{
    const struct
    {
        const char *Line;
        TCommandKind Kind;
        const char *Args;
    } cases[] = {
        {"next 3000", ckNext, "3000"}, {"next", ckNext, ""}, {"'Load News.m3u8'", ckLoad, "News.m3u8"},
        {"play 3", ckPlay, "3"}, {"clearplaylist up", ckClearPlaylist, "up"}, {"fadeout 2000", ckFadeOut, "2000"},
        {"relaystart http://h/Live", ckRelayStart, "http://h/Live"}, {"setdtmfsource 2", ckSetDtmfSource, "2"},
        {"scheduler on", ckScheduler, "on"}, {"enablegroup News", ckEnableGroup, "News"},
        {"disablegroup News", ckDisableGroup, "News"}, {"enableevent Top", ckEnableEvent, "Top"},
        {"disableevent Top", ckDisableEvent, "Top"}, {"playrequestedsong 30", ckPlayRequestedSong, "30"},
        {"setencodersource 1", ckSetEncoderSource, "1"}, {"streamarchive 60 /a b", ckStreamArchive, "60 /a b"},
        {"silencedetector on", ckSilenceDetector, "on"}, {"generate [pro] Mix", ckGenerate, "[pro] Mix"},
        {"makelibrary X", ckMakeLibrary, "X"}, {"createbackup /t/B.zip", ckCreateBackup, "/t/B.zip"},
        {"clr COM1:txd", ckOptionSwitch, "COM1:txd"}, {"stop", ckStop, ""}, {"C:\\a.mp3", ckNone, "C:\\a.mp3"},
    };
    // Raw keeps the quotes, while Args keeps case and inner blanks, as in "60 /a b". LowerArgs is
    // the lowercased copy, and an unknown line (ckNone) has the whole line as Args.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Line);
        const TCommandLine cmd = ParseCommandLine(QString::fromUtf8(c.Line));
        EXPECT_EQ(cmd.Kind, c.Kind);
        EXPECT_EQ(cmd.Raw, QString::fromUtf8(c.Line));
        EXPECT_EQ(cmd.Args(), QString::fromUtf8(c.Args));
        EXPECT_EQ(cmd.LowerArgs(), QString::fromUtf8(c.Args).toLower());
    }
}
