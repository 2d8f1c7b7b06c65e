#pragma once

// The track library as the builder meets it in the program: the tag readers in this process, the track
// database on a fresh SQLite file (or the test's MariaDB server), the length cache, the data folder and an
// event log that keeps its lines for the test.

#include "core/items/basetype.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

class BuilderTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The track database on the test's MariaDB server instead of SQLite; false with AError when the server
    // cannot start or does not answer.
    bool UseMariaDb(QString &AError);
    // Runs "makelibrary " + AText through the command service and waits until the builder has ended.
    void MakeLibrary(const QString &AText);
    // Waits for every builder to end and its lines to arrive; false on time-out.
    bool WaitForBuilders(int ATimeoutMs = 120000);
    QSet<QString> LibraryFiles(const QString &AName);
    TPlaylistEntry Info(const QString &AFileName);
    QStringList LogLines(const QString &AStart) const;

    QString Dir;
    QStringList Log; // "type|text" of every event-log line
};
