// The converter's window-free parts: the "Encoder.prs" records byte for byte and damaged files, the preset
// list's commands and what OK stores, and the encoding progress window's answers to the helper.

#include "core/settings/com_profile.h"
#include "frames/convert/converter_model.h"
#include "frames/convert/enc_progress.h"
#include "frames/convert/encoder_presets.h"
#include "test_env.h"
#include "test_files.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace orvanta::convert;

namespace {

// Builds one preset record as the file holds it. The record is a zero-filled block of
// EncoderPresetRecordSize bytes. Name, command and extension are each stored as a length byte
// followed by their bytes, at offsets 0, 101 and 357.
QByteArray record(const QByteArray &AName, const QByteArray &ACommand, const QByteArray &AExt)
{
    QByteArray r(EncoderPresetRecordSize, '\0');
    r[0] = char(AName.size());
    r.replace(1, AName.size(), AName);
    r[101] = char(ACommand.size());
    r.replace(102, ACommand.size(), ACommand);
    r[357] = char(AExt.size());
    r.replace(358, AExt.size(), AExt);
    return r;
}

} // namespace

TEST(EncoderPresets, RecordsByteForByteAndClamped)
{
    const QVector<TEncoderPreset> presets{
        {QStringLiteral("MP3 192"), QStringLiteral("lame -r -s %SR -b 192 - ::s"), QStringLiteral("mp3")},
        {QStringLiteral("Caf\u00e9"), QString(), QStringLiteral("ogg")},
    };
    // Texts are stored one byte per character, so the é of Café becomes the single byte 0xE9. An
    // empty command is just a zero length byte.
    const QByteArray bytes = EncodeEncoderPresets(presets);
    EXPECT_EQ(bytes, record("MP3 192", "lame -r -s %SR -b 192 - ::s", "mp3") + record("Caf\xe9", "", "ogg"));
    QVector<TEncoderPreset> back;
    QString error;
    EXPECT_TRUE(DecodeEncoderPresets(bytes, back, error)) << error.toStdString();
    EXPECT_EQ(back, presets);

    // Texts longer than their fields are cut when stored; a length byte beyond its field reads only the field.
    const TEncoderPreset longOne{QString(120, QLatin1Char('n')), QString(300, QLatin1Char('c')), QStringLiteral("abcdefghij")};
    // On encoding, name, command and extension are cut to 100, 255 and EncoderPresetExtSize
    // characters. Here the ten-letter extension comes back as its first eight.
    ASSERT_TRUE(DecodeEncoderPresets(EncodeEncoderPresets({longOne}), back, error));
    EXPECT_EQ(back[0], (TEncoderPreset{QString(100, QLatin1Char('n')), QString(255, QLatin1Char('c')), QStringLiteral("abcdefgh")}));
    QByteArray odd = record("x", "y", "z");
    // A length byte of 200 claims more than the extension field holds. Decoding stops at the
    // field's end instead of reading into the following bytes.
    odd[357] = char(200);
    ASSERT_TRUE(DecodeEncoderPresets(odd, back, error));
    EXPECT_EQ(back[0].Ext.size(), EncoderPresetExtSize);
}

TEST(EncoderPresets, DamagedFilesAreReportedAndNeverReadPast)
{
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("encprs"));
    const QByteArray one = record("A", "lame - ::s", "mp3");
    QByteArray many;
    // This builds 103 whole records, two more than the 101 the reader accepts.
    for (int i = 0; i < 103; ++i)
        many += one;
    struct Case {
        const char *name;
        QByteArray bytes;
        int presets;
        const char *error; // part of the message; empty: none
    } cases[] = {
        {"missing", QByteArray(), 0, ""},
        {"empty", QByteArray(""), 0, ""},
        {"partial", one + one.left(100), 1, "partial record of 100 bytes"},
        {"only a part", one.left(365), 0, "partial record of 365 bytes"},
        {"exactly 101", many.left(101 * EncoderPresetRecordSize), 101, ""},
        {"102", many.left(102 * EncoderPresetRecordSize), 101, "only the first 101"},
        {"103 and a part", many + one.left(7), 101, "only the first 101"},
    };
    for (const Case &c : cases) {
        const QString file = dir + QLatin1Char('/') + QLatin1String(c.name) + QStringLiteral(".prs");
        // A null array means no file is written at all, unlike the empty array, which writes an
        // empty file. Both read as no presets and no error.
        if (!c.bytes.isNull())
            writeFile(file, c.bytes);
        QVector<TEncoderPreset> got;
        QString error;
        const bool ok = ReadEncoderPresets(file, got, error);
        // A read must succeed exactly where no error text is expected. An empty expected text is
        // contained in any message, so those cases check no wording.
        EXPECT_EQ(ok, *c.error == '\0') << c.name;
        EXPECT_EQ(got.size(), c.presets) << c.name;
        EXPECT_TRUE(error.contains(QLatin1String(c.error))) << c.name << ": " << error.toStdString();
    }
}

