// The profile's file set without a window: the names derived from a profile file, the name the operator
// types, names from commands kept inside their folders, the packed auto-amp record as text and back, and
// the values a load turns into window state.

#include "core/settings/com_fxparams.h"
#include "core/settings/com_profile.h"
#include "core/settings/profile_files.h"
#include "services/mainwindow/confined_file.h"
#include "qstring_print.h"
#include "test_env.h"
#include "test_files.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace orvanta;

// Each name comes from the given profile path alone: .prf is appended unless the name already ends
// in it, in any letter case, and the page playlist, positions and caption names replace that
// extension.
TEST(ProfileFileSet, NamesDerivedFromTheProfileFile)
{
    EXPECT_EQ(WithProfileExtension(q("/d/Profile/Night")), q("/d/Profile/Night.prf"));
    // The extension check ignores case, and the existing ".PRF" is kept as written rather than
    // lowered.
    EXPECT_EQ(WithProfileExtension(q("/d/Profile/Night.PRF")), q("/d/Profile/Night.PRF"));
    // Another extension is not replaced: "Night.show" gains ".prf" after it.
    EXPECT_EQ(WithProfileExtension(q("/d/Profile/Night.show")), q("/d/Profile/Night.show.prf"));
    EXPECT_EQ(ProfilePagePlaylistFile(q("/d/Profile/Night.prf"), 0), q("/d/Profile/Night_0.m3u"));
    // Only the final ".prf" is removed, so "Late.Night" keeps its inner dot, and page 12 becomes
    // "_12".
    EXPECT_EQ(ProfilePagePlaylistFile(q("/d/Profile/Late.Night.prf"), 12), q("/d/Profile/Late.Night_12.m3u"));
    // The schedule file lies under the data folder passed first, in Presets/Schedule, not beside
    // the profile; only the base name "Night" is carried over.
    EXPECT_EQ(ProfileScheduleFile(q("/d/"), q("/d/Profile/Night.prf")), q("/d/Presets/Schedule/Night.sdl"));
    EXPECT_EQ(ProfilePositionsFile(q("/d/Profile/Night.prf")), q("/d/Profile/Night.notespos"));
    EXPECT_EQ(ProfileMenuCaption(q("Morning show.prf")), q("Morning show"));
    // A name without the .prf extension yields an empty caption rather than the name itself.
    EXPECT_EQ(ProfileMenuCaption(q("x")), QString());
}

TEST(ProfileFileSet, TypedNamesLoseTheCharactersFileNamesCannotHold)
{
    const struct
    {
        const char *Typed, *File;
    } cases[] = {
        {"Night", "/d/Profile/Night.prf"},
        {"../../etc/passwd", "/d/Profile/....etcpasswd.prf"},
        {"a\"*/:<>?\\|b", "/d/Profile/ab.prf"},
        {"\"*/:<>?\\|", ""},
        {"", ""},
    };
    // A name left empty after stripping, like the all-forbidden case, gives an empty path, just as
    // empty input does.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Typed);
        EXPECT_EQ(TypedProfileFile(q("/d/"), q(c.Typed)), q(c.File));
    }
}

