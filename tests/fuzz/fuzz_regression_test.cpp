#include "fuzz_targets.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using orvanta::fuzz::Target;
using orvanta::fuzz::targets;

namespace {

QString regressionFolder(const Target &t)
{
    return QStringLiteral(ORVANTA_SOURCE_DIR "/fuzz/regressions/") + QLatin1String(t.Name);
}

void runBytes(const Target &t, const QByteArray &data)
{
    t.Run(reinterpret_cast<const std::uint8_t *>(data.constData()), std::size_t(data.size()));
}

} // namespace

// Every input that once crashed, hung or leaked in a reader (fuzz/regressions/<target>/) goes through its
// target again under the sanitizers of the test build; a relapse fails the test by its report.
TEST(FuzzRegression, KeptInputsRunCleanly)
{
    int kept = 0;
    for (const Target &t : targets()) {
        const QDir dir(regressionFolder(t));
        for (const QFileInfo &fi : dir.entryInfoList(QDir::Files, QDir::Name)) {
            SCOPED_TRACE((QLatin1String(t.Name) + u'/' + fi.fileName()).toStdString());
            QFile f(fi.filePath());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            runBytes(t, f.readAll());
            ++kept;
        }
    }
    EXPECT_GT(kept, 0) << "no regression inputs found under " ORVANTA_SOURCE_DIR "/fuzz/regressions";
}

// The starting corpus of the program's own writers reads cleanly too, so a target broken by a change of its
// reader shows here before anyone fuzzes.
TEST(FuzzRegression, SeedsRunCleanly)
{
    for (const Target &t : targets()) {
        SCOPED_TRACE(t.Name);
        for (const QByteArray &seed : t.Seeds())
            runBytes(t, seed);
        runBytes(t, QByteArray());
    }
}
