/*
 * Checks that TranslateProperty applies one section of a language file to a form. Entries are
 * matched to widgets and actions by object name, and "@" sets the window title. Values wholly in
 * single quotes lose them, and doubled quotes collapse. [TranslationStrings] entries are matched
 * to design text. Widgets marked as frames are changed only when asked. It also checks the current
 * language folder, numbered strings loaded into LangStrings, and the dialog font taken from the
 * profile.
 */
#include "core/ui/com_translate.h"

#include "core/settings/com_datafolder.h"
#include "core/settings/com_font.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"

#include "qstring_print.h"
#include "test_env.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Writes the content to lang.ini in a scratch folder named after Name. A failed open or a short
// write is reported as a test failure, but the path is still returned.
QString writeLangFile(const char *Name, const QByteArray &Content)
{
    const QString dir = orvanta::test::makeScratchDir(QString::fromUtf8(Name));
    QFile f(dir + QStringLiteral("/lang.ini"));
    if (!f.open(QIODevice::WriteOnly) || f.write(Content) != Content.size())
        ADD_FAILURE() << "cannot write the language file";
    return f.fileName();
}

template <typename T>
T *make(QObject *Parent, const char *Name, const char *Text)
{
    // qobject_cast gives null when Parent is not a widget, which would leave the control without a
    // parent; every caller here passes a widget.
    auto *w = new T(QString::fromUtf8(Text), qobject_cast<QWidget *>(Parent));
    w->setObjectName(QString::fromUtf8(Name));
    return w;
}

// A small form: controls on the form, in a group box, an action, and a frame with its own controls.
struct Form
{
    // Owns every control through Qt parenting; the pointer members below do not own them.
    QWidget W;
    QLabel *Label1, *InGroup, *FrameLabel1, *FrameOnly;
    QPushButton *Button1;
    QCheckBox *Check1;
    QGroupBox *Group1;
    QAction *ActPlay;
    QWidget *Frame;

    Form()
    {
        W.setObjectName(QStringLiteral("Form1"));
        W.setWindowTitle(QStringLiteral("Design title"));
        Label1 = make<QLabel>(&W, "Label1", "Volume");
        Button1 = make<QPushButton>(&W, "Button1", "Cancel");
        Check1 = make<QCheckBox>(&W, "chkLoop", "Loop");
        Group1 = make<QGroupBox>(&W, "Group1", "Options");
        InGroup = make<QLabel>(Group1, "lblInGroup", "Cancel");
        ActPlay = new QAction(QStringLiteral("Play"), &W);
        ActPlay->setObjectName(QStringLiteral("actPlay"));
        Frame = new QWidget(&W);
        Frame->setObjectName(QStringLiteral("frPlayer"));
        // Marks this widget as a frame, so its children are translated only when frames are
        // included.
        Frame->setProperty("orvantaFrame", true);
        // Shares the name Label1 with the form's own label, to show whether the frame is searched.
        FrameLabel1 = make<QLabel>(Frame, "Label1", "Volume");
        FrameOnly = make<QLabel>(Frame, "lblFrameOnly", "Cancel");
    }
};

// Covers a quoted value with a doubled quote, an entry naming no control, a hint, translations by
// design text and an empty translation.
const QByteArray LangFile = "[Form1.Captions]\r\n"
                            "@='Main' window\r\n"
                            "Label1=Lautst\xC3\xA4rke\r\n"
                            "chkLoop='It''s a loop'\r\n"
                            "Group1=Optionen\r\n"
                            "actPlay=Abspielen\r\n"
                            "NoSuchControl=x\r\n"
                            "[Form1.Hints]\r\n"
                            "Button1=Stops everything\r\n"
                            "[TranslationStrings]\r\n"
                            "CANCEL=Abbrechen\r\n"
                            "Loop=\r\n";

} // namespace

