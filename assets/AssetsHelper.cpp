/*
 * Helpers for names, paths, files and MD5 text sit here beside two pools that hold shared state.
 * Log lines pass a switch for their kind before WriteLine prefixes them and sends them to the
 * console. Reading and writing file contents is handed to operations that get FileChunkSize as
 * their chunk size. Byte spans, strings and files are hashed through the same Md5 wrapper, so
 * equal content gives equal text by either route. Arrays and queues are borrowed with an Allocate
 * call and returned with the matching Recycle call; no lock guards the pools, so calls to them
 * must not overlap between threads.
 */
#include "assets/AssetsHelper.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <deque>
#include <filesystem>
#include <stdexcept>
#include <unordered_map>

#include "assets/FileOperations.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/io/FileStreams.h"
#include "engine/io/Files.h"
#include "engine/io/Paths.h"

namespace LumoAsset {

namespace {

constexpr std::string_view kPrefix = "Assets : ";

void WriteLine(Engine::ConsoleChannel channel, std::string_view msg) {
    std::string line;
    line.reserve(kPrefix.size() + msg.size());
    line.append(kPrefix).append(msg);
    Engine::Console::Write(channel, line);
}

// `bytes` maps an array length to the free arrays of that length. `queues` owns the queues and
// `freeQueues` holds plain pointers to them, so an entry must not leave `queues` while a pointer
// to it is still around.
struct Pools {
    std::unordered_map<size_t, std::deque<std::vector<uint8_t>>> bytes;
    std::vector<std::unique_ptr<ActionQueue>> queues;  // every queue ever made; never freed while in use
    std::deque<ActionQueue*> freeQueues;
};

Pools& pools() {
    // Made on first use and never deleted, so borrowed queues stay valid while other static
    // objects are destroyed at exit.
    static Pools* p = new Pools();
    return *p;
}

// One instance computes one digest: the constructor starts it, Update may run repeatedly, and Hex
// finishes it. After Hex the context takes no more input, so a second digest needs a new instance.
// Copying is off because two copies would free the same context.
class Md5 {
public:
    Md5() : ctx_(EVP_MD_CTX_new()) { EVP_DigestInit_ex(ctx_, EVP_md5(), nullptr); }
    ~Md5() { EVP_MD_CTX_free(ctx_); }
    Md5(const Md5&) = delete;
    Md5& operator=(const Md5&) = delete;

