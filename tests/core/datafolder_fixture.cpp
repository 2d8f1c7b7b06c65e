/*
 * Builds scratch installations for data-folder tests. makeInstallation lays out a program folder
 * with uid.ini and shipped presets, styles, templates and line inputs, and points XDG_DATA_HOME at
 * an empty folder beside it.
 */
#include "datafolder_fixture.h"

#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace orvanta::test {

void writeTestFile(const QString &path, const QByteArray &bytes)
{
    // Parents are created first, so nested paths need no setup.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // ASSERT_TRUE only returns from this void helper; the caller continues unless it checks
    // HasFatalFailure.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

QByteArray readTestFile(const QString &path)
{
    QFile f(path);
    // "<missing>" is content no fixture writes, so an absent file fails comparisons visibly.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

Installation makeInstallation(const QString &name, const QString &uid, const QString &allUsers)
{
    Installation inst;
    const QString root = makeScratchDir(name);
    inst.programFolder = root + QStringLiteral("/program/");
    inst.dataHome = root + QStringLiteral("/xdg-data");
    QDir().mkpath(inst.dataHome);
    // Set for the whole process, until another call replaces it.
    qputenv("XDG_DATA_HOME", inst.dataHome.toLocal8Bit());

    const QString &p = inst.programFolder;
    QByteArray ini = "[Settings]\r\n";
    // UID and Allusers appear only when given.
    if (!uid.isEmpty())
        ini += "UID=" + uid.toUtf8() + "\r\n";
    if (!allUsers.isEmpty())
        ini += "Allusers=" + allUsers.toUtf8() + "\r\n";
    writeTestFile(p + QStringLiteral("uid.ini"), ini);
    writeTestFile(p + QStringLiteral("Presets/Equalizer/Rock.eqp"), "eq rock");
    writeTestFile(p + QStringLiteral("Presets/Cart/Default.cart"), "cart");
    for (const char *style : {"Light", "Dark", "Flat", "Black"})
        writeTestFile(p + QStringLiteral("Style/%1.ovstyle").arg(QLatin1String(style)), QByteArray("shipped ") + style);
    writeTestFile(p + QStringLiteral("Templates/report.html"), "template");
    writeTestFile(p + QStringLiteral("line.in"), "line 1");
    writeTestFile(p + QStringLiteral("line2.in"), "line 2");
    writeTestFile(p + QStringLiteral("textconversion-example.txt"), "[Convert]\r\n");
    return inst;
}

} // namespace orvanta::test
