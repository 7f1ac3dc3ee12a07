#include "assets/ManifestData.h"

#include <stdexcept>
#include <unordered_set>

#include "assets/AssetsHelper.h"
#include "assets/BufferReader.h"
#include "assets/BufferWriter.h"

namespace LumoAsset {

namespace {

const ManifestData::AssetPtr kNoAsset;
const ManifestData::BundlePtr kNoBundle;

// Stored entries, read in full before they are checked: the piece table comes last in the file.
struct StoredAsset {
    int32_t bundle = 0;
    uint16_t type = 0;
    uint32_t firstSeg = 0;  // into StoredForm::segRefs: the directory pieces, then the dot pieces
    uint16_t pathCount = 0;
    uint16_t dotCount = 0;
    std::string guid;
};

struct StoredBundle {
    bool raw = false;
    int32_t enCode = 0;
    int64_t length = 0;
    std::vector<int32_t> dependence;
    std::string bundleName, hash;
    uint8_t compress = 0;
    std::string bundleHash;
    uint32_t bundleCrc = 0;
};

struct StoredTag {
    std::string tag;
    std::vector<int32_t> assetIndexes;
};

void CheckIndex(int64_t index, size_t size, const char* what) {
    if (index < 0 || uint64_t(index) >= size)
        throw std::out_of_range(std::string("manifest: ") + what + " index " + std::to_string(index) + " out of range");
}

// Appends an int32 array of the stored form to `out` and returns its count.
uint16_t ReadIndexArray(BufferReader& reader, std::vector<int32_t>& out) {
    const uint16_t count = reader.ReadUInt16();
    reader.CheckReaderIndex(int64_t(count) * 4);
    for (uint16_t i = 0; i < count; ++i) out.push_back(reader.ReadInt32());
    return count;
}

// Fails on a bundle that depends on itself, directly or through others.
void CheckNoCycle(const std::vector<StoredBundle>& bundles) {
    enum : uint8_t { Unseen, Open, Closed };
    std::vector<uint8_t> state(bundles.size(), Unseen);
    std::vector<std::pair<size_t, size_t>> stack;  // bundle, next dependency to visit
    for (size_t root = 0; root < bundles.size(); ++root) {
        if (state[root] != Unseen) continue;
        stack.push_back({root, 0});
        state[root] = Open;
        while (!stack.empty()) {
            auto& [b, next] = stack.back();
            if (next == bundles[b].dependence.size()) {
                state[b] = Closed;
                stack.pop_back();
                continue;
            }
            const size_t d = size_t(bundles[b].dependence[next++]);
            if (state[d] == Open)
                throw std::invalid_argument("manifest: bundle " + bundles[d].bundleName + " depends on itself");
            if (state[d] == Unseen) {
                state[d] = Open;
                stack.push_back({d, 0});
            }
        }
    }
}

std::string_view LastPiece(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view WithoutExtension(std::string_view fileName) {
    const size_t dot = fileName.rfind('.');
    return dot == std::string_view::npos ? fileName : fileName.substr(0, dot);
}

}  // namespace

int32_t ManifestData::ForSer::GetSegIndex(std::string_view seg) {
    if (!indexed) {  // first use after reading: index the table as read
        for (size_t i = 0; i < segs.size(); ++i) segIndex.try_emplace(segs[i], int32_t(i));
        indexed = true;
    }
    auto it = segIndex.find(seg);
    if (it != segIndex.end()) return it->second;
    segs.emplace_back(seg);
    segIndex.emplace(segs.back(), int32_t(segs.size() - 1));
    return int32_t(segs.size() - 1);
}

// ---- decoding

void ManifestData::ReadData(BufferReader& reader) {
    version = reader.ReadUTF8();

    // Each count is checked against the bytes left (at the smallest record size) before allocating.
    const uint16_t tagCount = reader.ReadUInt16();
    reader.CheckReaderIndex(int64_t(tagCount) * 4);
    std::vector<StoredTag> tags(tagCount);
    for (StoredTag& t : tags) {
        t.tag = reader.ReadUTF8();
        ReadIndexArray(reader, t.assetIndexes);
    }

    const uint16_t assetCount = reader.ReadUInt16();
    reader.CheckReaderIndex(int64_t(assetCount) * 12);
    std::vector<StoredAsset> stored(assetCount);
    std::vector<int32_t> segRefs;
    for (StoredAsset& a : stored) {
        a.bundle = reader.ReadInt32();
        a.type = reader.ReadUInt16();
        a.firstSeg = uint32_t(segRefs.size());
        a.pathCount = ReadIndexArray(reader, segRefs);
        a.dotCount = ReadIndexArray(reader, segRefs);
        a.guid = reader.ReadUTF8();
    }

    const uint16_t bundleCount = reader.ReadUInt16();
    reader.CheckReaderIndex(int64_t(bundleCount) * 26);
    std::vector<StoredBundle> storedBundles(bundleCount);
    for (StoredBundle& b : storedBundles) {
        b.raw = reader.ReadBool();
        b.enCode = reader.ReadInt32();
        b.length = reader.ReadInt64();
        ReadIndexArray(reader, b.dependence);
        b.bundleName = reader.ReadUTF8();
        b.hash = reader.ReadUTF8();
        b.compress = reader.ReadByte();
        b.bundleHash = reader.ReadUTF8();
        b.bundleCrc = reader.ReadUInt32();
    }

    ForSer readSer;
    readSer.segs = reader.ReadUTF8List();

    // Check every position before building anything.
    for (const StoredBundle& b : storedBundles)
        for (int32_t d : b.dependence) CheckIndex(d, storedBundles.size(), "dependency");
    for (const StoredAsset& a : stored) CheckIndex(a.bundle, storedBundles.size(), "bundle");
    for (int32_t s : segRefs) CheckIndex(s, readSer.segs.size(), "path piece");
    for (const StoredTag& t : tags)
        for (int32_t i : t.assetIndexes) CheckIndex(i, stored.size(), "tagged asset");
    std::unordered_set<std::string_view> guids;
    guids.reserve(stored.size());
    for (const StoredAsset& a : stored)
        if (!guids.insert(a.guid).second) throw std::invalid_argument("manifest: duplicate identifier " + a.guid);
    CheckNoCycle(storedBundles);

    // Rebuild the records.
    ser = std::move(readSer);
    bundles.clear();
    bundles.reserve(storedBundles.size());
    for (StoredBundle& s : storedBundles) {
        auto b = std::make_shared<BundleData>();
        b->bundleName = std::move(s.bundleName);
        b->raw = s.raw;
        b->compress = CompressType(s.compress);
        b->enCode = s.enCode;
        b->hash = std::move(s.hash);
        b->length = s.length;
        b->bundleHash = std::move(s.bundleHash);
        b->bundleCrc = s.bundleCrc;
        bundles.push_back(std::move(b));
    }
    for (size_t i = 0; i < storedBundles.size(); ++i)
        for (int32_t d : storedBundles[i].dependence) bundles[i]->dependence.push_back(bundles[size_t(d)]->bundleName);

    assets.clear();
    assets.reserve(stored.size());
    std::string path;
    for (StoredAsset& s : stored) {
        const BundlePtr& bundle = bundles[size_t(s.bundle)];
        auto a = std::make_shared<AssetData>();
        a->bundleName = bundle->bundleName;
        a->guid = std::move(s.guid);
        a->type = AssetType(s.type);
        path.clear();
        const int32_t* refs = segRefs.data() + s.firstSeg;
        for (uint16_t i = 0; i < s.pathCount; ++i) path.append(ser.segs[size_t(refs[i])]).push_back('/');
        for (uint16_t i = 0; i < s.dotCount; ++i) {
            if (i > 0) path.push_back('.');
            path.append(ser.segs[size_t(refs[s.pathCount + i])]);
        }
        a->path = path;
        bundle->AddAsset(a->path);
        assets.push_back(std::move(a));
    }
    for (const StoredTag& t : tags)
        for (int32_t i : t.assetIndexes) assets[size_t(i)]->AddTag(t.tag);
}

// ---- encoding

void ManifestData::WriteData(BufferWriter& writer) {
    StringViewMap<int32_t> bundleIndex, assetIndex;
    for (size_t i = 0; i < bundles.size(); ++i) bundleIndex.try_emplace(bundles[i]->bundleName, int32_t(i));
    for (size_t i = 0; i < assets.size(); ++i) assetIndex.try_emplace(assets[i]->path, int32_t(i));
    auto positionOf = [&](std::string_view name, std::string_view user) {
        auto it = bundleIndex.find(name);
        if (it == bundleIndex.end())
            throw std::invalid_argument("manifest: " + std::string(user) + " names the missing bundle " + std::string(name));
        return it->second;
    };
    // Every name must resolve before anything is written.
    for (const BundlePtr& b : bundles)
        for (const std::string& d : b->dependence) positionOf(d, b->bundleName);
    for (const AssetPtr& a : assets) positionOf(a->bundleName, a->path);
    const std::vector<TagData> tags = GetTags(assets);
    if (tags.size() > size_t(BufferWriter::MaxCount) || assets.size() > size_t(BufferWriter::MaxCount) ||
        bundles.size() > size_t(BufferWriter::MaxCount))
        throw std::length_error("Write array length cannot be greater than 65535 !");

    writer.WriteUTF8(version);

    writer.WriteUInt16(uint16_t(tags.size()));
    std::vector<int32_t> indexes;
    for (const TagData& t : tags) {
        writer.WriteUTF8(t.tag);
        indexes.clear();
        for (const std::string& p : t.assets) indexes.push_back(assetIndex.find(p)->second);
        writer.WriteInt32List(indexes);
    }

    writer.WriteUInt16(uint16_t(assets.size()));
    std::vector<int32_t> dirs, dots;
    for (const AssetPtr& a : assets) {
        dirs.clear();
        dots.clear();
        std::string_view rest = a->path;
        for (size_t slash; (slash = rest.find('/')) != std::string_view::npos; rest.remove_prefix(slash + 1))
            dirs.push_back(ser.GetSegIndex(rest.substr(0, slash)));
        for (size_t dot; (dot = rest.find('.')) != std::string_view::npos; rest.remove_prefix(dot + 1))
            dots.push_back(ser.GetSegIndex(rest.substr(0, dot)));
        dots.push_back(ser.GetSegIndex(rest));
        writer.WriteInt32(bundleIndex.find(a->bundleName)->second);
        writer.WriteUInt16(uint16_t(a->type));
        writer.WriteInt32Array(dirs);
        writer.WriteInt32Array(dots);
        writer.WriteUTF8(a->guid);
    }

    writer.WriteUInt16(uint16_t(bundles.size()));
    for (const BundlePtr& b : bundles) {
        writer.WriteBool(b->raw);
        writer.WriteInt32(b->enCode);
        writer.WriteInt64(b->length);
        indexes.clear();
        for (const std::string& d : b->dependence) indexes.push_back(bundleIndex.find(d)->second);
        writer.WriteInt32List(indexes);
        writer.WriteUTF8(b->bundleName);
        writer.WriteUTF8(b->hash);
        writer.WriteByte(uint8_t(b->compress));
        writer.WriteUTF8(b->bundleHash);
        writer.WriteUInt32(b->bundleCrc);
    }

    writer.WriteUTF8List(ser.segs);
}

// ---- merge and tags

void ManifestData::Merge(ManifestData& src, ManifestData& dest, std::span<const std::string> prefer_bundles) {
    dest.version = src.version;
    StringViewMap<size_t> destAssets;
    StringViewSet destBundles;
    for (size_t i = 0; i < dest.assets.size(); ++i) destAssets.try_emplace(dest.assets[i]->path, i);
    for (const BundlePtr& b : dest.bundles) destBundles.insert(b->bundleName);
    const StringViewSet prefer(prefer_bundles.begin(), prefer_bundles.end());

    for (const BundlePtr& b : src.bundles)
        if (destBundles.insert(b->bundleName).second) dest.bundles.push_back(b);

    for (const AssetPtr& a : src.assets) {
        auto it = destAssets.find(a->path);
        if (it == destAssets.end()) {
            destAssets.emplace(a->path, dest.assets.size());
            dest.assets.push_back(a);
            continue;
        }
        AssetPtr& present = dest.assets[it->second];
        if (prefer.contains(a->bundleName) && !prefer.contains(present->bundleName)) present = a;
    }
}

std::vector<TagData> ManifestData::GetTags(std::span<const AssetPtr> assets) {
    std::vector<TagData> result;
    StringViewMap<size_t> position;
    std::vector<const AssetData*> lastAdded;  // per tag, so an asset is listed once
    for (const AssetPtr& a : assets) {
        for (const std::string& tag : a->tags) {
            auto [it, added] = position.try_emplace(tag, result.size());
            if (added) {
                result.push_back(TagData{tag, {}});
                lastAdded.push_back(nullptr);
            }
            if (lastAdded[it->second] == a.get()) continue;
            lastAdded[it->second] = a.get();
            result[it->second].assets.push_back(a->path);
        }
    }
    return result;
}

// ---- preparation

void ManifestData::Prepare(bool fuzzySearch, FileNameSearchType fileNameSearchType) {
    _tags.clear();
    allTags_.clear();
    for (TagData& t : GetTags(assets)) {
        allTags_.push_back(t.tag);
        std::string key = t.tag;
        _tags.emplace(std::move(key), std::move(t));
    }
    _bundles.clear();
    allBundle_.clear();
    for (const BundlePtr& b : bundles)
        if (_bundles.try_emplace(b->bundleName, b).second) allBundle_.push_back(b->bundleName);

    _assets.clear();
    _names.clear();
    _fuzzleAssets.clear();
    _guidAssets.clear();
    allPaths_.clear();
    _assets.reserve(assets.size());
    _guidAssets.reserve(assets.size());
    _names.reserve(assets.size());
    if (fuzzySearch) _fuzzleAssets.reserve(assets.size());
    std::string key;
    for (const AssetPtr& a : assets) {
        const std::string_view fileName = LastPiece(a->path);
        std::string_view nameKey;
        if (fileNameSearchType == FileNameSearchType::FileName) nameKey = fileName;
        else if (fileNameSearchType == FileNameSearchType::FileNameWithoutExtension) nameKey = WithoutExtension(fileName);

        _guidAssets.try_emplace(a->guid, a);

        if (fuzzySearch) {
            std::string converted;  // only a path with back slashes needs a converted copy
            if (a->path.find('\\') != std::string::npos) converted = AssetsHelper::ToRegularPath(a->path);
            const std::string_view regular = converted.empty() ? std::string_view(a->path) : converted;
            const size_t slash = regular.rfind('/');
            const std::string_view dir = slash == std::string_view::npos ? std::string_view() : regular.substr(0, slash);
            const std::string_view bare = WithoutExtension(LastPiece(regular));
            key.assign(dir);
            if (slash != std::string_view::npos) key.push_back('/');
            key.append(bare);
            if (!_fuzzleAssets.try_emplace(key, a).second)
                AssetsHelper::LogError("fuzzy search:  same name asset in directory : " + std::string(dir) + "  name " +
                                       std::string(bare) + " ");
        }

        if (auto b = _bundles.find(a->bundleName); b != _bundles.end()) b->second->AddAsset(a->path);
        if (_assets.try_emplace(a->path, a).second) allPaths_.push_back(a->path);
        _names[nameKey].AddAsset(a->path);
    }
}

// ---- queries

const ManifestData::AssetPtr& ManifestData::GetAssetData(std::string_view assetPath) const {
    auto it = _assets.find(assetPath);
    return it == _assets.end() ? kNoAsset : it->second;
}

const ManifestData::AssetPtr& ManifestData::GetFuzzyAssetData(std::string_view path) const {
    auto it = _fuzzleAssets.find(path);
    return it == _fuzzleAssets.end() ? kNoAsset : it->second;
}

const std::string* ManifestData::GUIDToAssetPath(std::string_view guid) const {
    auto it = _guidAssets.find(guid);
    return it == _guidAssets.end() ? nullptr : &it->second->path;
}

const ManifestData::BundlePtr& ManifestData::GetBundleData(std::string_view bundleName) const {
    auto it = _bundles.find(bundleName);
    return it == _bundles.end() ? kNoBundle : it->second;
}

const std::vector<std::string>* ManifestData::GetAssets(std::string_view bundleName) const {
    const BundlePtr& b = GetBundleData(bundleName);
    return b == nullptr || b->assets.empty() ? nullptr : &b->assets.items();
}

const std::vector<std::string>* ManifestData::GetTagAssetPaths(std::string_view tag) const {
    auto it = _tags.find(tag);
    return it == _tags.end() ? nullptr : &it->second.assets;
}

const std::vector<std::string>* ManifestData::GetAssetsByAssetName(std::string_view name) const {
    auto it = _names.find(name);
    return it == _names.end() ? nullptr : &it->second.assets.items();
}

}  // namespace LumoAsset
