// One local file as the version comparison sees it, and the comparison of local files with the
// bundle records of a version. Files and records pair by name alone, whatever subfolder the
// file is in.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "assets/ManifestTypes.h"

namespace LumoAsset {

struct FileData {
    enum class FileCompareType { Hash = 0, Length = 1 };

    std::string path;    // full path
    std::string name;    // the last piece of the path
    int64_t length = 0;  // 0 when the file is missing
    std::string hash;    // MD5 text of the content; empty when the file is missing

    static FileData CreateByFile(const std::string& path);

    // Local files `old` against remote records `src`: `delete_` the files whose name no record
    // has, `add` the records whose name no file has, `change` the records that a file of that
    // name differs from (by length, or by MD5 against the record's hash). Each in its list's
    // order; the outputs are cleared first.
    static void Compare(std::span<const FileData> old, std::span<const std::shared_ptr<BundleData>> src,
                        FileCompareType checkType, std::vector<std::shared_ptr<BundleData>>& change,
                        std::vector<FileData>& delete_, std::vector<std::shared_ptr<BundleData>>& add);
};

}  // namespace LumoAsset
