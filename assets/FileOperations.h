// Reading a whole file and writing a range of bytes to a file as operations. An asynchronous read
// and every write move at most one chunk (1 MiB by default) per step, one asset-loop update
// apart, so a large file never stalls a frame; what fits in one chunk is done at once.
// A write goes to a temporary file that replaces the target only when complete, so a stopped
// or failed write never leaves a truncated file under the real name.
// A refused read or write completes with its error set (and no bytes for a read).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "assets/Operation.h"
#include "engine/io/FileStreams.h"

namespace LumoAsset {

class ReadFileOperation : public Operation {
public:
    // Starts reading at once; a synchronous read is done when this returns.
    static std::shared_ptr<ReadFileOperation> Start(std::string path, bool async, int32_t n);

    int32_t n = 0;
    std::string path;
    std::vector<uint8_t> bytes;  // the whole content once done
    bool async = false;

    float progress() const override { return _progress; }  // stays 0 for a synchronous read

    ReadFileOperation(std::string path, bool async, int32_t n);  // use Start

private:
    void Begin();
    void ReadChunk();
    void Fail(const std::string& why);

    Engine::FileReader reader_;
    size_t offset_ = 0;
    float _progress = 0;
};

class WriteFileOperation : public Operation {
public:
    // Starts writing bytes[start, start + len) at once; the caller keeps the bytes unchanged
    // until the operation is done.
    static std::shared_ptr<WriteFileOperation> Start(std::string targetPath, std::span<const uint8_t> bytes,
                                                     int64_t start, int64_t len, int32_t n);
    // The operation keeps the bytes itself.
    static std::shared_ptr<WriteFileOperation> Start(std::string targetPath, std::vector<uint8_t> bytes, int32_t n);

    int32_t n = 0;
    std::string targetPath;

    float progress() const override { return isDone() ? 1.f : _progress; }

    WriteFileOperation(std::string targetPath, int32_t n);  // use Start

private:
    void Begin(std::span<const uint8_t> bytes);
    void WriteChunk();
    void Fail(const std::string& why);

    Engine::FileWriter writer_;
    std::vector<uint8_t> owned_;
    std::span<const uint8_t> bytes_;  // what is left to write
    size_t total_ = 0;
    float _progress = 0;
};

}  // namespace LumoAsset
