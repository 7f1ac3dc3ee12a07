// The package's static toolbox: its switchable log ("Assets : "), the build-target folder name,
// folders and file names, path and file helpers, MD5 text, the record <-> bytes helpers, and two
// pools (byte arrays rounded to powers of two, continuation queues of awaiters).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assets/BufferReader.h"
#include "assets/BufferWriter.h"
#include "assets/ManifestTypes.h"

namespace LumoAsset {

class Operation;
class ReadFileOperation;

using ActionQueue = std::vector<std::function<void()>>;  // run front to back

class AssetsHelper {
public:
    // ---- log switches (all on at start); a line of a switched-off kind is dropped
    static inline bool log_Enable = true;
    static inline bool warn_Enable = true;
    static inline bool err_Enable = true;

    static void Log(std::string_view msg);         // info "Assets : " + msg
    static void LogWarning(std::string_view msg);  // warning "Assets : " + msg
    static void LogError(std::string_view err);    // error "Assets : " + err

    // ---- file names
    static constexpr std::string_view versionExt = ".buffer";
    static constexpr std::string_view VersionDataName = "localversion.buffer";
    static constexpr std::string_view VersionCollectionName = "remoteversion.buffer";
    static constexpr int32_t FileChunkSize = 1048576;

    static std::string GetManifestFileName(std::string_view pkgName);  // "manifest_" + pkgName + ".buffer"

    // ---- platform and folders
    // "OSX", "Windows", "iOS", "Android" or "WebGL" for those platforms, "" for any other.
    static std::string buildTarget();
    static std::string StreamBundlePath();  // packaged data folder + "/" + buildTarget

    // ---- paths
    static std::string ToRegularPath(std::string_view path);  // back slashes become forward slashes
    static std::string GetFileName(std::string_view path);
    static std::string GetFileNameWithoutExtension(std::string_view path);
    static std::string GetDirectoryName(std::string_view path);
    // self + "/" + combine, or none when combine is not a plain relative name (absolute, "..",
    // back slash, NUL, empty part): names from data files never leave their folder.
    static std::optional<std::string> CombinePath(std::string_view self, std::string_view combine);

    // ---- files
    static bool ExistsFile(const std::string& path);
    static int64_t GetFileLength(const std::string& path);  // 0 when missing
    // With parents; std::runtime_error with the cause ("Not a directory: " + path, ...) on failure.
    static std::string CreateDirectory(const std::string& path);
    // Every file below the folder, with forward slashes; throws for a missing folder.
    static std::vector<std::string> GetDirectoryFiles(const std::string& path);
    static std::shared_ptr<ReadFileOperation> ReadFile(const std::string& srcPath, bool async);
    // The caller keeps `bytes` unchanged until the operation is done.
    static std::shared_ptr<Operation> WriteFile(std::span<const uint8_t> bytes, const std::string& targetPath,
                                                int64_t start, int64_t len);
    // The operation owns the bytes.
    static std::shared_ptr<Operation> WriteFile(std::vector<uint8_t> bytes, const std::string& targetPath);

    // ---- hashes (32 lowercase hex digits)
    static std::string ToHashString(std::span<const uint8_t> bytes);
    static std::string GetStringHash(std::string_view str);
    static std::string GetFileHash(const std::string& path);  // "" when missing or unreadable

    // ---- records <-> bytes
    // Throws what the record's ReadData throws (std::out_of_range on truncated data).
    template <class T>
    static T ReadBufferObject(std::span<const uint8_t> bytes) {
        BufferReader reader(bytes);
        T value;
        value.ReadData(reader);
        return value;
    }
    // The writer starts small and grows; its first length() bytes are the encoding.
    template <class T>
    static BufferWriter WriteBufferObject(T& obj) {
        BufferWriter writer(256);
        obj.WriteData(writer);
        return writer;
    }
    // Encodes first (throws on failure, nothing is written), then writes the file.
    template <class T>
    static std::shared_ptr<Operation> WriteBufferObject(T& obj, const std::string& path) {
        return WriteFile(WriteBufferObject(obj).TakeBytes(), path);
    }

    // ---- platform object types
    // For the base type "Object", the engine type that holds a kind; any other type as given.
    static std::string_view GetAssetType(AssetType assetType, std::string_view type);

    // ---- pools
    // A zeroed array of the smallest power of two >= max(32, length), reused when one is pooled.
    static std::vector<uint8_t> AllocateByteArray(int64_t length);
    static void RecycleByteArray(std::vector<uint8_t> array);  // zeroed, kept under its own length
    static ActionQueue* AllocateActionQueue();
    static void RecycleActionQueue(ActionQueue* actions);  // the caller empties it first

    static void Reset();  // tests: switches on, pools empty
};

}  // namespace LumoAsset
