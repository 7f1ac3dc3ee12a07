/*
 * Maps a font name to a FreeType face, and a face, pixel size and code point to a rendered glyph,
 * keeping the results of both lookups. A caller first gets an index from FaceOf and passes it to
 * Metrics and GlyphOf, which answer -1 with zeros or null. A face has one current pixel size that
 * both methods share, so each sets it through Size before reading the face.
 */
#include "engine/ui/FontFaces.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <filesystem>

#include "engine/bundle/AssetObjects.h"
#include "engine/core/Console.h"

namespace Engine {
namespace {
constexpr const char* kFolder = CORVANE_FONT_FOLDER;
constexpr const char* kStandIn = "DejaVuSans.ttf";

// A name that names a file inside the folder and nothing outside it.
bool PlainFileName(const std::string& name) {
    // The explicit length 3 keeps the zero byte in the set of refused characters; without it the
    // string would end after the backslash.
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::string FileOf(const std::string& fontName) {
    const std::filesystem::path folder(kFolder);
    if (fontName != "Arial.ttf" && PlainFileName(fontName)) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(folder / fontName, ec)) return (folder / fontName).string();
    }
    return (folder / kStandIn).string();
}
}  // namespace

FontFaces::FontFaces() {
    if (FT_Init_FreeType(&library_) != 0) {
        library_ = nullptr;
        Console::Error("FreeType could not start: texts are not drawn");
    }
}

FontFaces::~FontFaces() {
    // Faces belong to the library, so they must be released before it.
    for (FT_Face face : faces_) FT_Done_Face(face);
    if (library_ != nullptr) FT_Done_FreeType(library_);
}

int FontFaces::FaceOf(const Font& font) {
    // Looks up by name, then by file, so names that lead to the same file share one face. Failures
    // are kept as -1 in both maps, so a bad file is not opened again.
    if (auto it = byFont_.find(font.name()); it != byFont_.end()) return it->second;
    const std::string file = FileOf(font.name());
    int index = -1;
    if (auto it = byFile_.find(file); it != byFile_.end()) {
        index = it->second;
    } else {
        FT_Face face = nullptr;
        if (library_ != nullptr && FT_New_Face(library_, file.c_str(), 0, &face) == 0) {
            index = int(faces_.size());
            faces_.push_back(face);
        } else if (library_ != nullptr) {
            Console::Error("Font file {0} could not be opened: its texts are not drawn", file);
        }
        byFile_.emplace(file, index);
    }
    byFont_.emplace(font.name(), index);
    return index;
}

bool FontFaces::Size(int face, int pixelSize) {
    if (face < 0 || size_t(face) >= faces_.size() || pixelSize < 1) return false;
    FT_Face f = faces_[size_t(face)];
    const FT_UInt pixels = FT_UInt(std::min(pixelSize, kMaxPixelSize));
    if (f->size != nullptr && f->size->metrics.y_ppem == pixels) return true;
    return FT_Set_Pixel_Sizes(f, 0, pixels) == 0;
}

FontFaces::LineMetrics FontFaces::Metrics(int face, int pixelSize) {
    if (!Size(face, pixelSize)) return {};
    const FT_Size_Metrics& m = faces_[size_t(face)]->size->metrics;
    // FreeType gives these in 1/64 pixel: an ascender of 1216 is 19 pixels.
    return {float(m.ascender) / 64, float(m.height) / 64};
}

const FontFaces::Glyph* FontFaces::GlyphOf(int face, int pixelSize, char32_t codePoint) {
    if (face < 0 || pixelSize < 1) return nullptr;
    pixelSize = std::min(pixelSize, kMaxPixelSize);
    // The cap above keeps the size within its 16 bits and lets larger sizes share the entry for
    // 512. Face 1, size 16 and code point 0x41 give 0x0001001000000041.
    const uint64_t key = (uint64_t(uint32_t(face)) << 48) | (uint64_t(pixelSize) << 32) | uint64_t(codePoint);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
    if (!Size(face, pixelSize)) return nullptr;
    FT_Face f = faces_[size_t(face)];
    if (FT_Load_Char(f, FT_ULong(codePoint), FT_LOAD_RENDER) != 0) return nullptr;
    const FT_GlyphSlot slot = f->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    Glyph glyph;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.advance = float(slot->advance.x) / 64;
    // A bitmap in another pixel mode leaves the coverage empty but keeps the advance. Rows are
    // copied one at a time because pitch can exceed the width.
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.pitch >= int(bitmap.width)) {
        glyph.width = int(bitmap.width);
        glyph.rows = int(bitmap.rows);
        glyph.coverage.resize(size_t(glyph.width) * size_t(glyph.rows));
        for (int r = 0; r < glyph.rows; ++r)
            std::copy_n(bitmap.buffer + std::ptrdiff_t(r) * bitmap.pitch, glyph.width,
                        glyph.coverage.begin() + std::ptrdiff_t(r) * glyph.width);
    }
    // Texts come from downloaded tables: many large glyphs empty the cache instead of growing it.
    if (cachedBytes_ + glyph.coverage.size() > kCacheBytes) {
        // Emptying comes before the insert, so the entry returned below survives, while pointers
        // from earlier calls end here.
        glyphs_.clear();
        cachedBytes_ = 0;
    }
    cachedBytes_ += glyph.coverage.size();
    return &glyphs_.emplace(key, std::move(glyph)).first->second;
}

}  // namespace Engine
