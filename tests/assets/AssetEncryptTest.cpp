/*
 * Pins the three stream scramblers down to exact bytes, then the codes by which a setting picks
 * one. Encode and Decode on a whole array return an array; another Decode rewrites a range of a
 * buffer in place and tells by its result whether it could. The scramblers differ most in that
 * range form, so each test covers it beside the round trip.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "assets/AssetEncrypt.h"
#include "assets/AssetsSetting.h"
#include "tests/assets/AssetDataFixture.h"

using namespace LumoAsset;
using AssetDataTesting::Bytes;

namespace {

using StreamScramblers = AssetDataTesting::PackageTest;

// Counts up from 7 and wraps after 255, so no byte equals the low 8 bits of its own index and an
// XOR by index never yields 0.
std::vector<uint8_t> Sequence(size_t n) {
    std::vector<uint8_t> v(n);
    std::iota(v.begin(), v.end(), uint8_t(7));
    return v;
}

// Overrides nothing, so the codes are resolved by the base class.
struct PlainSetting : AssetsSetting {};

TEST_F(StreamScramblers, DefaultXorsByIndexAndIsItsOwnInverse) {
    DefaultAssetStreamEncrypt xorByIndex;
    const std::vector<uint8_t> plain = Sequence(600);
    // 600 bytes pass the 8-bit key's wrap twice: index 256 is XORed with 0 again.
    std::vector<uint8_t> once = xorByIndex.Encode("b", plain);
    for (size_t i = 0; i < once.size(); ++i) ASSERT_EQ(once[i], uint8_t(plain[i] ^ uint8_t(i))) << i;
    EXPECT_EQ(xorByIndex.Decode("b", once), plain);

    // A range past the end only touches what exists, keyed by index in the array.
    std::vector<uint8_t> buf(305, 0);
    // Zeros XORed with the key show the key itself. Of 300 to 309 only 300 to 304 exist, and 300
    // mod 256 is 44; a key counted from the range's start would give 0 here.
    EXPECT_TRUE(xorByIndex.Decode("b", std::span<uint8_t>(buf), 300, 10));
    for (size_t i = 0; i < 300; ++i) ASSERT_EQ(buf[i], 0) << i;
    EXPECT_EQ(std::vector<uint8_t>(buf.begin() + 300, buf.end()), Bytes({44, 45, 46, 47, 48}));
}

TEST_F(StreamScramblers, OffsetPrefixesTheNameAndShiftsBack) {
    OffsetAssetStreamEncrypt offset;
    const std::vector<uint8_t> plain = Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    const std::vector<uint8_t> encoded = offset.Encode("ab", plain);
    ASSERT_EQ(encoded.size(), plain.size() + 8);
    EXPECT_EQ(std::vector<uint8_t>(encoded.begin(), encoded.begin() + 8), Bytes({'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b'}));

    const std::vector<uint8_t> decoded = offset.Decode("ab", encoded);
    // The size stays at 18: the payload 1 to 10 moves to the front, and the last 8 bytes keep
    // their old values 3 to 10. The plain length has to be known from elsewhere.
    ASSERT_EQ(decoded.size(), encoded.size());
    EXPECT_EQ(std::vector<uint8_t>(decoded.begin(), decoded.begin() + 10), plain);
    EXPECT_EQ(std::vector<uint8_t>(decoded.end() - 8, decoded.end()), std::vector<uint8_t>(encoded.end() - 8, encoded.end()));

    std::vector<uint8_t> untouched = encoded;
    // A range can't be decoded in place here: the call answers false and must leave the buffer as
    // it was.
    EXPECT_FALSE(offset.Decode("ab", std::span<uint8_t>(untouched), 0, 4));
    EXPECT_EQ(untouched, encoded);

    // Non-ASCII names use the low 8 bits of each 16-bit code unit (U+4E2D -> 0x2D).
    EXPECT_EQ(offset.Encode("\xE4\xB8\xAD", {})[0], 0x2D);
    EXPECT_THROW(offset.Encode("", plain), std::invalid_argument);
    // Shorter than its prefix: no bundle in it.
    EXPECT_THROW(offset.Decode("ab", Bytes({1, 2, 3})), std::length_error);
    // Exactly one prefix and no payload: nothing to shift, and no error.
    EXPECT_EQ(offset.Decode("ab", std::vector<uint8_t>(8, 7)), std::vector<uint8_t>(8, 7));
}

TEST_F(StreamScramblers, NoneHandsBackTheSameStorage) {
    NoneAssetStreamEncrypt none;
    std::vector<uint8_t> buf = Sequence(64);
    const uint8_t* storage = buf.data();
    // Equal data pointers prove that the vector was moved through and not copied.
    buf = none.Decode("x", std::move(buf));
    EXPECT_EQ(buf.data(), storage);
    buf = none.Encode("x", std::move(buf));
    EXPECT_EQ(buf.data(), storage);
    EXPECT_TRUE(none.Decode("x", std::span<uint8_t>(buf), 0, 64));
    EXPECT_EQ(buf, Sequence(64));
}

TEST_F(StreamScramblers, SettingsMapCodesToScramblers) {
    PlainSetting setting;
    EXPECT_NE(dynamic_cast<NoneAssetStreamEncrypt*>(setting.GetEncrypt(0)), nullptr);
    EXPECT_NE(dynamic_cast<DefaultAssetStreamEncrypt*>(setting.GetEncrypt(1)), nullptr);
    // Codes without a scrambler give null, so a caller has to check.
    EXPECT_EQ(setting.GetEncrypt(2), nullptr);
    EXPECT_NE(dynamic_cast<OffsetAssetStreamEncrypt*>(setting.GetEncrypt(3)), nullptr);
    EXPECT_EQ(setting.GetEncrypt(-1), nullptr);
}

}  // namespace
