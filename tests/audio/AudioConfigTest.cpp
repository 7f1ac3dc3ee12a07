/*
 * Checks that sound rows are found by id through an index over _sounds. The index is built by
 * GenMap or by the first lookup, and later edits of the list do not reach it until GenMap runs
 * again. Other tests cover repeated ids and the stored JSON form.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "audio/AudioConfig.h"

using Corvane::AudioEx::AudioConfig;

TEST(AudioConfig, RowsByIdAndZeroForAnUnknownId) {
    AudioConfig config;
    // The values are id, channel, loop, cover, existTime, clip and volume, in that order.
    config._sounds.push_back({7, 2, true, false, 30, "Assets/Sound/hit.wav", -0.25f});
    EXPECT_EQ(config.GetSoundChannel(7), 2);
    EXPECT_TRUE(config.GetSoundLoop(7));
    EXPECT_FALSE(config.GetSoundCover(7));
    EXPECT_EQ(config.GetSoundExistTime(7), 30);
    EXPECT_EQ(config.GetSoundPath(7), "Assets/Sound/hit.wav");
    EXPECT_FLOAT_EQ(config.GetSoundVolume(7), -0.25f);
    EXPECT_EQ(config.Get(8), nullptr);
    EXPECT_EQ(config.GetSoundPath(8), "");
    EXPECT_EQ(config.GetSoundChannel(8), 0);

    config._sounds.push_back({8, 1, false, true, 0, "b", 0});
    EXPECT_EQ(config.Get(8), nullptr);  // the index is built once
    config.GenMap();
    EXPECT_TRUE(config.GetSoundCover(8));
}

TEST(AudioConfig, RepeatedIdIsAnErrorAndKeepsThePreviousIndex) {
    AudioConfig config;
    config._sounds.push_back({1, 0, false, false, 0, "a", 0});
    config.GenMap();
    config._sounds.push_back({1, 5, false, false, 0, "dup", 0});
    try {
        config.GenMap();
        FAIL() << "expected an error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "An element with the same key already exists in the dictionary.");
    }
    // The failed GenMap left the old index in place, so id 1 still gives the first row and not
    // "dup".
    EXPECT_EQ(config.GetSoundPath(1), "a");

    AudioConfig fresh;  // no index yet: every lookup reports the error
    fresh._sounds = config._sounds;
    EXPECT_THROW(fresh.Get(1), std::invalid_argument);
    EXPECT_THROW(fresh.GetSoundPath(1), std::invalid_argument);
}

TEST(AudioConfig, StoredFormRoundTrips) {
    auto loaded = Engine::DataAsset::Parse(
        R"({"type":"AudioConfig","data":{"channels":["music","fx"],"_sounds":[)"
        R"({"id":3,"channel":1,"loop":false,"cover":true,"existTime":5,"clip":"Assets/x.ogg","volume":0.5}]}})");
    // The pointer belongs to loaded and is valid only as long as that lives.
    auto* config = dynamic_cast<AudioConfig*>(loaded.get());
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->channels.size(), 2u);
    EXPECT_EQ(config->GetSoundPath(3), "Assets/x.ogg");
    EXPECT_TRUE(config->GetSoundCover(3));
    EXPECT_EQ(Engine::Dump(config->Save()["data"]["_sounds"][0]),
              R"({"id":3,"channel":1,"loop":false,"cover":true,"existTime":5,"clip":"Assets/x.ogg","volume":0.5})");
}

TEST(AudioConfig, AnIdKeepsItsRowWhenTheListChanges) {
    AudioConfig config;
    config._sounds.push_back({1, 0, false, false, 0, "one", 0});
    config._sounds.push_back({2, 0, false, false, 0, "two", 0});
    config._sounds.push_back({3, 0, false, false, 0, "three", 0});
    config.GenMap();
    // Moves "two" to position 0 and "three" to position 1. An index of positions would now answer
    // "three" for id 2.
    config._sounds.erase(config._sounds.begin());
    EXPECT_EQ(config.GetSoundPath(2), "two");
    EXPECT_EQ(config.GetSoundPath(3), "three");
    // Even with the list empty, the index still answers, since GenMap was not called again.
    config._sounds.clear();
    EXPECT_EQ(config.GetSoundPath(1), "one");
    EXPECT_EQ(config.GetSoundPath(3), "three");
}
