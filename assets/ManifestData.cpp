/*
 * Decodes, encodes, merges and indexes the manifest that maps asset paths to bundles. ReadData
 * unpacks numeric positions and shared path pieces into records linked by pointers and names, and
 * WriteData reverses this through the piece table in ser. Merge joins one package into a growing
 * manifest, using path and bundle indexes that IndexAssets and IndexBundles keep in step with the
 * lists. Prepare then builds the lookups by identifier, file name, tag and fuzzy path. The queries
 * rely on these indexes, so a manifest has to be merged into or prepared before paths can be
 * found.
 */
#include "assets/ManifestData.h"

#include <algorithm>
#include <stdexcept>

#include "assets/AssetsHelper.h"
#include "assets/BufferReader.h"
#include "assets/BufferWriter.h"
#include "engine/core/HugePages.h"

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

// Takes int64_t so that a negative int32 stays negative and is refused before the unsigned
// comparison.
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

// Fails on a bundle that depends on itself, directly or through others. Dependencies are
// followed as loading follows them, by name: `names[i]` is bundle i's name and `dependence[i]`
// the positions of the bundles it names; two bundles of one name are one bundle.
void CheckNoCycle(std::span<const std::string_view> names, std::span<const std::vector<int32_t>> dependence) {
    StringViewMap<size_t> first;
    std::vector<size_t> self(names.size());
    // Maps each position to the first bundle of that name: names a, b, a give 0, 1, 0, so what
    // either a depends on counts as a dependency of position 0.
    for (size_t i = 0; i < names.size(); ++i) self[i] = first.try_emplace(names[i], i).first->second;
    std::vector<std::vector<size_t>> edges(names.size());  // by the first bundle of each name
    for (size_t i = 0; i < names.size(); ++i)
        for (int32_t d : dependence[i]) edges[self[i]].push_back(self[size_t(d)]);

    // Open marks bundles on the current chain and Closed those fully explored. When a needs b and
    // b needs a, the last step meets an Open bundle and fails; when b and c both need d, the
    // second visit finds d Closed and passes over it.
    enum : uint8_t { Unseen, Open, Closed };
    std::vector<uint8_t> state(names.size(), Unseen);
    // An explicit stack, so a long dependency chain does not use up the call stack.
    std::vector<std::pair<size_t, size_t>> stack;  // bundle, next dependency to visit
    for (size_t root = 0; root < names.size(); ++root) {
        if (state[root] != Unseen || self[root] != root) continue;
        stack.push_back({root, 0});
        state[root] = Open;
        while (!stack.empty()) {
            auto& [b, next] = stack.back();
            if (next == edges[b].size()) {
                state[b] = Closed;
                stack.pop_back();
                continue;
            }
            // Advances next through the reference before the push below, which may move the
            // stack's storage and leave b and next dangling.
            const size_t d = edges[b][next++];
            if (state[d] == Open)
                throw std::invalid_argument("manifest: bundle " + std::string(names[d]) + " depends on itself");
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

// Cuts at the last dot only: "a.tar.gz" gives "a.tar", and a name without a dot is returned whole.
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
    // New pieces go to the end, so positions already written stay valid; pieces that no path uses
    // any longer stay in the table too.
    segs.emplace_back(seg);
    segIndex.emplace(segs.back(), int32_t(segs.size() - 1));
    return int32_t(segs.size() - 1);
}

// ---- decoding

void ManifestData::ReadData(BufferReader& reader) {
    // Apart from the version, everything is decoded into locals first; the lists of bundles and
    // assets are replaced only after the checks have passed, so a throw from reading or checking
    // leaves them as they were.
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
    // At least 12 bytes each: a 4-byte bundle position, a 2-byte type, two 2-byte counts and a
    // 2-byte string length.
    reader.CheckReaderIndex(int64_t(assetCount) * 12);
    std::vector<StoredAsset> stored(assetCount);
    std::vector<int32_t> segRefs;
    for (StoredAsset& a : stored) {
        a.bundle = reader.ReadInt32();
        a.type = reader.ReadUInt16();
        // Both arrays of every asset share segRefs: if it holds 5 entries and this asset adds 2
        // directories and 2 dot pieces, firstSeg is 5 and the next asset's is 9.
        a.firstSeg = uint32_t(segRefs.size());
        a.pathCount = ReadIndexArray(reader, segRefs);
        a.dotCount = ReadIndexArray(reader, segRefs);
        a.guid = reader.ReadUTF8();
    }

    const uint16_t bundleCount = reader.ReadUInt16();
    // The fixed fields before the dependencies take 1 + 4 + 8 bytes; a 2-byte dependency count,
    // three 2-byte string lengths, 1 byte for compress and 4 for bundleCrc bring the smallest
    // record to 26.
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
    FlatIndex guids;
    guids.Reserve(stored.size());
    // Insert returns the position already held by an equal key, so any result other than i means
    // that an earlier asset has this guid.
    for (uint32_t i = 0; i < uint32_t(stored.size()); ++i)
        if (guids.Insert(stored[i].guid, i) != i)
            throw std::invalid_argument("manifest: duplicate identifier " + stored[i].guid);
    {
        std::vector<std::string_view> names;
        std::vector<std::vector<int32_t>> dependence;
        for (const StoredBundle& b : storedBundles) {
            names.push_back(b.bundleName);
            dependence.push_back(b.dependence);
        }
        CheckNoCycle(names, dependence);
    }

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
    // A second pass, because a dependency may stand later in the list than the bundle that names
    // it.
    for (size_t i = 0; i < storedBundles.size(); ++i)
        for (int32_t d : storedBundles[i].dependence) bundles[i]->dependence.push_back(bundles[size_t(d)]->bundleName);

    assets.clear();
    assets.reserve(stored.size());
    std::string path;
    for (StoredAsset& s : stored) {
        const BundlePtr& bundle = bundles[size_t(s.bundle)];
        auto a = std::make_shared<AssetData>();
        a->bundle = bundle;
        a->guid = std::move(s.guid);
        a->type = AssetType(s.type);
        path.clear();
        // Directory pieces Art and UI followed by dot pieces icon and png give "Art/UI/icon.png":
        // a slash follows each directory and a dot stands only between the dot pieces.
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
    // For repeated names the first position wins, so references to a name lead to the first bundle
    // that bears it.
    StringViewMap<int32_t> bundleIndex, assetIndex;
    for (size_t i = 0; i < bundles.size(); ++i) bundleIndex.try_emplace(bundles[i]->bundleName, int32_t(i));
    for (size_t i = 0; i < assets.size(); ++i) assetIndex.try_emplace(assets[i]->path, int32_t(i));
    auto positionOf = [&](std::string_view name, std::string_view user) {
        auto it = bundleIndex.find(name);
        if (it == bundleIndex.end())
            throw std::invalid_argument("manifest: " + std::string(user) + " names the missing bundle " + std::string(name));
        return it->second;
    };
    // Every name must resolve, and no bundle come back to itself, before anything is written.
    std::vector<std::string_view> names;
    std::vector<std::vector<int32_t>> dependence(bundles.size());
    for (size_t i = 0; i < bundles.size(); ++i) {
        names.push_back(bundles[i]->bundleName);
        for (const std::string& d : bundles[i]->dependence) dependence[i].push_back(positionOf(d, bundles[i]->bundleName));
    }
    // The result is dropped: the call is made for its exception, so the find in the asset loop
    // below can be dereferenced unchecked.
    for (const AssetPtr& a : assets) positionOf(a->bundleName(), a->path);
    CheckNoCycle(names, dependence);
    const std::vector<TagData> tags = GetTags(assets);
    // Counts are stored in 16 bits; 65536 would be written as 0 without this check.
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
        // Splits "Art/UI/icon.v2.png" into directories Art and UI and dot pieces icon, v2 and png.
        // A path with no dot still gives one dot piece, the rest added after the loops, so
        // decoding restores the same text.
        for (size_t slash; (slash = rest.find('/')) != std::string_view::npos; rest.remove_prefix(slash + 1))
            dirs.push_back(ser.GetSegIndex(rest.substr(0, slash)));
        for (size_t dot; (dot = rest.find('.')) != std::string_view::npos; rest.remove_prefix(dot + 1))
            dots.push_back(ser.GetSegIndex(rest.substr(0, dot)));
        dots.push_back(ser.GetSegIndex(rest));
        writer.WriteInt32(bundleIndex.find(a->bundleName())->second);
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

    // Last, because GetSegIndex may add pieces while the assets are being written.
    writer.WriteUTF8List(ser.segs);
}

// ---- merge and tags

void ManifestData::IndexAssets() {
    if (pathIndexed_ > assets.size()) {  // the list was replaced: start over
        pathIndex_.Clear();
        pathIndexed_ = 0;
    }
    pathIndex_.Reserve(assets.size());
    // Continues after the entries already indexed: with 100 of 130 indexed it enters positions 100
    // to 129. An equal path keeps its first position.
    for (; pathIndexed_ < assets.size(); ++pathIndexed_) pathIndex_.Insert(assets[pathIndexed_]->path, uint32_t(pathIndexed_));
}

void ManifestData::IndexBundles() {
    if (bundleIndexed_ > bundles.size()) {
        bundleIndex_.Clear();
        bundleIndexed_ = 0;
    }
    for (; bundleIndexed_ < bundles.size(); ++bundleIndexed_)
        bundleIndex_.Insert(bundles[bundleIndexed_]->bundleName, uint32_t(bundleIndexed_));
}

// Shares src's records with dest instead of copying them. The preference list decides only between
// assets of equal path; between bundles of equal name the one already in dest stays.
void ManifestData::Merge(ManifestData& src, ManifestData& dest, std::span<const std::string> prefer_bundles) {
    dest.version = src.version;
    dest.IndexAssets();
    dest.IndexBundles();
    FlatIndex prefer;
    for (size_t i = 0; i < prefer_bundles.size(); ++i) prefer.Insert(prefer_bundles[i], uint32_t(i));
    auto prefers = [&](std::string_view bundle) { return prefer.Find(bundle) != FlatIndex::npos; };

    for (const BundlePtr& b : src.bundles) {
        const uint32_t next = uint32_t(dest.bundles.size());
        // Insert returns next only for a new name, which it has then already entered, so the push
        // and the counter must follow to keep index and list in step.
        if (dest.bundleIndex_.Insert(b->bundleName, next) != next) continue;
        dest.bundles.push_back(b);
        ++dest.bundleIndexed_;
    }

    const size_t most = dest.assets.size() + src.assets.size();
    dest.pathIndex_.Reserve(most);
    if (most > dest.assets.capacity()) {  // grows geometrically, so merging stays linear
        // From a capacity of 100, a need for 101 reserves 200, while a need for 500 reserves 500.
        dest.assets.reserve(std::max(2 * dest.assets.capacity(), most));
        Engine::AdviseHugePages(dest.assets.data(), dest.assets.capacity() * sizeof(AssetPtr));  // read at random
    }
    for (const AssetPtr& a : src.assets) {
        const uint32_t next = uint32_t(dest.assets.size());
        const uint32_t at = dest.pathIndex_.Insert(a->path, next);
        if (at == next) {
            dest.assets.push_back(a);
            ++dest.pathIndexed_;
            continue;
        }
        AssetPtr& present = dest.assets[at];
        // The later asset wins only when its bundle is preferred and the present one's is not; two
        // preferred bundles leave the first in place. The path is the same, so the index entry at
        // this position stays right.
        if (prefers(a->bundleName()) && !prefers(present->bundleName())) present = a;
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
            // An asset's tags are handled in a row, so comparing with the last one added is enough
            // to catch a tag repeated on it.
            if (lastAdded[it->second] == a.get()) continue;
            lastAdded[it->second] = a.get();
            result[it->second].assets.push_back(a->path);
        }
    }
    return result;
}

// ---- preparation

namespace {

// The fuzzy key of a path with forward slashes: its directory, "/" and its file name without
// extension, which is the path up to the file name's last dot.
std::string_view FuzzyPrefix(std::string_view path) {
    // "ui/icon.v2.png" gives "ui/icon.v2", while in "pack.v2/readme" the dot lies before the slash
    // and the path stays whole.
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    return dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash) ? path
                                                                                             : path.substr(0, dot);
}

}  // namespace

// Clears the tag, name, identifier and fuzzy lookups and builds them anew, while the path and
// bundle indexes are extended where they lag behind the lists.
void ManifestData::Prepare(bool fuzzySearch, FileNameSearchType fileNameSearchType) {
    _tags.clear();
    allTags_.clear();
    for (TagData& t : GetTags(assets)) {
        allTags_.push_back(t.tag);
        // Copied before t is moved into the map, since the key and the value come from the same
        // object.
        std::string key = t.tag;
        _tags.emplace(std::move(key), std::move(t));
    }
    IndexBundles();
    allBundle_.clear();
    for (size_t i = 0; i < bundles.size(); ++i)
        if (bundleIndex_.Find(bundles[i]->bundleName) == i) allBundle_.push_back(bundles[i]->bundleName);

    IndexAssets();
    _guidAssets.Clear();
    _fuzzleAssets.Clear();
    _names.Clear();
    names_.clear();
    allPaths_.clear();
    // The totals let the tables reserve room for their keys in one go; the path bytes are enough
    // for the names, since a name is a part of its path.
    size_t pathBytes = 0, guidBytes = 0;
    for (const AssetPtr& a : assets) {
        pathBytes += a->path.size();
        guidBytes += a->guid.size();
    }
    _guidAssets.Reserve(assets.size(), guidBytes);
    if (fuzzySearch) _fuzzleAssets.Reserve(assets.size(), pathBytes);
    allPaths_.reserve(assets.size());
    const bool unique = pathIndex_.size() == assets.size();  // as after merging: every path is its first
    _names.Reserve(assets.size(), pathBytes);
    names_.reserve(assets.size());

    // The keys of an asset, hashed a few assets ahead so that the table slots are loading while
    // the assets before it are entered.
    struct Keys {
        std::string_view name, fuzzy;
        uint32_t nameHash, fuzzyHash, guidHash, pathHash;
    };
    auto keysOf = [&](const AssetData& a) {
        Keys k;
        const std::string_view fileName = LastPiece(a.path);
        k.name = fileName.substr(0, 0);  // any other search type: one key for all
        if (fileNameSearchType == FileNameSearchType::FileName) k.name = fileName;
        else if (fileNameSearchType == FileNameSearchType::FileNameWithoutExtension) k.name = WithoutExtension(fileName);
        k.nameHash = FlatIndex::Hash(k.name);
        _names.Prefetch(k.nameHash);
        k.guidHash = FlatIndex::Hash(a.guid);
        _guidAssets.Prefetch(k.guidHash);
        k.pathHash = FlatIndex::Hash(a.path);
        if (fuzzySearch) {
            k.fuzzy = FuzzyPrefix(a.path);
            k.fuzzyHash = FlatIndex::Hash(k.fuzzy);
            _fuzzleAssets.Prefetch(k.fuzzyHash);
        }
        return k;
    };
    // Keys are kept in a ring of eight: at i = 3 slot 3 is taken, then refilled with the keys of
    // asset 11.
    constexpr uint32_t kAhead = 8;
    Keys ahead[kAhead];
    const uint32_t count = uint32_t(assets.size());
    for (uint32_t i = 0; i < std::min(count, kAhead); ++i) ahead[i] = keysOf(*assets[i]);

    for (uint32_t i = 0; i < count; ++i) {
        const AssetData& a = *assets[i];
        const Keys k = ahead[i % kAhead];
        if (i + kAhead < count) ahead[i % kAhead] = keysOf(*assets[i + kAhead]);

        _guidAssets.Insert(a.guid, k.guidHash, i);

        if (fuzzySearch) {
            std::string converted;  // only a path with back slashes needs a converted copy
            std::string_view key = k.fuzzy;
            uint32_t hash = k.fuzzyHash;
            if (a.path.find('\\') != std::string::npos) {
                converted = FuzzyPrefix(AssetsHelper::ToRegularPath(a.path));
                // converted owns the characters that key views until the end of this block, and
                // the hash must be taken anew for the changed text.
                key = converted;
                hash = FlatIndex::Hash(key);
            }
            // The first asset keeps a shared key: after "ui/icon.png", "ui/icon.jpg" also yields
            // "ui/icon", is logged and cannot be found by fuzzy search.
            if (_fuzzleAssets.Insert(key, hash, i) != i) {
                const size_t slash = key.rfind('/');
                const std::string_view dir = slash == std::string_view::npos ? std::string_view() : key.substr(0, slash);
                AssetsHelper::LogError("fuzzy search:  same name asset in directory : " + std::string(dir) + "  name " +
                                       std::string(LastPiece(key)) + " ");
            }
        }

        // Looked up by name rather than through a.bundle, because after a merge that pointer may
        // lead to a same-named record that was left out of bundles.
        const uint32_t bundle = bundleIndex_.Find(a.bundleName());
        if (bundle != FlatIndex::npos) bundles[bundle]->AddAsset(a.path, k.pathHash);
        if (unique || pathIndex_.Find(a.path, k.pathHash) == i) allPaths_.push_back(a.path);
        const uint32_t next = uint32_t(names_.size());
        // Entries are numbered like names_, so a result equal to next asks for a new group. With
        // FileName, "ui/a.png" and "hud/a.png" share the group of "a.png".
        const uint32_t entry = _names.Insert(k.name, k.nameHash, next);
        if (entry == next) names_.emplace_back();
        names_[entry].AddAsset(a.path);
    }
}

// ---- queries

const ManifestData::AssetPtr& ManifestData::GetAssetData(std::string_view assetPath) const {
    const uint32_t i = pathIndex_.Find(assetPath);
    return i == FlatIndex::npos ? kNoAsset : assets[i];
}

// The path is expected as Prepare stores it, with forward slashes and no extension. When Prepare
// ran without fuzzy search the table is empty and each lookup misses.
const ManifestData::AssetPtr& ManifestData::GetFuzzyAssetData(std::string_view path) const {
    const uint32_t i = _fuzzleAssets.Find(path);
    return i == FlatIndex::npos ? kNoAsset : assets[i];
}

const std::string* ManifestData::GUIDToAssetPath(std::string_view guid) const {
    const uint32_t i = _guidAssets.Find(guid);
    return i == FlatIndex::npos ? nullptr : &assets[i]->path;
}

const ManifestData::BundlePtr& ManifestData::GetBundleData(std::string_view bundleName) const {
    const uint32_t i = bundleIndex_.Find(bundleName);
    return i == FlatIndex::npos ? kNoBundle : bundles[i];
}

// Null stands both for an unknown bundle and for one without assets, so a returned list is never
// empty.
const std::vector<std::string>* ManifestData::GetAssets(std::string_view bundleName) const {
    const BundlePtr& b = GetBundleData(bundleName);
    return b == nullptr || b->assets.empty() ? nullptr : &b->assets.items();
}

const std::vector<std::string>* ManifestData::GetTagAssetPaths(std::string_view tag) const {
    auto it = _tags.find(tag);
    return it == _tags.end() ? nullptr : &it->second.assets;
}

// The name must have the form Prepare was told to use: "icon.png" for FileName, "icon" for
// FileNameWithoutExtension. The result holds views of path strings, so it must not outlive the
// asset records.
const std::vector<std::string_view>* ManifestData::GetAssetsByAssetName(std::string_view name) const {
    const uint32_t e = _names.Find(name);
    return e == FlatIndex::npos ? nullptr : &names_[e].assets.items();
}

}  // namespace LumoAsset
