// The Style page's look without a window: what OK writes into the profile (and leaves), style files saved
// from the page and loaded back, and the lists of the Style folder.

#include "core/settings/com_ovstyle.h"
#include "core/settings/com_profile.h"
#include "settingsui/style/style_page_model.h"

#include <QDir>
#include <QFile>
#include <QMetaProperty>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Fixture with a temporary folder holding an empty Style subfolder. Folder ends in a slash because
// paths are built by appending to it. Prof is one profile shared by all cases of a test.
class StylePageModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Folder = Dir.path() + QLatin1Char('/');
        ASSERT_TRUE(QDir().mkpath(Folder + QStringLiteral("Style")));
    }
    QTemporaryDir Dir;
    QString Folder;
    TProfileStd Prof;
};

// Every stored value of two styles, as "Key=value" lines; fonts by their keys.
QStringList LookOf(const TOVStyle &AStyle)
{
    QStringList lines;
    const QMetaObject *meta = &TOVStyle::staticMetaObject;
    // Starting at propertyOffset lists only properties declared by TOVStyle itself, not those of
    // its base classes.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        // Font properties hold pointers, so their name, height, colour and style are written out
        // instead. Two styles then compare equal by content rather than by address.
        if (p.metaType() == QMetaType::fromType<TFont *>()) {
            const TFont *f = p.read(&AStyle).value<TFont *>();
            lines << QStringLiteral("%1=%2,%3,%4,%5")
                         .arg(QString::fromLatin1(p.name()), f->Name)
                         .arg(f->Height)
                         .arg(f->Color)
                         .arg(int(f->Style));
        } else {
            lines << QString::fromLatin1(p.name()) + QLatin1Char('=') + p.read(&AStyle).toString();
        }
    }
    return lines;
}

} // namespace

