/*
 * Checks the metadata loader's result codes by encoding a valid blob, damaging copies of it one
 * way at a time and loading them. The set of loaded assemblies is shared by the process and keyed
 * by the name inside the blob, so the fixture resets it around each test. Rejected input must
 * leave that set unchanged.
 */
#include "engine/hotupdate/Metadata.h"

#include <gtest/gtest.h>

#include <string>

using namespace Engine;

namespace {

// Copies the characters only, with no terminating NUL.
std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

class MetadataTest : public ::testing::Test {
protected:
    void SetUp() override { ResetLoadedMetadata(); }
    void TearDown() override { ResetLoadedMetadata(); }
};

}  // namespace

TEST_F(MetadataTest, ResultCodesForWhatItIsGiven) {
    const std::vector<std::uint8_t> payload = Bytes("type table");
    const std::vector<std::uint8_t> good = EncodeMetadata("Corvane.dll", payload);

    // Returns a copy of the valid blob with one byte replaced, leaving good intact. The cases
    // below show the layout it relies on: the magic starts at offset 0, the version is at 4, the
    // name length at 6 and the name at 8.
    auto with = [&](size_t at, std::uint8_t value) {
        std::vector<std::uint8_t> b = good;
        b[at] = value;
        return b;
    };
    std::vector<std::uint8_t> trailing = good;
    trailing.push_back(0);

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        MetadataResult expected;
    };
    // Order matters: the damaged blobs come first and must not register the name, so that good
    // then loads with OK and its repeat reports METADATA_ALREADY_LOADED. A payload may be empty,
    // but a name may not.
    const Case cases[] = {
        {"empty", {}, MetadataResult::METADATA_FORMAT_ERROR},
        {"wrong magic", with(0, 'X'), MetadataResult::METADATA_FORMAT_ERROR},
        {"header cut", {good.begin(), good.begin() + 7}, MetadataResult::METADATA_FORMAT_ERROR},
        {"payload cut", {good.begin(), good.end() - 1}, MetadataResult::METADATA_FORMAT_ERROR},
        {"trailing byte", trailing, MetadataResult::METADATA_FORMAT_ERROR},
        {"name longer than data", with(6, 0xFF), MetadataResult::METADATA_FORMAT_ERROR},
        {"empty name", with(6, 0), MetadataResult::METADATA_FORMAT_ERROR},
        {"NUL in name", with(8, 0), MetadataResult::METADATA_FORMAT_ERROR},
        {"version 0", with(4, 0), MetadataResult::METADATA_FORMAT_ERROR},
        {"newer version", with(4, kMetadataFormatVersion + 1), MetadataResult::UNSUPPORTED_METADATA_VERSION},
        {"good", good, MetadataResult::OK},
        {"same assembly again", good, MetadataResult::METADATA_ALREADY_LOADED},
        {"empty payload", EncodeMetadata("AOT.dll", {}), MetadataResult::OK},
    };
    // Comparing names instead of enum values makes a failure print readable codes.
    for (const Case& c : cases)
        EXPECT_EQ(MetadataResultName(LoadMetadataForAOTAssembly(c.bytes, MetadataMode::SuperSet)),
                  MetadataResultName(c.expected))
            << c.what;
    EXPECT_TRUE(IsMetadataLoaded("Corvane.dll"));
    EXPECT_TRUE(IsMetadataLoaded("AOT.dll"));
    // The match is on the full stored name, so leaving off the extension finds nothing.
    EXPECT_FALSE(IsMetadataLoaded("Corvane"));
}

TEST_F(MetadataTest, RejectedMetadataLeavesNothingLoaded) {
    std::vector<std::uint8_t> cut = EncodeMetadata("LumoTimer.dll", Bytes("abc"));
    cut.pop_back();
    EXPECT_EQ(LoadMetadataForAOTAssembly(cut, MetadataMode::SuperSet), MetadataResult::METADATA_FORMAT_ERROR);
    // The bytes are valid this time, so the mode value 7 alone causes the refusal.
    EXPECT_EQ(LoadMetadataForAOTAssembly(EncodeMetadata("LumoTimer.dll", Bytes("abc")), static_cast<MetadataMode>(7)),
              MetadataResult::INVALID_METADATA_MODE);
    EXPECT_FALSE(IsMetadataLoaded("LumoTimer.dll"));
}

TEST_F(MetadataTest, EveryCodeHasItsOwnName) {
    EXPECT_EQ(MetadataResultName(MetadataResult::OK), "OK");
    EXPECT_EQ(MetadataResultName(MetadataResult::METADATA_FORMAT_ERROR), "METADATA_FORMAT_ERROR");
    EXPECT_EQ(MetadataResultName(MetadataResult::UNSUPPORTED_METADATA_VERSION), "UNSUPPORTED_METADATA_VERSION");
    EXPECT_EQ(MetadataResultName(MetadataResult::INVALID_METADATA_MODE), "INVALID_METADATA_MODE");
    EXPECT_EQ(MetadataResultName(MetadataResult::METADATA_ALREADY_LOADED), "METADATA_ALREADY_LOADED");
    // A value outside the enum gets a fallback name.
    EXPECT_EQ(MetadataResultName(static_cast<MetadataResult>(99)), "UNKNOWN");
}

TEST_F(MetadataTest, EncodeRefusesNamesItCannotStore) {
    EXPECT_THROW(EncodeMetadata("", {}), std::invalid_argument);
    // The explicit length of 3 keeps the embedded NUL; built from the literal alone, the string
    // would stop at "a" and be accepted.
    EXPECT_THROW(EncodeMetadata(std::string("a\0b", 3), {}), std::invalid_argument);
    // The name length occupies the two bytes before offset 8, so it can be at most 65535, and
    // 70000 does not fit.
    EXPECT_THROW(EncodeMetadata(std::string(70000, 'a'), {}), std::invalid_argument);
}
