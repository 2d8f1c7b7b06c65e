// The "makelibrary" command text: options block, name and sources.
#include "library/build/makelibrary_params.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Builds an expected value with Valid set, then applies each setter in order; P() keeps Valid
// false, so the cases using it expect that no options block was found.
TMakeLibraryParams params(std::initializer_list<void (*)(TMakeLibraryParams &)> ASetters)
{
    TMakeLibraryParams p;
    p.Valid = true;
    for (auto set : ASetters)
        set(p);
    return p;
}

} // namespace

// Each case gives the command text, the options expected from it, the name and the sources. An
// options block still sets Valid when nothing in it is recognised. Unreadable numbers such as
// loud, nan or inf leave the target at -9 for normalize and the threshold at -14 for mixpoint, as
// the cases expect.
TEST(MakeLibraryCommand, OptionsNameAndSources)
{
    using P = TMakeLibraryParams;
    const struct {
        const char *text;
        P params;
        const char *name;
        QStringList sources;
    } cases[] = {
        {"Rock|/music/rock", P(), "Rock", {QStringLiteral("/music/rock")}},
        {"  <normalize:-16;skip|bpm>Rock|/m|/l.m3u8 ",
         params({[](P &p) { p.Normalize = true; p.NormalizeTarget = -16; p.NormalizeSkip = true; },
                 [](P &p) { p.Bpm = true; }}),
         "Rock", {QStringLiteral("/m"), QStringLiteral("/l.m3u8")}},
        {"<NORMALIZE:-9.5>Jazz|/j", params({[](P &p) { p.Normalize = true; p.NormalizeTarget = -9.5; }}), "Jazz",
         {QStringLiteral("/j")}},
        {"<normalize:loud>x|/a", params({[](P &p) { p.Normalize = true; p.NormalizeTarget = -9; }}), "x", {QStringLiteral("/a")}},
        {"<normalize:-9,5>x", params({[](P &p) { p.Normalize = true; p.NormalizeTarget = -9; }}), "x", {}},
        {"<normalize:nan|mixpoint:inf>x", params({[](P &p) { p.Normalize = true; p.NormalizeTarget = -9; },
                                                  [](P &p) { p.Mixpoint = true; p.MixpointThreshold = -14; }}),
         "x", {}},
        {"<normalize>x", params({}), "x", {}},
        {"<silence:skip>x", params({[](P &p) { p.Silence = true; p.SilenceSkip = true; }}), "x", {}},
        {"<silence;skip>x", params({[](P &p) { p.Silence = true; }}), "x", {}},
        {"<Silencer>x", params({[](P &p) { p.Silence = true; }}), "x", {}},
        {"<bpm;skip>x", params({[](P &p) { p.Bpm = true; p.BpmSkip = true; }}), "x", {}},
        {"<bpm:skip>x", params({[](P &p) { p.Bpm = true; }}), "x", {}},
        {"<bpm;SKIP >x", params({[](P &p) { p.Bpm = true; p.BpmSkip = true; }}), "x", {}},
        {"<mixpoint:-20;skip>x", params({[](P &p) { p.Mixpoint = true; p.MixpointThreshold = -20; p.MixpointSkip = true; }}),
         "x", {}},
        {"<mixpoint:>x", params({}), "x", {}},
        {"<mixpoint:db>x", params({[](P &p) { p.Mixpoint = true; p.MixpointThreshold = -14; }}), "x", {}},
        {"<bpm|bpm;skip|unknown|>x", params({[](P &p) { p.Bpm = true; p.BpmSkip = true; }}), "x", {}},
        {"<normalize:-10|normalize:-12>x", params({[](P &p) { p.Normalize = true; p.NormalizeTarget = -12; }}), "x", {}},
        // No ">": no options, the rest without its "<" is the name and sources.
        {"<bpm Rock|/m", P(), "bpm Rock", {QStringLiteral("/m")}},
        {"<", P(), "<", {}},
        // Quotes come off names and sources, but never protect a "|".
        {"<bpm> \"My Rock\" | '/music/a b' |\"/x|y\"", params({[](P &p) { p.Bpm = true; }}), "My Rock",
         {QStringLiteral("/music/a b"), QStringLiteral("\"/x"), QStringLiteral("y\"")}},
        {"Rock|/m||  |/n", P(), "Rock", {QStringLiteral("/m"), QStringLiteral("/n")}},
        {"", P(), "", {}},
    };
    // Numbers are read the same whatever the user's locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Runs under a German default locale, where the comma is the decimal separator, so "-9.5" must
    // still read as -9.5.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        QString text = QString::fromUtf8(c.text);
        TMakeLibraryParams p;
        // A parser that only sets the flags it sees would leave Bpm true here and fail every case
        // that expects it false.
        p.Bpm = true; // every field starts cleared
        // text is then handed on to ParseMakeLibrarySources, which must give the name without the
        // leading options block.
        ParseMakeLibraryParams(p, text);
        EXPECT_EQ(p, c.params) << "valid " << p.Valid << " normalize " << p.Normalize << " " << p.NormalizeTarget << " skip "
                               << p.NormalizeSkip << " silence " << p.Silence << " " << p.SilenceSkip << " mix " << p.Mixpoint
                               << " " << p.MixpointThreshold << " " << p.MixpointSkip << " bpm " << p.Bpm << " " << p.BpmSkip;
        QString name;
        // Starting with a stale entry checks that the parse replaces the list instead of appending
        // to it.
        QStringList sources{QStringLiteral("old")};
        ParseMakeLibrarySources(text, name, sources);
        EXPECT_EQ(name, QString::fromUtf8(c.name));
        EXPECT_EQ(sources, c.sources);
        // The whole command with its "makelibrary " prefix must give the same name as the bare
        // text.
        EXPECT_EQ(GetMakeLibraryName(QStringLiteral("makelibrary ") + QString::fromUtf8(c.text)), QString::fromUtf8(c.name));
    }
    // Restores the C locale so later tests in the process read numbers normally.
    QLocale::setDefault(QLocale::c());
}