TEST_F(StylePageModel, OkWritesWhatThePageChangedWithBaseColoursAsNone)
{
    struct Case
    {
        const char *Name;
        std::function<void()> Stored;
        std::function<void(TStylePageModel &)> Operator;
        std::function<void()> Expect;
    };
    // Each case sets stored values, changes the page as an operator would, then checks the profile
    // after WriteProfile.
    const Case cases[] = {
        {"a playing-row colour equal to the background stores none",
         [&] {
             Prof.PlaylistBg = 0x123456;
             Prof.PlayingBg = 0x00FF00;
         },
         [](TStylePageModel &m) { m.Shown().PlayingBackground = 0x123456; },
         [&] { EXPECT_EQ(Prof.PlayingBg, clNone); }},
        {"a played-row colour of its own is stored as it is",
         [&] {
             Prof.PlaylistBg = 0x123456;
             Prof.PlayedBg = clNone;
         },
         [](TStylePageModel &m) { m.Shown().PlayedBackground = 0x00FF00; },
         [&] { EXPECT_EQ(Prof.PlayedBg, 0x00FF00); }},
        {"a playing row that follows the background keeps following a new one",
         [&] {
             Prof.PlaylistBg = 0x123456;
             Prof.PlayingBg = clNone;
             Prof.PlayedBg = 0x00FF00;
         },
         [](TStylePageModel &m) { m.SetPlaylistBg(0x654321); },
         [&] {
             EXPECT_EQ(Prof.PlaylistBg, 0x654321);
             EXPECT_EQ(Prof.PlayingBg, clNone);
             EXPECT_EQ(Prof.PlayedBg, 0x00FF00);
         }},
        {"the active tab reset to the tabs colour stores none",
         [&] {
             Prof.TabsColor = 0x111111;
             Prof.TabsActivePlaylistColor = 0x222222;
         },
         [](TStylePageModel &m) { m.ResetActiveTab(); },
         [&] { EXPECT_EQ(Prof.TabsActivePlaylistColor, clNone); }},
        {"the played font reset takes the playlist font",
         [&] {
             Prof.MainFont->Name = QStringLiteral("Serif");
             Prof.PlayedFont->Name = QStringLiteral("Mono");
         },
         [](TStylePageModel &m) { m.ResetPlayedFont(); },
         [&] { EXPECT_TRUE(*Prof.PlayedFont == *Prof.MainFont); }},
        {"untouched values stay as stored, odd ones too",
         [&] {
             Prof.PlayingBg = clNone;
             Prof.PlayedBg = Prof.PlaylistBg; // equal, but not none: left as it is
             Prof.IconSetIdx = 5;
             Prof.TabSize = 300;
             Prof.PlaybackButtonStyle = QStringLiteral("Gone");
             Prof.CurrentStyleName = QStringLiteral("Gone too");
         },
         [](TStylePageModel &m) {
             EXPECT_EQ(m.Shown().IconSetIdx, 0);
             EXPECT_EQ(m.Shown().TabSize, 100);
             EXPECT_EQ(m.Shown().PlaybackButtonStyle, QStringLiteral("Classic"));
             EXPECT_TRUE(m.StyleName.isEmpty());
         },
         [&] {
             EXPECT_EQ(Prof.PlayingBg, clNone);
             EXPECT_EQ(Prof.PlayedBg, Prof.PlaylistBg);
             EXPECT_EQ(Prof.IconSetIdx, 5);
             EXPECT_EQ(Prof.TabSize, 300);
             EXPECT_EQ(Prof.PlaybackButtonStyle, QStringLiteral("Gone"));
             EXPECT_EQ(Prof.CurrentStyleName, QStringLiteral("Gone too"));
         }},
        {"icons, tab size, button style and the chosen style are written",
         [&] {
             Prof.PlaylistIconSet = 1;
             Prof.CurrentStyleName.clear();
         },
         [](TStylePageModel &m) {
             m.Shown().PlaylistIconSet = 0;
             m.Shown().TabSize = 40;
             m.Shown().PlaybackButtonStyle = QStringLiteral("Round");
             m.StyleName = QStringLiteral("Evening");
         },
         [&] {
             EXPECT_EQ(Prof.PlaylistIconSet, 0);
             EXPECT_EQ(Prof.TabSize, 40);
             EXPECT_EQ(Prof.PlaybackButtonStyle, QStringLiteral("Round"));
             EXPECT_EQ(Prof.CurrentStyleName, QStringLiteral("Evening"));
         }},
    };
    // ButtonStyles lists Classic and Round but not the "ui" folder.
    for (const char *sub : {"Classic", "ui", "Round"})
        ASSERT_TRUE(QDir().mkpath(Folder + QStringLiteral("Style/") + QString::fromLatin1(sub)));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        c.Stored();
        // Each case gets a new model but the same Prof, so values written by an earlier case stay
        // stored unless a later case sets them.
        TStylePageModel m(Folder);
        m.LoadProfile(Prof);
        EXPECT_EQ(m.ButtonStyles(), (QStringList{QStringLiteral("Classic"), QStringLiteral("Round")}));
        c.Operator(m);
        m.WriteProfile(Prof);
        c.Expect();
    }
}

