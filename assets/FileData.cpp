/*
 * Sorts two lists of named entries into what changed, what vanished and what is new, and builds
 * the description of one local file. Both comparisons first index each list by name, then walk the
 * old list for deletions and the new one for additions and changes, so no list is scanned once per
 * entry of the other. The indexes hold views of the entries' own names and positions in the given
 * spans, so they are valid only while those lists stay unchanged.
 */
#include "assets/FileData.h"

#include <string_view>

#include "assets/AssetsHelper.h"
#include "assets/StringMap.h"

namespace LumoAsset {

namespace {

// Positions by name in one open-addressing table; names seen twice chain to their later
// positions, so a lookup visits every entry of that name without pairing all entries.
class NameIndex {
public:
    template <class T, class NameOf>
    NameIndex(std::span<const T> items, NameOf nameOf) : names_(items.size()), next_(items.size(), -1) {
        // A power of two at least twice the item count: the mask can replace a modulo, and a probe
        // always meets an empty slot and ends. 20 items give 64 slots, since 32 is below 40.
        size_t size = 16;
        while (size < items.size() * 2) size <<= 1;
        slots_.assign(size, -1);
        mask_ = size - 1;
        for (size_t i = items.size(); i-- > 0;) {  // backwards, so a slot ends with the first position
            names_[i] = nameOf(items[i]);
            int32_t& slot = slots_[SlotOf(names_[i])];
            // For names a, b, a the last a takes the slot first; then position 0 links to 2 and
            // replaces it, so First gives 0, Next gives 2, then -1.
            next_[i] = slot;
            slot = int32_t(i);
        }
    }
    int32_t First(std::string_view name) const { return slots_[SlotOf(name)]; }  // -1: none
    int32_t Next(int32_t i) const { return next_[size_t(i)]; }
    bool Has(std::string_view name) const { return First(name) >= 0; }

private:
    // Yields either the slot that holds this name or the empty one where it belongs, so building
    // and lookup share one probe.
    size_t SlotOf(std::string_view name) const {
        size_t s = StringHash()(name) & mask_;
        while (slots_[s] >= 0 && names_[size_t(slots_[s])] != name) s = (s + 1) & mask_;
        return s;
    }

    std::vector<std::string_view> names_;
    std::vector<int32_t> next_;
    std::vector<int32_t> slots_;
    size_t mask_ = 0;
};

std::string_view NameOfRecord(const std::shared_ptr<BundleData>& b) { return b->bundleName; }
std::string_view NameOfFile(const FileData& f) { return f.name; }

}  // namespace

FileData FileData::CreateByFile(const std::string& path) {
    FileData f;
    f.path = path;
    f.name = AssetsHelper::GetFileName(path);
    f.length = AssetsHelper::GetFileLength(path);
    f.hash = AssetsHelper::GetFileHash(path);
    return f;
}

void FileData::Compare(std::span<const FileData> old, std::span<const std::shared_ptr<BundleData>> src,
                       FileCompareType checkType, std::vector<std::shared_ptr<BundleData>>& change,
                       std::vector<FileData>& delete_, std::vector<std::shared_ptr<BundleData>>& add) {
    // The outputs are emptied before the inputs are read, so none may be the list behind `old` or
    // `src`.
    change.clear();
    delete_.clear();
    add.clear();
    const NameIndex files(old, NameOfFile);
    const NameIndex records(src, NameOfRecord);
    for (const FileData& f : old)
        if (!records.Has(f.name)) delete_.push_back(f);
    for (const std::shared_ptr<BundleData>& b : src) {
        int32_t i = files.First(b->bundleName);
        if (i < 0) {
            add.push_back(b);
            continue;
        }
        for (; i >= 0; i = files.Next(i)) {
            const FileData& f = old[size_t(i)];
            const bool differs = checkType == FileCompareType::Length ? f.length != b->length : f.hash != b->hash;
            if (differs) {
                change.push_back(b);
                // One differing copy is enough, and stopping here lists the record once. With
                // local lengths 10 and 12 against a record of 10, the second copy triggers it.
                break;
            }
        }
    }
}

void BundleData::Compare(std::span<const std::shared_ptr<BundleData>> old,
                         std::span<const std::shared_ptr<BundleData>> src,
                         std::vector<std::shared_ptr<BundleData>>& change,
                         std::vector<std::shared_ptr<BundleData>>& delete_,
                         std::vector<std::shared_ptr<BundleData>>& add) {
    change.clear();
    delete_.clear();
    add.clear();
    const NameIndex local(old, NameOfRecord);
    const NameIndex remote(src, NameOfRecord);
    for (const std::shared_ptr<BundleData>& b : old)
        if (!remote.Has(b->bundleName)) delete_.push_back(b);
    for (const std::shared_ptr<BundleData>& b : src) {
        // Only the first old record of a name is compared, and a difference in either hash or
        // length counts as a change.
        const int32_t i = local.First(b->bundleName);
        if (i < 0) {
            add.push_back(b);
            continue;
        }
        const BundleData& mine = *old[size_t(i)];
        if (mine.hash != b->hash || mine.length != b->length) change.push_back(b);
    }
}

}  // namespace LumoAsset
