// A package manifest (its bundles and assets), the merge of several packages into one, and the
// lookup tables that Prepare builds on the merged manifest.
//
// Stored form ("manifest_" + package + ".buffer"): version; tags (tag, asset indexes); assets
// (bundle index, kind, directory pieces, dot pieces, guid); bundles (raw, code, length,
// dependency indexes, name, hash, compression, cache hash, crc); the table of path pieces.
// Path pieces are shared through that table, so deep folders cost little.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assets/FlatIndex.h"
#include "assets/IBufferObject.h"
#include "assets/ManifestTypes.h"
#include "assets/StringMap.h"

namespace LumoAsset {

class ManifestData : public IBufferObject {
public:
    using AssetPtr = std::shared_ptr<AssetData>;
    using BundlePtr = std::shared_ptr<BundleData>;

    struct RTName {
        std::string name;  // not filled by the package
        UniqueViewList assets;  // the records' own paths
        void AddAsset(std::string_view path) { assets.Add(path); }
    };

    std::string version;
    std::vector<AssetPtr> assets;    // manifest order
    std::vector<BundlePtr> bundles;  // manifest order

    // ---- stored form
    // Throws std::out_of_range on truncated data or an index outside its list, and
    // std::invalid_argument on a duplicate identifier or a dependency cycle (dependencies are
    // followed by name, so a bundle depending on another of its own name depends on itself).
    void ReadData(BufferReader& reader) override;
    // Throws std::invalid_argument when an asset or a dependency names a bundle that is not in
    // `bundles` or on a dependency cycle (nothing is written then), std::length_error past the
    // format's limits.
    // The piece table read with the manifest is kept, so reading then writing gives the same bytes.
    void WriteData(BufferWriter& writer) override;

    // ---- building the merged manifest
    // Adds src's records (shared, not copied) to dest. The first package that brings a bundle name
    // or a path wins, except that an asset whose bundle is in prefer_bundles displaces one whose
    // bundle is not.
    static void Merge(ManifestData& src, ManifestData& dest, std::span<const std::string> prefer_bundles);
    // The tags of the assets in first-met order, each with the paths carrying it.
    static std::vector<TagData> GetTags(std::span<const AssetPtr> assets);
    // Builds the lookup tables; call once the manifest is complete, and change no record's path,
    // identifier or bundle name afterwards (the tables view them). Logs duplicate fuzzy keys.
    void Prepare(bool fuzzySearch, FileNameSearchType fileNameSearchType);

    // ---- queries on a prepared manifest (the manifest's own records; null / none when absent)
    const std::string& GetVersion() const { return version; }
    const AssetPtr& GetAssetData(std::string_view assetPath) const;
    const AssetPtr& GetFuzzyAssetData(std::string_view pathWithoutExtension) const;
    const std::string* GUIDToAssetPath(std::string_view guid) const;
    const BundlePtr& GetBundleData(std::string_view bundleName) const;
    const std::vector<BundlePtr>& GetAllBundleData() const { return bundles; }
    const std::vector<std::string>* GetAssets(std::string_view bundleName) const;  // none when it holds none
    const std::vector<std::string>* GetTagAssetPaths(std::string_view tag) const;
    // Views of the records' paths.
    const std::vector<std::string_view>* GetAssetsByAssetName(std::string_view name) const;
    const std::vector<std::string_view>& allPaths() const { return allPaths_; }
    const std::vector<std::string>& allTags() const { return allTags_; }
    const std::vector<std::string>& allBundle() const { return allBundle_; }

private:
    // The piece table of the stored form, kept between reading and writing.
    struct ForSer {
        std::vector<std::string> segs;
        StringMap<int32_t> segIndex;  // first position of each piece, built on first use
        bool indexed = false;
        int32_t GetSegIndex(std::string_view seg);
    };

    ForSer ser;

    // Indexes over `assets` and `bundles` by position, first record of a key wins. They are kept
    // and extended across merges, so a merge costs what it adds, and Prepare reuses them.
    void IndexAssets();
    void IndexBundles();
    FlatIndex pathIndex_;  // the lookup by path
    size_t pathIndexed_ = 0;
    FlatIndex bundleIndex_;  // the lookup by bundle name
    size_t bundleIndexed_ = 0;

    // The lookup tables of Prepare, to positions in `assets` and in names_.
    FlatIndex _guidAssets;
    FlatIndex _fuzzleAssets;  // path without extension
    FlatIndex _names;         // file-name key
    std::vector<RTName> names_;
    StringMap<TagData> _tags;
    std::vector<std::string_view> allPaths_;
    std::vector<std::string> allTags_, allBundle_;
};

}  // namespace LumoAsset