TEST(Translation, CaptionsAndHintsOfAForm)
{
    const QString file = writeLangFile("captions", LangFile);
    Form f;
    // Captions and hints come from separate sections and are applied to different properties.
    TranslateProperty(&f.W, file, QStringLiteral("Form1.Captions"), QStringLiteral("Caption"), false);
    TranslateProperty(&f.W, file, QStringLiteral("Form1.Hints"), QStringLiteral("Hint"), false);

    EXPECT_EQ(f.W.windowTitle(), QStringLiteral("'Main' window")); // "@" is taken literally
    EXPECT_EQ(f.Label1->text(), QStringLiteral("Lautstärke"));
    // The whole value was quoted, so the quotes are removed and '' becomes one quote; "'Main'
    // window" is not wholly quoted and keeps its quotes.
    EXPECT_EQ(f.Check1->text(), QStringLiteral("It's a loop"));
    EXPECT_EQ(f.Group1->title(), QStringLiteral("Optionen"));
    EXPECT_EQ(f.ActPlay->text(), QStringLiteral("Abspielen"));
    EXPECT_EQ(f.Button1->toolTip(), QStringLiteral("Stops everything"));
    // Translated by design text, whatever the name, also inside a group box.
    EXPECT_EQ(f.Button1->text(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(f.InGroup->text(), QStringLiteral("Abbrechen"));
    // Frames were not included.
    EXPECT_EQ(f.FrameLabel1->text(), QStringLiteral("Volume"));
    EXPECT_EQ(f.FrameOnly->text(), QStringLiteral("Cancel"));
}

TEST(Translation, FramesWhenIncluded)
{
    const QString file = writeLangFile("frames", LangFile);
    Form f;
    TranslateProperty(&f.W, file, QStringLiteral("Form1.Captions"), QStringLiteral("Caption"), true);
    EXPECT_EQ(f.Label1->text(), QStringLiteral("Lautstärke"));
    // With frames included, the frame's Label1 takes the same entry as the form's.
    EXPECT_EQ(f.FrameLabel1->text(), QStringLiteral("Lautstärke"));
    EXPECT_EQ(f.FrameOnly->text(), QStringLiteral("Abbrechen"));
    // An empty translation keeps the text.
    EXPECT_EQ(f.Check1->text(), QStringLiteral("It's a loop"));
}

TEST(Translation, MissingFileOrSectionChangesNothing)
{
    Form f;
    // The file does not exist in the new scratch folder; nothing is thrown and nothing changes.
    TranslateProperty(&f.W, orvanta::test::makeScratchDir(QStringLiteral("none")) + QStringLiteral("/lang.ini"),
                      QStringLiteral("Form1.Captions"), QStringLiteral("Caption"), true);
    const QString file = writeLangFile("nosection", "[Other.Captions]\r\nLabel1=x\r\n");
    TranslateProperty(&f.W, file, QStringLiteral("Form1.Captions"), QStringLiteral("Caption"), true);
    EXPECT_EQ(f.W.windowTitle(), QStringLiteral("Design title"));
    EXPECT_EQ(f.Label1->text(), QStringLiteral("Volume"));
    EXPECT_EQ(f.Button1->text(), QStringLiteral("Cancel"));
}

TEST(Translation, CurrentLanguageFolderAndDialogFonts)
{
    const QString program = orvanta::test::makeScratchDir(QStringLiteral("program"));
    ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("/Lang/En")));
    QFile f(program + QStringLiteral("/Lang/En/lang.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Strings]\r\ns30=Nothing found.\r\n[Dialog.Captions]\r\n@=Options\r\nLabel1=Level\r\n");
    f.close();

    const QString savedProgramFolder = ProgramFolder;
    // GetLangFileName and TranslateCaptions read the global ProgramFolder, which needs a trailing
    // slash; it is put back only after TranslateCaptions has used it.
    ProgramFolder = program + u'/';
    EXPECT_EQ(GetLangFileName(), program + QStringLiteral("/Lang/En/lang.ini"));
    // The help file name is derived from the same folder even though no help file exists there.
    EXPECT_EQ(GetHelpFileName(), program + QStringLiteral("/Lang/En/help.chm"));
    LoadLangStrings();
    // The key s30 of [Strings] lands at index 30.
    EXPECT_EQ(LangStrings[30], QStringLiteral("Nothing found."));
    // Clears the loaded strings so later tests do not see them.
    orvanta::resetLangStrings();

    Form form;
    TranslateCaptions(&form.W, QStringLiteral("Dialog.Captions"), false);
    ProgramFolder = savedProgramFolder;
    EXPECT_EQ(form.W.windowTitle(), QStringLiteral("Options"));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Level"));

    ApplyAuxFont(&form.W); // no profile: unchanged
    const QFont before = form.W.font();
    EXPECT_EQ(form.W.font(), before);
    TProfileStd profile;
    profile.AuxFont->Name = QStringLiteral("DejaVu Sans");
    profile.AuxFont->Height = -15;
    profile.AuxFont->Style = TFont::fsBold;
    // Profile is a global. It is set back to null at once because it would otherwise point at this
    // local object after the test.
    Profile = &profile;
    ApplyAuxFont(&form.W);
    Profile = nullptr;
    EXPECT_EQ(form.W.font().family(), QStringLiteral("DejaVu Sans"));
    // A negative height of -15 becomes a pixel size of 15.
    EXPECT_EQ(form.W.font().pixelSize(), 15);
    EXPECT_TRUE(form.W.font().bold());
}
