// FontFaces: the font files that texts draw with, opened through FreeType, and their glyphs
// rendered as 8-bit coverage, cached by face, pixel size and code point (kept across renders).
//
// Which file a font draws with: the built-in "Arial.ttf" draws with DejaVuSans.ttf, the Debian
// font that stands in for it; any other font with the file of its name in that font folder when
// the name is a plain file name there, else with the stand-in as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace Engine {

class Font;

class FontFaces {
public:
    struct Glyph {
        int left = 0, top = 0;  // bitmap offset from the pen on the baseline, y up
        int width = 0, rows = 0;
        float advance = 0;              // pixels
        std::vector<uint8_t> coverage;  // rows top first
    };
    struct LineMetrics {
        float ascender = 0;   // baseline below the top of a line, pixels
        float lineHeight = 0;
    };
    static constexpr int kMaxPixelSize = 512;            // larger sizes draw at this size
    static constexpr size_t kCacheBytes = 32u << 20;     // coverage kept before the cache is emptied

    FontFaces();
    ~FontFaces();
    FontFaces(const FontFaces&) = delete;
    FontFaces& operator=(const FontFaces&) = delete;

    // The face font draws with; -1 when its file cannot be opened (one console error per file).
    int FaceOf(const Font& font);
    LineMetrics Metrics(int face, int pixelSize);
    // The glyph, or the face's missing-glyph box for a code point it lacks; none on a FreeType
    // error. Valid until the next call.
    const Glyph* GlyphOf(int face, int pixelSize, char32_t codePoint);

private:
    bool Size(int face, int pixelSize);

    FT_LibraryRec_* library_ = nullptr;
    std::vector<FT_FaceRec_*> faces_;
    std::unordered_map<std::string, int> byFile_;  // file path -> face, -1 when it failed
    std::unordered_map<std::string, int> byFont_;  // font name -> face
    size_t cachedBytes_ = 0;
    std::unordered_map<uint64_t, Glyph> glyphs_;  // by face, size and code point
};

}  // namespace Engine
