#pragma once

// The search page's world in a test: the library builder's (a track database on a fresh SQLite file, the
// tag readers in this process), settings, real audio files, and message boxes answered and recorded.

#include "builder_fixture.h"

#include "core/items/basetype.h"
#include "core/util/mz_utils_msgbox.h"
#include "recording_boxes.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

class TPlayerIni;
class TProfileStd;

using TRecordedBoxes = orvanta::test::RecordingBoxes;

class SearchPageTest : public BuilderTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A one-second tagged audio file in the scratch folder (ASub: a sub-folder).
    QString Track(const QString &AName, const QString &ATitle, const QString &AArtist, const QString &ASub = {});
    // A library of AFiles, their tags read into the cache first; its id.
    int MakeLibrary(const QString &AName, const QStringList &AFiles);
    // Stores the track's user tags through the track-information writer.
    void SetTags(const QString &AFile, const QString &ATags);
    QString StoredTags(const QString &AFile);

    std::unique_ptr<TPlayerIni> Player;
    std::unique_ptr<TProfileStd> ProfileObj;
    TRecordedBoxes Boxes;
};