TEST_F(StylePageModel, ASavedStyleLoadsBackEqual)
{
    Prof.PlaylistBg = 0x102030;
    Prof.PlayingBg = clNone;
    Prof.PlayedBg = 0x00FF00;
    Prof.TabsColor = 0x445566;
    Prof.TabsActivePlaylistColor = clNone;
    Prof.MainFont->Color = 0x0000FF;
    Prof.PlayingFont->Color = clNone;
    Prof.PlayedFont->Color = 0x00AA00;
    Prof.CountersFont->Height = -21;
    Prof.CartWallFont->Name = QStringLiteral("Serif");
    Prof.PlaybackButtonStyle = QStringLiteral("Round");
    Prof.WindowStyle = QStringLiteral("Graphite");
    Prof.TabSize = 33;
    Prof.IconSetIdx = 1;
    Prof.PlaylistIconSet = 0;
    Prof.SelectionSystem = false;
    TStylePageModel page(Folder);
    page.LoadProfile(Prof);
    // The playing font is set to the playlist font's colour, so Save stores it as clNone. Loading
    // the style then shows the same colour, letting the two looks compare equal.
    page.Shown().PlayingFont->Color = 0x0000FF; // the playlist font's colour, as loading a style shows it
    QString error;
    ASSERT_TRUE(page.Save(QStringLiteral("Evening"), error)) << error.toStdString();
    EXPECT_EQ(page.StyleName, QStringLiteral("Evening"));

    TOVStyle file(Folder);
    ASSERT_TRUE(file.Read(QStringLiteral("Evening")));
    // Colours that follow their base were saved as clNone, while colours of their own were saved
    // as they are.
    EXPECT_EQ(file.PlayingBackground, clNone);
    EXPECT_EQ(file.PlayedBackground, 0x00FF00);
    EXPECT_EQ(file.TabsActivePlaylistColor, clNone);
    EXPECT_EQ(file.PlayingFont->Color, clNone);
    EXPECT_EQ(file.PlayedFont->Color, 0x00AA00);

    TStylePageModel other(Folder);
    // This page starts from a default profile, so only the loaded style can make its look match
    // the saved page.
    other.LoadProfile(TProfileStd());
    ASSERT_TRUE(other.LoadStyle(QStringLiteral("Evening")));
    EXPECT_EQ(LookOf(other.Shown()), LookOf(page.Shown()));
    // StyleNames lists the one saved style.
    EXPECT_EQ(other.StyleNames(), QStringList{QStringLiteral("Evening")});
}

TEST_F(StylePageModel, StylesThatCannotBeSavedOrLoaded)
{
    TStylePageModel page(Folder);
    page.LoadProfile(Prof);
    QString error;
    // Each of these names is refused by Save with an error text set. No file is written, and
    // nothing appears outside the Style folder.
    for (const char *name : {"dark", "FLAT", "../outside", ""}) {
        EXPECT_FALSE(page.Save(QString::fromLatin1(name), error)) << name;
        EXPECT_FALSE(error.isEmpty()) << name;
    }
    EXPECT_TRUE(page.StyleNames().isEmpty());
    EXPECT_FALSE(QFile::exists(Folder + QStringLiteral("outside.ovstyle")));

    const QStringList before = LookOf(page.Shown());
    // A style that cannot be read returns false and leaves the shown look unchanged.
    EXPECT_FALSE(page.LoadStyle(QStringLiteral("Missing")));
    EXPECT_EQ(LookOf(page.Shown()), before);

    // A style made where the desktop theme is called "Windows10".
    TOVStyle foreign(Folder);
    foreign.WindowStyle = QStringLiteral("Windows10");
    ASSERT_TRUE(foreign.Save(QStringLiteral("Foreign")));
    ASSERT_TRUE(page.LoadStyle(QStringLiteral("Foreign")));
    // A window style of "Windows10" in a style file is shown as "Windows" after loading.
    EXPECT_EQ(page.Shown().WindowStyle, QStringLiteral("Windows"));

    // Without a Style folder both lists are empty; where a file stands in its place nothing is saved.
    TStylePageModel none(Folder + QStringLiteral("nowhere/"));
    EXPECT_TRUE(none.StyleNames().isEmpty());
    EXPECT_TRUE(none.ButtonStyles().isEmpty());
    ASSERT_TRUE(QDir().mkpath(Folder + QStringLiteral("blocked")));
    // A plain file named Style stands where the folder belongs, so the lists stay empty and Save
    // fails with an error text.
    QFile blocker(Folder + QStringLiteral("blocked/Style"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TStylePageModel blocked(Folder + QStringLiteral("blocked/"));
    blocked.LoadProfile(Prof);
    EXPECT_TRUE(blocked.StyleNames().isEmpty());
    EXPECT_FALSE(blocked.Save(QStringLiteral("Evening"), error));
    EXPECT_FALSE(error.isEmpty());
}
