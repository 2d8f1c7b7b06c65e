/*
 * Checks that ReadTrackInfo, WriteTrackInfo and GetAudioInfo each throw std::runtime_error with
 * the same message while no additional information storage has been initialised.
 */
#include "library/info/tag_manager.h"

#include <gtest/gtest.h>

#include <stdexcept>

// Its own suite (its own process): no storage has been set here.
TEST(TrackInfoBeforeStart, EveryCallRaisesUntilTheStorageIsSet)
{
    TPlaylistEntry t;
    for (const auto &call : std::initializer_list<std::function<void()>>{
             [&] { orvanta::library::ReadTrackInfo(QStringLiteral("/x.mp3"), t, 0); },
             [&] { orvanta::library::WriteTrackInfo(QStringLiteral("/x.mp3"), t, 0); },
             [&] { orvanta::library::GetAudioInfo(QStringLiteral("/x.mp3")); }}) {
        try {
            call();
            // Reached only if the call returned normally; a different exception type escapes the
            // catch and fails the test.
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(e.what(), "AdditionalInfoStorage is not set.");
        }
    }
}