    void Update(std::span<const uint8_t> bytes) { EVP_DigestUpdate(ctx_, bytes.data(), bytes.size()); }
    std::string Hex() {
        std::array<uint8_t, EVP_MAX_MD_SIZE> digest{};
        unsigned int size = 0;
        EVP_DigestFinal_ex(ctx_, digest.data(), &size);
        static constexpr char kHex[] = "0123456789abcdef";
        std::string out;
        out.reserve(size * 2);
        // The high half of a byte comes first: 0xA7 gives 'a' (10), then '7'. The 16 bytes of an
        // MD5 become 32 characters.
        for (unsigned int i = 0; i < size; ++i) {
            out.push_back(kHex[digest[i] >> 4]);
            out.push_back(kHex[digest[i] & 15]);
        }
        return out;
    }

private:
    EVP_MD_CTX* ctx_;
};

}  // namespace

// ---- log

void AssetsHelper::Log(std::string_view msg) {
    if (log_Enable) WriteLine(Engine::ConsoleChannel::Info, msg);
}

void AssetsHelper::LogWarning(std::string_view msg) {
    if (warn_Enable) WriteLine(Engine::ConsoleChannel::Warning, msg);
}

void AssetsHelper::LogError(std::string_view err) {
    if (err_Enable) WriteLine(Engine::ConsoleChannel::Error, err);
}

// ---- names and folders

std::string AssetsHelper::GetManifestFileName(std::string_view pkgName) {
    std::string name = "manifest_";
    name.append(pkgName).append(versionExt);
    return name;
}

std::string AssetsHelper::buildTarget() {
    const std::string& platform = Engine::Application::platform();
    for (std::string_view known : {"OSX", "Windows", "iOS", "Android", "WebGL"})
        if (platform == known) return platform;
    return {};
}

// For a platform that buildTarget does not list, the result ends in the slash.
std::string AssetsHelper::StreamBundlePath() { return Engine::Application::streamingAssetsPath() + "/" + buildTarget(); }

// ---- paths

std::string AssetsHelper::ToRegularPath(std::string_view path) {
    std::string out(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::string AssetsHelper::GetFileName(std::string_view path) {
    // Only forward slashes separate, so back slashes need ToRegularPath first. "a/b.png" gives
    // "b.png", and "a/" gives an empty name.
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string AssetsHelper::GetFileNameWithoutExtension(std::string_view path) {
    std::string name = GetFileName(path);
    // Only the last extension goes: "a.tar.gz" becomes "a.tar". A name whose sole dot is in front,
    // such as ".cfg", becomes empty.
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

std::string AssetsHelper::GetDirectoryName(std::string_view path) {
    // "x/y/z" gives "x/y" and a bare "z" gives "". A slash at position 0 is kept, so "/z" gives
    // "/" and not an empty string.
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    return std::string(slash == 0 ? path.substr(0, 1) : path.substr(0, slash));
}

std::optional<std::string> AssetsHelper::CombinePath(std::string_view self, std::string_view combine) {
    return Engine::Paths::Join(self, combine);
}

// ---- files

bool AssetsHelper::ExistsFile(const std::string& path) { return Engine::Files::IsFile(path); }

int64_t AssetsHelper::GetFileLength(const std::string& path) { return std::max<int64_t>(Engine::Files::Size(path), 0); }

std::string AssetsHelper::CreateDirectory(const std::string& path) {
    if (Engine::IoResult made = Engine::Files::CreateDirectories(path); !made)
        throw std::runtime_error(made.error);
    return path;
}

std::vector<std::string> AssetsHelper::GetDirectoryFiles(const std::string& path) {
    std::vector<std::string> files;
    // The iterator promises no order, so a caller that needs a stable list must sort it.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
        if (entry.is_regular_file()) files.push_back(ToRegularPath(entry.path().string()));
    return files;
}

std::shared_ptr<ReadFileOperation> AssetsHelper::ReadFile(const std::string& srcPath, bool async) {
    return ReadFileOperation::Start(srcPath, async, FileChunkSize);
}

std::shared_ptr<Operation> AssetsHelper::WriteFile(std::span<const uint8_t> bytes, const std::string& targetPath,
                                                   int64_t start, int64_t len) {
    return WriteFileOperation::Start(targetPath, bytes, start, len, FileChunkSize);
}

std::shared_ptr<Operation> AssetsHelper::WriteFile(std::vector<uint8_t> bytes, const std::string& targetPath) {
    return WriteFileOperation::Start(targetPath, std::move(bytes), FileChunkSize);
}

// ---- hashes

std::string AssetsHelper::ToHashString(std::span<const uint8_t> bytes) {
    Md5 md5;
    md5.Update(bytes);
    return md5.Hex();
}

std::string AssetsHelper::GetStringHash(std::string_view str) {
    return ToHashString(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(str.data()), str.size()));
}

std::string AssetsHelper::GetFileHash(const std::string& path) {
    Engine::FileReader reader;
    if (!reader.Open(path)) return {};
    Md5 md5;
    std::vector<uint8_t> chunk(65536);
    // A negative count is a read error and drops the partial digest; zero is the end. An empty
    // file ends on the first read and still yields 32 digits, which tells it apart from the "" of
    // a failure.
    for (;;) {
        const int64_t got = reader.Read(chunk);
        if (got < 0) return {};
        if (got == 0) break;
        md5.Update(std::span<const uint8_t>(chunk.data(), size_t(got)));
    }
    return md5.Hex();
}

// ---- platform object types

std::string_view AssetsHelper::GetAssetType(AssetType assetType, std::string_view type) {
    // Any type but "Object" comes back as a view of the caller's own characters, so it lasts only
    // as long as they do.
    if (type != "Object") return type;
    switch (assetType) {
        case AssetType::Sprite: return "Sprite";
        case AssetType::VideoClip: return "VideoClip";
        case AssetType::Material: return "Material";
        case AssetType::Mesh: return "Mesh";
        case AssetType::Node: return "Template";
        case AssetType::Font: return "Font";
        case AssetType::AnimationClip: return "AnimationClip";
        case AssetType::TextFile: return "TextAsset";
        case AssetType::AudioClip: return "AudioClip";
        case AssetType::Shader: return "Shader";
        case AssetType::ShaderWarmupSet: return "ShaderVariantCollection";
        default: return type;
    }
}

// ---- pools

std::vector<uint8_t> AssetsHelper::AllocateByteArray(int64_t length) {
    // Doubling from 32 gives 100 -> 128 and 33 -> 64, while zero or a negative length stays at 32.
    // The array is usually longer than asked for, so the caller must remember its own length.
    size_t size = 32;
    while (int64_t(size) < length) size *= 2;
    auto it = pools().bytes.find(size);
    if (it != pools().bytes.end() && !it->second.empty()) {
        std::vector<uint8_t> array = std::move(it->second.front());
        it->second.pop_front();
        return array;
    }
    return std::vector<uint8_t>(size, 0);
}

void AssetsHelper::RecycleByteArray(std::vector<uint8_t> array) {
    // Clearing here is what lets AllocateByteArray hand out a pooled array without touching it
    // again.
    std::fill(array.begin(), array.end(), uint8_t(0));
    // Allocation looks up powers of two from 32 upwards, so an array must come back at the size it
    // was lent with. One resized to 100 would be filed under a key that is never asked for.
    pools().bytes[array.size()].push_back(std::move(array));
}

ActionQueue* AssetsHelper::AllocateActionQueue() {
    Pools& p = pools();
    if (!p.freeQueues.empty()) {
        ActionQueue* q = p.freeQueues.front();
        p.freeQueues.pop_front();
        return q;
    }
    // The vector may move its unique_ptrs when it grows, but the queues themselves stay put, so
    // pointers handed out earlier remain valid.
    p.queues.push_back(std::make_unique<ActionQueue>());
    return p.queues.back().get();
}

void AssetsHelper::RecycleActionQueue(ActionQueue* actions) {
    // Nothing is cleared or checked for duplicates here: a queue returned twice would later be
    // lent to two users at once.
    if (actions != nullptr) pools().freeQueues.push_back(actions);
}

void AssetsHelper::Reset() {
    log_Enable = warn_Enable = err_Enable = true;
    pools().bytes.clear();
    pools().freeQueues.clear();  // queues still waiting on an operation stay valid
}

}  // namespace LumoAsset
