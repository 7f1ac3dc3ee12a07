// The records of a package manifest: asset kinds, bundle compression, the file-name search key,
// and one record per asset, per bundle and per tag.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assets/StringMap.h"

namespace LumoAsset {

// Asset kinds; stored as an unsigned 16-bit value. No member has the value 11.
enum class AssetType : int32_t {
    None = 0,
    Ignore = 1,
    Directory = 2,
    Sprite = 3,
    Texture = 4,
    VideoClip = 5,
    Scene = 6,
    Material = 7,
    Mesh = 8,
    Node = 9,  // a template object
    Font = 10,
    AnimationClip = 12,
    AnimationStateMachine = 13,
    DataAsset = 14,
    TextFile = 15,
    Raw = 16,  // a file stored unprocessed; its bytes are the asset
    PhysicsSurface = 17,
    WidgetSkin = 18,
    Mixer = 19,
    AudioClip = 20,
    Shader = 21,
    ShaderWarmupSet = 22,
    ComputeShader = 23,
};

// How a bundle's content is compressed; stored as one byte.
enum class CompressType : uint8_t { LZMA = 0, LZ4 = 1, Uncompressed = 2 };

// The key of the by-name lookup: the file name with or without its extension.
enum class FileNameSearchType : int32_t { FileName = 0, FileNameWithoutExtension = 1 };

struct BundleData {
    std::string bundleName;  // also its file name locally and on the server
    bool raw = false;        // a raw file, not a platform bundle
    CompressType compress = CompressType::LZMA;
    int32_t enCode = 0;      // scrambler code
    std::string hash;        // MD5 of the bundle file
    int64_t length = 0;      // bytes
    std::string bundleHash;  // text of the 128-bit hash the platform's bundle cache keys on
    uint32_t bundleCrc = 0;
    UniqueList assets;                     // paths of the assets it holds; filled by decoding and Prepare
    std::vector<std::string> dependence;  // bundles to load first

    void AddAsset(std::string_view path) { assets.Add(path); }
    void AddAsset(std::string_view path, uint32_t hash) { assets.Add(path, hash); }  // hash: FlatIndex::Hash(path)

    // Local records `old` against remote records `src`: `delete_` the local ones the remote lacks,
    // `add` the remote ones the local lacks, `change` the remote ones whose local record of that
    // name has another hash or length. Each in its list's order; the outputs are cleared first.
    static void Compare(std::span<const std::shared_ptr<BundleData>> old,
                        std::span<const std::shared_ptr<BundleData>> src,
                        std::vector<std::shared_ptr<BundleData>>& change,
                        std::vector<std::shared_ptr<BundleData>>& delete_,
                        std::vector<std::shared_ptr<BundleData>>& add);
};

struct AssetData {
    std::string path;  // forward slashes; the asset's key everywhere
    AssetType type = AssetType::None;
    std::string guid;
    std::vector<std::string> tags;  // empty: no tag; never holds a tag twice
    // The record of the bundle that holds it, shared so that it stays valid for as long as the
    // asset does, whichever manifest replaced the one that read it.
    std::shared_ptr<const BundleData> bundle;

    const std::string& bundleName() const {  // the bundle's name; empty without a bundle
        static const std::string none;
        return bundle ? bundle->bundleName : none;
    }
    void AddTag(std::string_view tag) {
        for (const std::string& t : tags)
            if (t == tag) return;
        tags.emplace_back(tag);
    }
};

struct TagData {
    std::string tag;
    std::vector<std::string> assets;  // paths carrying the tag, in manifest order
};

}  // namespace LumoAsset
