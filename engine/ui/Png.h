// PNG files of 8-bit RGBA pixels through zlib: written non-interlaced with no row filter,
// read back (any row filter) when they are 8-bit RGBA and non-interlaced.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/io/IoResult.h"
#include "engine/ui/PixelImage.h"

namespace Engine {

// std::invalid_argument when the pixels are not width * height * 4 bytes (or a side is negative).
std::vector<uint8_t> EncodePng(const PixelImage& image);
// Written atomically (a temporary name, then renamed); throws as EncodePng, writing nothing.
IoResult WritePng(const std::string& path, const PixelImage& image);

// A failure names what is wrong: a bad signature or chunk CRC, a missing or odd header, an
// image over 8192 pixels a side, a kind other than 8-bit RGBA, damaged pixel data.
IoResult DecodePng(std::span<const uint8_t> bytes, PixelImage& out);
IoResult ReadPng(const std::string& path, PixelImage& out);

}  // namespace Engine
