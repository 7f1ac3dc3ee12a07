/*
 * Pins down the binary format that BufferWriter produces and BufferReader consumes. Integers go
 * low byte first, strings and collections carry a two-byte count ahead of their content, and raw
 * bytes carry none. A table compares written bytes with literal expectations, then a mixed buffer
 * is read back in the order it was written, since the data does not say what kind comes next. The
 * remaining tests take the edges: count limits, reads past the end, invalid UTF-8, and how the
 * writer grows and reuses its storage.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "assets/AssetsHelper.h"
#include "assets/BufferReader.h"
#include "assets/BufferWriter.h"
#include "engine/core/Console.h"
#include "tests/assets/AssetDataFixture.h"

using namespace LumoAsset;
using AssetDataTesting::Bytes;
using AssetDataTesting::Written;

namespace {

using BufferFormat = AssetDataTesting::PackageTest;

// Each write runs on a fresh writer, so bytes is the entire output of the case and not a part of
// it.
struct GoldenCase {
    const char* name;
    std::function<void(BufferWriter&)> write;
    std::vector<uint8_t> bytes;
};

// Literal bytes are needed because a round trip would still pass if writer and reader changed
// their byte order together. 258 is 0x0102 and is stored as 2, 1, while a char goes the other way
// round: u'A' is 0x0041 and is stored as 0x00, 0x41.
TEST_F(BufferFormat, PrimitivesHaveTheirByteLayout) {
    const GoldenCase cases[] = {
        {"int32 1", [](BufferWriter& w) { w.WriteInt32(1); }, Bytes({1, 0, 0, 0})},
        {"int32 -2", [](BufferWriter& w) { w.WriteInt32(-2); }, Bytes({0xFE, 0xFF, 0xFF, 0xFF})},
        {"char 0x41 high byte first", [](BufferWriter& w) { w.WriteChar(u'A'); }, Bytes({0x00, 0x41})},
        {"true", [](BufferWriter& w) { w.WriteBool(true); }, Bytes({1})},
        {"int16 258", [](BufferWriter& w) { w.WriteInt16(258); }, Bytes({2, 1})},
        {"uint64", [](BufferWriter& w) { w.WriteUInt64(0x0102030405060708ull); }, Bytes({8, 7, 6, 5, 4, 3, 2, 1})},
        {"empty string", [](BufferWriter& w) { w.WriteUTF8(""); }, Bytes({0, 0})},
        {"two 3-byte characters count bytes, not characters",
         [](BufferWriter& w) { w.WriteUTF8("\xE4\xB8\xAD\xE6\x96\x87"); },
         Bytes({6, 0, 0xE4, 0xB8, 0xAD, 0xE6, 0x96, 0x87})},
        {"empty list", [](BufferWriter& w) { w.WriteUTF8List({}); }, Bytes({0, 0})},
        {"int32 array", [](BufferWriter& w) { w.WriteInt32Array(std::vector<int32_t>{1, -1}); },
         Bytes({2, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"char list", [](BufferWriter& w) { w.WriteCharList(std::vector<char16_t>{u'a'}); }, Bytes({1, 0, 0, 0x61})},
        {"raw bytes carry no count", [](BufferWriter& w) { w.WriteBytes(Bytes({9, 8})); }, Bytes({9, 8})},
    };
    for (const GoldenCase& c : cases) {
        // Starting at one byte makes each longer case outgrow its storage, so the layout is
        // checked across growth as well.
        BufferWriter w(1);
        c.write(w);
        EXPECT_EQ(Written(w), c.bytes) << c.name;
    }
}

TEST_F(BufferFormat, EveryKindReadsBackAsWritten) {
    BufferWriter w(4);
    w.WriteByte(200);
    w.WriteBool(false);
    w.WriteChar(u'\u4E2D');
    w.WriteInt16(-3);
    w.WriteUInt16(65535);
    w.WriteInt32(INT32_MIN);
    w.WriteUInt32(UINT32_MAX);
    w.WriteInt64(INT64_MIN);
    w.WriteUInt64(UINT64_MAX);
    w.WriteUTF8("h\xC3\xA9llo");
    w.WriteInt32List(std::vector<int32_t>{7, 8, 9});
    // 1LL << 40 does not fit in 32 bits, so an element cut to an int32 would show up on reading.
    w.WriteInt64Array(std::vector<int64_t>{-1, 1LL << 40});
    w.WriteUTF8Array(std::vector<std::string>{"a", "", "bc"});
    w.WriteByteList(Bytes({1, 2, 3}));
    w.WriteBytes(Bytes({5, 6}));

    // From here the reads must mirror the writes one for one; a read of the wrong width would
    // shift every value after it.
    BufferReader r(w.data());
    EXPECT_EQ(r.ReadByte(), 200);
    EXPECT_FALSE(r.ReadBool());
    EXPECT_EQ(r.ReadChar(), u'\u4E2D');
    EXPECT_EQ(r.ReadInt16(), -3);
    EXPECT_EQ(r.ReadUInt16(), 65535);
    EXPECT_EQ(r.ReadInt32(), INT32_MIN);
    EXPECT_EQ(r.ReadUInt32(), UINT32_MAX);
    EXPECT_EQ(r.ReadInt64(), INT64_MIN);
    EXPECT_EQ(r.ReadUInt64(), UINT64_MAX);
    EXPECT_EQ(r.ReadUTF8(), "h\xC3\xA9llo");
    EXPECT_EQ(r.ReadInt32Array(), (std::vector<int32_t>{7, 8, 9}));  // a list reads back as an array
    EXPECT_EQ(r.ReadInt64Array(), (std::vector<int64_t>{-1, 1LL << 40}));
    EXPECT_EQ(r.ReadUTF8List(), (std::vector<std::string>{"a", "", "bc"}));
    EXPECT_EQ(r.ReadByteList(), Bytes({1, 2, 3}));
    // The caller has to know the length here, because WriteBytes stored no count.
    EXPECT_EQ(r.ReadBytes(2), Bytes({5, 6}));
    // Ending exactly at the written length shows that the reads together consumed neither too
    // little nor too much.
    EXPECT_EQ(r.Position(), w.length());
}

// The reader compares with one and does not test for non-zero, so a flag stored as 2 or 255 comes
// back false.
TEST_F(BufferFormat, BoolIsTrueOnlyForOne) {
    const std::vector<uint8_t> data = Bytes({1, 2, 0, 255});
    BufferReader r(data);
    EXPECT_TRUE(r.ReadBool());
    EXPECT_FALSE(r.ReadBool());
    EXPECT_FALSE(r.ReadBool());
    EXPECT_FALSE(r.ReadBool());
}

TEST_F(BufferFormat, StringLimitIs65535Bytes) {
    BufferWriter w(8);
    w.WriteUTF8(std::string(65535, 'x'));
    // 65535 is 0xFFFF, the largest count two bytes can hold, hence 0xFF in both.
    EXPECT_EQ(w.buffer()[0], 0xFF);
    EXPECT_EQ(w.buffer()[1], 0xFF);
    EXPECT_EQ(w.length(), 2 + 65535);

    // Taken before the refused write to show that the limit is checked before anything is
    // appended, the count included.
    const int32_t before = w.length();
    try {
        w.WriteUTF8(std::string(65536, 'x'));
        FAIL() << "a 65536-byte string was written";
    } catch (const std::length_error& e) {
        EXPECT_STREQ(e.what(), "Write string length cannot be greater than 65535 !");
    }
    EXPECT_EQ(w.length(), before);
}

TEST_F(BufferFormat, CollectionLimitIs65535Elements) {
    BufferWriter w(8);
    w.WriteInt32(1);
    // A count of 65536 would wrap to 0 in two bytes, and a reader would then take the elements for
    // the next field.
    const std::vector<std::string> tooMany(65536);
    try {
        w.WriteUTF8List(tooMany);
        FAIL() << "a 65536-element list was written";
    } catch (const std::length_error& e) {
        EXPECT_STREQ(e.what(), "Write array length cannot be greater than 65535 !");
    }
    EXPECT_THROW(w.WriteByteList(std::vector<uint8_t>(65536)), std::length_error);
    // Only the leading int32 is left: neither refused collection wrote a partial count.
    EXPECT_EQ(w.length(), 4);
}

TEST_F(BufferFormat, ReadPastTheEndLogsAndThrows) {
    Engine::ConsoleCapture console;
    const std::vector<uint8_t> three = Bytes({1, 2, 3});

    BufferReader r(three);
    // An int32 needs four bytes and only three are there.
    EXPECT_THROW(r.ReadInt32(), std::out_of_range);
    EXPECT_EQ(console.Texts(Engine::ConsoleChannel::Error),
              std::vector<std::string>{"Assets : IndexOutOfRangeException"});

    console.Clear();
    // The flag is shared static state, so it must be switched back on below. EXPECT checks do not
    // leave the test on failure, so that line is still reached.
    AssetsHelper::err_Enable = false;
    BufferReader quiet(three);
    EXPECT_THROW(quiet.ReadInt32(), std::out_of_range);
    EXPECT_TRUE(console.Lines().empty());
    AssetsHelper::err_Enable = true;

    BufferReader none(std::span<const uint8_t>{});
    EXPECT_FALSE(none.IsValid());
    EXPECT_THROW(none.ReadByte(), std::out_of_range);
}

TEST_F(BufferFormat, ZeroCountStringAtTheVeryEnd) {
    // After the 7 comes a count of 0 that ends the data; an empty string there is valid, and only
    // the next read is out of range.
    const std::vector<uint8_t> data = Bytes({7, 0, 0});
    BufferReader r(data);
    EXPECT_EQ(r.ReadByte(), 7);
    EXPECT_EQ(r.ReadUTF8(), "");
    EXPECT_THROW(r.ReadByte(), std::out_of_range);
}

// Invalid UTF-8 reads as U+FFFD, one per maximal invalid sequence, so none reaches JSON, paths or
// the console; valid text, 4-byte forms included, reads as it is.
TEST_F(BufferFormat, InvalidUTF8ReadsAsReplacementCharacters) {
    const std::string R = "\xEF\xBF\xBD";
    // 0xE0 must be followed by 0xA0 to 0xBF, so in E0 80 AF each byte is invalid by itself and
    // gives three replacements. E4 B8 is a correct start cut short, so the pair gives one.
    const struct {
        const char* what;
        std::string stored, read;
    } cases[] = {
        {"valid", "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"},
        {"lone continuation", "a\x80" "b", "a" + R + "b"},
        {"two continuations", "\x80\xBF", R + R},
        {"overlong lead", "\xC0\xAF", R + R},
        {"overlong three", "\xE0\x80\xAF", R + R + R},
        {"surrogate", "\xED\xA0\x80", R + R + R},
        {"past U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
        {"bad lead", "\xF5\xFF", R + R},
        {"cut three at the end", "x\xE4\xB8", "x" + R},
        {"cut four before ASCII", "\xF0\x9F\x98z", R + "z"},
        {"cut two before a lead", "\xC3\xC3\xA9", R + "\xC3\xA9"},
        {"NUL stays", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        BufferWriter w(1);
        w.WriteUTF8(c.stored);
        const std::vector<uint8_t> bytes = Written(w);
        BufferReader r(bytes);
        EXPECT_EQ(r.ReadUTF8(), c.read) << c.what;
    }
}

TEST_F(BufferFormat, CountsBeyondTheRemainingBytesFailBeforeReading) {
    Engine::ConsoleCapture console;
    struct Case {
        const char* name;
        std::function<void(BufferReader&)> read;
    };
    const Case cases[] = {
        {"string", [](BufferReader& r) { r.ReadUTF8(); }},
        {"int32 array", [](BufferReader& r) { r.ReadInt32Array(); }},
        {"int64 array", [](BufferReader& r) { r.ReadInt64Array(); }},
        {"string list", [](BufferReader& r) { r.ReadUTF8List(); }},
        {"char list", [](BufferReader& r) { r.ReadCharList(); }},
        {"byte list", [](BufferReader& r) { r.ReadByteList(); }},
        {"negative raw count", [](BufferReader& r) { r.ReadBytes(-1); }},
    };
    // The first two bytes give a count of 65535 with only eight bytes behind it. The raw case
    // ignores this data and passes its own negative count.
    const std::vector<uint8_t> data = Bytes({0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8});
    for (const Case& c : cases) {
        BufferReader r(data);
        EXPECT_THROW(c.read(r), std::out_of_range) << c.name;
    }
}

TEST_F(BufferFormat, WriterGrowsByDoubling) {
    BufferWriter a(4);
    // Ten bytes do not fit in 4, so the capacity doubles twice, to 8 and then 16.
    a.WriteBytes(std::vector<uint8_t>(10, 1));
    EXPECT_EQ(a.Capacity(), 16);
    EXPECT_EQ(a.length(), 10);

    BufferWriter b(4);
    // Two bytes plus three make five, which takes one doubling to 8 and must keep the int16
    // already written.
    b.WriteInt16(1);
    b.WriteBytes(Bytes({1, 2, 3}));
    EXPECT_EQ(b.Capacity(), 8);
    EXPECT_EQ(Written(b), Bytes({1, 0, 1, 2, 3}));

    // Doubling zero stays zero, so a writer of that size could never grow.
    EXPECT_THROW(BufferWriter(0), std::invalid_argument);
}

TEST_F(BufferFormat, ClearKeepsStorageAndOverwrites) {
    BufferWriter w(4);
    // Stored as 1, 2, 3, 4. After Clear() the int16 replaces the first two, and 3, 4 stay visible
    // because buffer() spans the whole storage; length() tells how much of it is valid.
    w.WriteInt32(0x04030201);
    w.Clear();
    w.WriteInt16(0x0A0B);
    EXPECT_EQ(w.length(), 2);
    EXPECT_EQ(w.Capacity(), 4);
    EXPECT_EQ(std::vector<uint8_t>(w.buffer().begin(), w.buffer().end()), Bytes({0x0B, 0x0A, 3, 4}));
}

}  // namespace
