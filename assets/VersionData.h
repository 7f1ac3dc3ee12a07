// The small records of published content: a package, a version with its packages, the list of
// versions the server offers, and the list of bundle files packaged with the application.
// Each is stored alone in one file of the buffer format.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assets/IBufferObject.h"

namespace LumoAsset {

// Stored: name, description, tags.
class PackageData : public IBufferObject {
public:
    std::string name;  // also names the package's manifest file
    std::string description;
    std::vector<std::string> tags;

    std::string manifestFileName() const;  // "manifest_" + name + ".buffer"

    void ReadData(BufferReader& reader) override;
    void WriteData(BufferWriter& writer) override;
};

// Stored in "localversion.buffer": version, packages.
class VersionData : public IBufferObject {
public:
    std::string version;
    std::vector<PackageData> pkgs;  // load order

    const PackageData* FindPkg(std::string_view pkgName) const;  // first match, or none
    // Every package carrying at least one of the tags, in package order.
    std::vector<PackageData> FindPkgs(std::span<const std::string> tags) const;
    const std::vector<PackageData>& GetAllPkgs() const { return pkgs; }

    void ReadData(BufferReader& reader) override;
    void WriteData(BufferWriter& writer) override;
};

// Stored in "remoteversion.buffer": the versions, the newest last.
class VersionCollectionData : public IBufferObject {
public:
    std::vector<std::string> versions;

    const std::string* FindVersion(std::string_view version) const;  // first match, or none
    const std::string& NewestVersion() const;  // the last entry; throws std::out_of_range when empty
    const std::vector<std::string>& GetVersions() const { return versions; }
    VersionCollectionData DeepCopy() const { return *this; }

    void ReadData(BufferReader& reader) override;
    void WriteData(BufferWriter& writer) override;
};

// Stored in "StreamBundleList.buffer.bytes": file names, then the version of the set.
class StreamBundlesData : public IBufferObject {
public:
    static constexpr std::string_view fileExt = ".bytes";
    static constexpr std::string_view fileName = "StreamBundleList.buffer.bytes";

    std::optional<std::string> version;   // none when the stored list has no version
    std::vector<std::string> fileNames;   // relative to the packaged folder

    // A list that ends after the names decodes with no version (the read error is still logged).
    void ReadData(BufferReader& reader) override;
    void WriteData(BufferWriter& writer) override;
};

}  // namespace LumoAsset