TEST(ConverterModel, PresetCommandsAndWhatOkStores)
{
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("convmodel"));
    const QString file = dir + QStringLiteral("/Presets/Encoder.prs");
    TProfileStd profile;

    // No file yet: an empty list, and OK creates the file without a record.
    TConverterModel m;
    // Loading a missing file gives an empty list and no selection. Accept then creates the file,
    // folder included, with no records.
    m.Load(file, &profile);
    EXPECT_TRUE(m.Presets().isEmpty());
    EXPECT_EQ(m.Selected(), -1);
    QString error;
    ASSERT_TRUE(m.Accept(profile, error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(readAll(file), QByteArray(""));

    // The 120-letter name is kept as added but written cut to 100, as the expected bytes below
    // show.
    m.Edit = {QString(120, QLatin1Char('n')), QStringLiteral("lame - ::s"), QStringLiteral("mp3")};
    ASSERT_TRUE(m.Add(error));
    m.Edit = {QStringLiteral("OGG"), QStringLiteral("oggenc - -o ::s"), QStringLiteral("ogg")};
    ASSERT_TRUE(m.Add(error));
    // Select loads preset 1 into Edit. SaveSelected then writes Edit's changed command back into
    // that preset before Accept.
    m.Select(1);
    m.Edit.Command = QStringLiteral("oggenc -q 5 - -o ::s");
    m.SaveSelected();
    m.OutDir = dir + QStringLiteral("/out");
    // Accept writes every preset and copies the selected one's index, name, command and extension,
    // together with OutDir, into the profile.
    ASSERT_TRUE(m.Accept(profile, error));
    EXPECT_EQ(readAll(file), record(QByteArray(100, 'n'), "lame - ::s", "mp3") + record("OGG", "oggenc -q 5 - -o ::s", "ogg"));
    EXPECT_EQ(profile.enc_prsindex, 1);
    EXPECT_EQ(profile.enc_prsname, QStringLiteral("OGG"));
    EXPECT_EQ(profile.enc_command, QStringLiteral("oggenc -q 5 - -o ::s"));
    EXPECT_EQ(profile.enc_ext, QStringLiteral("ogg"));
    EXPECT_EQ(profile.enc_outdir, dir + QStringLiteral("/out"));

    // The last choice comes back; deleting every preset leaves no choice and an empty name.
    TConverterModel again;
    // Load reads enc_prsindex from the profile to restore the selection and fill Edit.
    again.Load(file, &profile);
    EXPECT_EQ(again.Selected(), 1);
    EXPECT_EQ(again.Edit.Name, QStringLiteral("OGG"));
    // Deleting the selected preset leaves nothing selected, so the next delete needs an explicit
    // Select.
    again.DeleteSelected();
    EXPECT_EQ(again.Selected(), -1);
    again.Select(0);
    again.DeleteSelected();
    EXPECT_TRUE(again.Presets().isEmpty());
    ASSERT_TRUE(again.Accept(profile, error));
    EXPECT_EQ(profile.enc_prsindex, -1);
    EXPECT_EQ(profile.enc_prsname, QString());
    EXPECT_EQ(readAll(file), QByteArray(""));

    // A list of 101 takes no more.
    for (int i = 0; i < MaxEncoderPresets; ++i)
        ASSERT_TRUE(again.Add(error));
    // Add refuses once the list holds MaxEncoderPresets entries and leaves an error text. Adding
    // the same Edit again and again is accepted until then.
    EXPECT_FALSE(again.Add(error));
    EXPECT_EQ(again.Presets().size(), MaxEncoderPresets);
    EXPECT_FALSE(error.isEmpty());
}

TEST(ConverterModel, FileNotReadWholeIsNeverWrittenBack)
{
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("convpartial"));
    const QByteArray bytes = record("A", "lame - ::s", "mp3") + QByteArray(10, 'x');
    const QString file = dir + QStringLiteral("/Encoder.prs");
    writeFile(file, bytes);
    TProfileStd profile;
    TConverterModel m;
    // Ten bytes past the last whole record make the load partial. The good record is kept, an
    // error is reported and DontSave is set.
    m.Load(file, &profile);
    EXPECT_TRUE(m.DontSave());
    EXPECT_FALSE(m.LoadError().isEmpty());
    ASSERT_EQ(m.Presets().size(), 1);
    m.Edit.Name = QStringLiteral("B");
    QString error;
    m.Add(error);
    // Accept still succeeds and fills the profile, but because DontSave is set the file keeps its
    // original bytes and the added preset is not written.
    EXPECT_TRUE(m.Accept(profile, error));
    EXPECT_EQ(readAll(file), bytes);
    EXPECT_EQ(profile.enc_command, QStringLiteral("lame - ::s"));
}