// Names from commands may hold subfolders and ".." steps as long as the result stays inside the
// folder; leaving it, an absolute path elsewhere, a blank name or a path through a link that
// points outside all give an empty string.
TEST(ProfileFileSet, NamesFromCommandsStayInTheirFolder)
{
    const QString dir = test::makeScratchDir(q("confined-names")) + QLatin1Char('/');
    const QString folder = dir + q("Profile");
    QDir().mkpath(folder);
    // A link inside the folder that leads out of it.
    ASSERT_TRUE(QFile::link(dir.chopped(1), folder + q("/out")));
    const struct
    {
        const char *Name, *File;
    } cases[] = {
        {"Night", "Profile/Night.prf"},
        {"Night.PRF", "Profile/Night.PRF"},
        {"sub/Late", "Profile/sub/Late.prf"},
        {"sub/../Late", "Profile/Late.prf"},
        {"../Night", ""},
        {"sub/../../Night", ""},
        {"out/Night", ""},
        {"/etc/passwd", ""},
        {"", ""},
        {"  ", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // An empty expected file in the table means an empty result; the others are relative to
        // the scratch folder.
        const QString want = *c.File ? dir + q(c.File) : QString();
        EXPECT_EQ(ConfinedFileName(folder, q(c.Name), q("prf")), want);
    }
    // An absolute name is accepted when it already lies inside the folder, unlike "/etc/passwd".
    EXPECT_EQ(ConfinedFileName(folder, folder + q("/Night"), q("prf")), folder + q("/Night.prf"));
}

// The first 68 bytes of TFXParams form the auto-amp record; FXParamsToText must give exactly 68
// characters, and FXParamsFromText must restore every one of those bytes.
TEST(ProfileFileSet, AutoAmpRecordRoundTripsThroughSixtyEightCharacters)
{
    TFXParams fx{};
    fx.AutoAmpOn = true;
    fx.AutoAmpPreset = {0.75f, 0.0354f, -128.5f, 2.0e-7f};
    fx.AutoAmpPrs.Assign(q("Loud \xe9t\xe9"));
    // Every byte value, the unassigned ANSI ones among them, in the float bytes.
    unsigned char raw[68];
    std::memcpy(raw, &fx, sizeof(raw));
    const QString text = FXParamsToText(fx);
    ASSERT_EQ(text.size(), 68);
    // With AutoAmpOn set, the first character has code 1.
    EXPECT_EQ(text.at(0), QChar(1));
    TFXParams back{};
    ASSERT_TRUE(FXParamsFromText(text, back));
    EXPECT_EQ(std::memcmp(&back, raw, sizeof(raw)), 0);

    // Each of the 51 positions from offset 17 keeps the last value written to it: offset 17 is
    // written for b = 0, 51, ..., 255 and ends at 255, offset 18 ends at 205 and offset 67 at 254.
    for (int b = 0; b < 256; ++b)
        raw[17 + b % 51] = static_cast<unsigned char>(b);
    // A zero first byte must also survive the round trip.
    raw[0] = 0;
    TFXParams all{};
    std::memcpy(&all, raw, sizeof(raw));
    ASSERT_TRUE(FXParamsFromText(FXParamsToText(all), back));
    EXPECT_EQ(std::memcmp(&back, raw, sizeof(raw)), 0);

    // Through the profile file as well.
    const QString dir = test::makeScratchDir(q("fx-profile")) + QLatin1Char('/');
    TProfileStd saved;
    // The text may hold control and high characters, so this checks that the profile writer and
    // reader keep them unchanged.
    saved.AdditionalFX = FXParamsToText(all);
    ASSERT_TRUE(saved.Save(dir + q("fx.prf"), true));
    TProfileStd read;
    read.Read(dir + q("fx.prf"));
    EXPECT_EQ(read.AdditionalFX, saved.AdditionalFX);

    // Empty text, 67 and 69 characters are refused, and so are 67 characters outside Latin-1; each
    // failure must leave the target's bytes exactly as they were.
    for (const QString &bad : {QString(), text.left(67), text + QLatin1Char('x'), QString(68, QChar(0x4E2D)).left(67)}) {
        TFXParams kept = fx;
        EXPECT_FALSE(FXParamsFromText(bad, kept));
        EXPECT_EQ(std::memcmp(&kept, &fx, sizeof(fx)), 0);
    }
}

// A maximized window is saved with a negative width, here -799 for 1200 by 800, and BoundsToApply
// turns it back to 799 and sets the maximize flag; a positive width clears the flag, so the flag
// is written on both paths.
TEST(ProfileFileSet, ValuesALoadApplies)
{
    bool maximize = false;
    const TProfileBounds saved = BoundsToSave(30, 40, 1200, 800, true);
    EXPECT_EQ(saved.Width, -799);
    EXPECT_EQ(saved.Height, 573);
    EXPECT_EQ(saved.Left, 30);
    const TProfileBounds applied = BoundsToApply(saved, maximize);
    EXPECT_TRUE(maximize);
    EXPECT_EQ(applied.Width, 799);
    EXPECT_EQ(applied.Height, 573);
    EXPECT_EQ(BoundsToSave(1, 2, 640, 480, false).Width, 640);
    BoundsToApply({1, 2, 640, 480}, maximize);
    EXPECT_FALSE(maximize);

    // The stored volume is used only when the first argument is true; otherwise the slider starts
    // at 1000.
    EXPECT_EQ(VolumeSliderOnLoad(true, 420), 420);
    EXPECT_EQ(VolumeSliderOnLoad(false, 420), 1000);
}

// FitToWorkArea shrinks each side to the work area, 1440 by 810 to 1280 by 770, and leaves smaller
// sizes alone; WindowPositionToRestore centres only when both left and top are -1, and resets a
// left beyond 2560 - 20 = 2540 to 0, so 2541 moves while 2540 stays.
TEST(ProfileFileSet, TheWindowFitsAndIsPlacedOnTheWorkArea)
{
    // A work area under a 30-pixel top panel, on a desktop of two 1280-pixel screens.
    const TWorkArea area{0, 30, 1280, 770, 2560};
    const TProfileBounds fitted = FitToWorkArea({-1, -1, 1440, 810}, area);
    EXPECT_EQ(fitted.Width, 1280);
    EXPECT_EQ(fitted.Height, 770);
    EXPECT_EQ(FitToWorkArea({5, 6, 900, 600}, area).Width, 900);
    EXPECT_EQ(FitToWorkArea({5, 6, 900, 600}, area).Height, 600);

    const struct {
        const char *Name;
        int Left, Top, Width, Height;
        int WantLeft, WantTop;
    } cases[] = {
        {"both negative: centred, halves from 0", -1, -1, 961, 501, 1280 / 2 - 961 / 2, 770 / 2 - 501 / 2},
        {"centred, never negative", -1, -1, 1280, 800, 0, 0},
        {"one negative keeps the stored place", -1, 50, 800, 600, -1, 50},
        {"stored place", 100, 60, 800, 600, 100, 60},
        {"on the second screen", 1500, 60, 800, 600, 1500, 60},
        {"beyond the desktop less 20", 2541, 60, 800, 600, 0, 60},
        {"just inside", 2540, 60, 800, 600, 2540, 60},
    };
    for (const auto &c : cases) {
        // Worked centre: left = 640 - 480 = 160 and top = 385 - 250 = 135; for 1280 by 800 the top
        // would be 385 - 400 = -15 and becomes 0. The width passes through unchanged in every
        // case.
        const TProfileBounds b = WindowPositionToRestore(c.Left, c.Top, c.Width, c.Height, area);
        EXPECT_EQ(b.Left, c.WantLeft) << c.Name;
        EXPECT_EQ(b.Top, c.WantTop) << c.Name;
        EXPECT_EQ(b.Width, c.Width) << c.Name;
    }
}

// A profile exists when its own file or its ".bak" copy is a file; a folder of that name does not
// count, and an empty name is not found.
TEST(ProfileFileSet, AProfileExistsWithItsFileOrItsBackup)
{
    const QString dir = test::makeScratchDir(q("profile-exists")) + QLatin1Char('/');
    writeFile(dir + q("A.prf"), "x");
    writeFile(dir + q("B.prf.bak"), "x");
    QDir().mkpath(dir + q("C.prf"));
    EXPECT_TRUE(ProfileExists(dir + q("A.prf")));
    EXPECT_TRUE(ProfileExists(dir + q("B.prf")));
    EXPECT_FALSE(ProfileExists(dir + q("C.prf")));
    EXPECT_FALSE(ProfileExists(dir + q("D.prf")));
    EXPECT_FALSE(ProfileExists(QString()));
}

} // namespace
