/*
 * Checks that text survives compression to GZip in Base64 and back, and that input of another form
 * throws.
 */
#include "core/DataCompress.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <stdexcept>
#include <string>

namespace Corvane {
namespace {

TEST(DataCompress, EmptyStaysEmpty) {
    EXPECT_EQ(DataCompress::GZipCompressString(""), "");
    EXPECT_EQ(DataCompress::GZipDecompressString(""), "");
}

TEST(DataCompress, RoundTripsUtf8AsGZipInBase64) {
    for (std::string text : {std::string("a"), std::string("{\n  \"_pairs2\": {}\n}"), std::string("Init 开始"),
                             std::string(5000, 'x') + "tail"}) {
        std::string zipped = DataCompress::GZipCompressString(text);
        EXPECT_EQ(zipped.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos);
        // Base64 writes each 3 bytes as 4 characters and pads the last group.
        EXPECT_EQ(zipped.size() % 4, 0u);
        // GZip magic 1f 8b, Base64 "H4sI".
        EXPECT_EQ(zipped.substr(0, 4), "H4sI");
        EXPECT_EQ(DataCompress::GZipDecompressString(zipped), text);
    }
}

TEST(DataCompress, RejectsTextThatIsNotZipped) {
    std::string good = DataCompress::GZipCompressString("hello world");
    // Each text fails differently: characters outside Base64, a length that is no multiple of 4,
    // valid Base64 of plain "hello", a GZip stream whose trailer is cut short, and padding in the
    // middle.
    for (std::string bad : {std::string("{\"_pairs2\":{}}"), std::string("abc"), std::string("aGVsbG8="),
                            good.substr(0, good.size() - 8), std::string("H4sI=AAA")}) {
        EXPECT_THROW(DataCompress::GZipDecompressString(bad), std::runtime_error) << bad;
    }
}

}  // namespace
}  // namespace Corvane
