/*
 * Reads and writes the version records and searches them linearly. The ReadData and WriteData of a
 * record must handle the same fields in the same order, since a value is known only by its
 * position. FindPkg, FindVersion and NewestVersion give access into the record's own vector, so
 * their results last only until that vector changes.
 */
#include "assets/VersionData.h"

#include <algorithm>
#include <stdexcept>

#include "assets/AssetsHelper.h"
#include "assets/BufferReader.h"
#include "assets/BufferWriter.h"

namespace LumoAsset {

// ---- PackageData

std::string PackageData::manifestFileName() const { return AssetsHelper::GetManifestFileName(name); }

void PackageData::ReadData(BufferReader& reader) {
    name = reader.ReadUTF8();
    description = reader.ReadUTF8();
    tags = reader.ReadUTF8List();
}

void PackageData::WriteData(BufferWriter& writer) {
    writer.WriteUTF8(name);
    writer.WriteUTF8(description);
    writer.WriteUTF8List(tags);
}

// ---- VersionData

const PackageData* VersionData::FindPkg(std::string_view pkgName) const {
    for (const PackageData& p : pkgs)
        if (p.name == pkgName) return &p;
    return nullptr;
}

// An empty tag list matches nothing, and a package that carries several of the tags is returned
// once. The results are copies, independent of this record.
std::vector<PackageData> VersionData::FindPkgs(std::span<const std::string> tags) const {
    std::vector<PackageData> found;
    for (const PackageData& p : pkgs) {
        const bool match = std::any_of(tags.begin(), tags.end(), [&](const std::string& t) {
            return std::find(p.tags.begin(), p.tags.end(), t) != p.tags.end();
        });
        if (match) found.push_back(p);
    }
    return found;
}

void VersionData::ReadData(BufferReader& reader) {
    version = reader.ReadUTF8();
    pkgs = reader.ReadObjectList<PackageData>();
}

void VersionData::WriteData(BufferWriter& writer) {
    writer.WriteUTF8(version);
    writer.WriteObjectList(pkgs);
}

// ---- VersionCollectionData

const std::string* VersionCollectionData::FindVersion(std::string_view version) const {
    for (const std::string& v : versions)
        if (v == version) return &v;
    return nullptr;
}

const std::string& VersionCollectionData::NewestVersion() const {
    // Calling back() on an empty vector is undefined, so the empty list is refused first.
    if (versions.empty()) throw std::out_of_range("NewestVersion of an empty version list");
    return versions.back();
}

void VersionCollectionData::ReadData(BufferReader& reader) { versions = reader.ReadUTF8List(); }

void VersionCollectionData::WriteData(BufferWriter& writer) { writer.WriteUTF8List(versions); }

// ---- StreamBundlesData

void StreamBundlesData::ReadData(BufferReader& reader) {
    fileNames = reader.ReadUTF8Array();
    try {
        version = reader.ReadUTF8();
    } catch (const std::out_of_range&) {
        // Clears a version left from an earlier read into the same object. Other exception types
        // pass through to the caller.
        version.reset();
    }
}

void StreamBundlesData::WriteData(BufferWriter& writer) {
    writer.WriteUTF8Array(fileNames);
    // A missing version is written as an empty string, so reading the list back gives an empty
    // version, not none.
    writer.WriteUTF8(version.value_or(std::string()));
}

}  // namespace LumoAsset