TEST(EncProgress, ThreeFilesInTurnAndStoppingDuringTheSecond)
{
    TProfileStd profile;
    profile.enc_command = QStringLiteral("lame - ::s");
    profile.enc_outdir = QStringLiteral("/out");
    profile.enc_ext = QStringLiteral("mp3");
    profile.enc_prsname = QStringLiteral("MP3");
    const QStringList files{QStringLiteral("/a.wav"), QStringLiteral("/b.wav"), QStringLiteral("/c.wav")};

    // Message takes a code, a value and the profile. Code 2 reports how the running file ended and
    // starts the next one; code 0 sets the bar's maximum and code 1 its position.
    TEncProgress all(files);
    QStringList captions;
    for (int i = 0; i < 3; ++i) {
        // The first code-2 call starts file 1, so each later result belongs to the file before it.
        // The ceFailed on the third call therefore fails b.wav, file 2, and starts file 3.
        const auto r = i == 2 ? all.Message(2, ceFailed, profile, QStringLiteral("bad")) : all.Message(2, ceDone, profile);
        ASSERT_TRUE(r.Start);
        EXPECT_FALSE(r.Close);
        captions << all.Caption() + QLatin1Char(' ') + all.FN;
        // While a file runs, both bar messages are answered with 0, which lets the helper go on.
        EXPECT_EQ(all.Message(0, 100, profile).Result, 0);
        EXPECT_EQ(all.Message(1, 40, profile).Result, 0);
        EXPECT_EQ(all.BarMax, 100);
        EXPECT_EQ(all.BarPos, 40);
    }
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Encoding file 1 of 3... /a.wav"), QStringLiteral("Encoding file 2 of 3... /b.wav"),
                                     QStringLiteral("Encoding file 3 of 3... /c.wav")}));
    // cmd holds the profile's encoder command.
    EXPECT_EQ(all.cmd, QStringLiteral("lame - ::s"));
    EXPECT_EQ(all.Failed, QStringList{QStringLiteral("/b.wav: bad")});
    // After file 3 ends there is no file left, so the answer closes the window and starts nothing.
    const auto end = all.Message(2, 0, profile);
    EXPECT_TRUE(end.Close);
    EXPECT_FALSE(end.Start);
    EXPECT_TRUE(all.Interrupted);
    EXPECT_TRUE(all.CloseRequested()); // freed at once now

    TEncProgress stop(files);
    stop.Message(2, 0, profile);
    stop.Message(2, 0, profile);
    EXPECT_FALSE(stop.CloseRequested()); // file 2 runs: hidden, not freed
    EXPECT_EQ(stop.Caption(), QStringLiteral("Encoding file 2 of 3... [terminating]"));
    // Once stopping has begun, a progress message answers 1, which tells the helper to quit.
    EXPECT_EQ(stop.Message(1, 10, profile).Result, 1);
    EXPECT_TRUE(stop.Interrupted);
    // The stopped file ends the run: the window closes and no further file is started.
    const auto last = stop.Message(2, ceStopped, profile);
    EXPECT_TRUE(last.Close);
    EXPECT_FALSE(last.Start);
    EXPECT_EQ(stop.curfile, 2); // file 3 never started
    EXPECT_EQ(stop.Message(7, 1, profile).Result, 0); // other meanings are ignored
    EXPECT_TRUE(stop.Failed.isEmpty()); // a stop is no failure
}
