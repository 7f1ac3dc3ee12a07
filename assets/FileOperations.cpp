/*
 * Moves file content between memory and disk in steps of at most n bytes, with a yield between
 * steps. Start makes the operation and runs its first step before returning; each step that leaves
 * work over books the next one through AfterYield. The last step or Fail completes the operation,
 * so it may already be done when the caller receives it. Position and remaining bytes live in the
 * operation, which is what lets a step resume where the previous one stopped.
 */
#include "assets/FileOperations.h"

#include <algorithm>

#include "engine/io/Files.h"

namespace LumoAsset {

namespace {

// Runs `step` on the operation after the next one-update wait. The wait holds the operation, so
// a write whose caller dropped it still finishes.
template <class T>
void AfterYield(std::shared_ptr<T> op, void (T::*step)()) {
    Operation::yield()->AddCompleted([op = std::move(op), step](Operation&) { (op.get()->*step)(); });
}

}  // namespace

// ---- reading

ReadFileOperation::ReadFileOperation(std::string p, bool a, int32_t chunk)
    : n(std::max(chunk, 1)), path(std::move(p)), async(a) {}

std::shared_ptr<ReadFileOperation> ReadFileOperation::Start(std::string path, bool async, int32_t n) {
    auto op = std::make_shared<ReadFileOperation>(std::move(path), async, n);
    op->Begin();
    return op;
}

// Partial content is dropped and the error set before completion, so handlers never see half a
// file.
void ReadFileOperation::Fail(const std::string& why) {
    reader_.Close();
    bytes.clear();
    SetErr("Read file failed: " + path + " (" + why + ")");
    InvokeComplete();
}

void ReadFileOperation::Begin() {
    if (!async) {
        Engine::ReadResult result = Engine::Files::ReadAll(path);
        if (!result) return Fail(result.error);
        bytes = std::move(result.bytes);
        InvokeComplete();
        return;
    }
    if (Engine::IoResult opened = reader_.Open(path); !opened) return Fail(opened.error);
    // The length is fixed here: bytes appended later are not read, and a file that shrinks fails
    // in ReadChunk. An empty file completes without any read.
    bytes.assign(size_t(reader_.Length()), 0);
    ReadChunk();
}

void ReadFileOperation::ReadChunk() {
    const size_t remaining = bytes.size() - offset_;
    if (remaining > 0) {
        // The constructor keeps n at 1 or more, so this never asks for zero bytes, which would
        // look like an early end.
        const size_t want = std::min(size_t(n), remaining);
        const int64_t got = reader_.Read(std::span<uint8_t>(bytes.data() + offset_, want));
        if (got < 0) return Fail("read error");
        if (got == 0) return Fail("the file ended early");
        // A short read is fine, as the next step continues from what really arrived. With n at 4,
        // a 10-byte file read in full chunks reports 0.4, 0.8 and 1.
        offset_ += size_t(got);
        _progress = float(double(offset_) / double(bytes.size()));
        if (offset_ < bytes.size()) {
            AfterYield(std::static_pointer_cast<ReadFileOperation>(shared_from_this()), &ReadFileOperation::ReadChunk);
            return;
        }
    }
    reader_.Close();
    InvokeComplete();
}

// ---- writing

WriteFileOperation::WriteFileOperation(std::string target, int32_t chunk)
    : n(std::max(chunk, 1)), targetPath(std::move(target)) {}

std::shared_ptr<WriteFileOperation> WriteFileOperation::Start(std::string targetPath, std::span<const uint8_t> bytes,
                                                              int64_t start, int64_t len, int32_t n) {
    auto op = std::make_shared<WriteFileOperation>(std::move(targetPath), n);
    // Comparing len with what remains after start avoids overflow in start + len. For 100 bytes,
    // start 60 and len 50 are refused because 50 exceeds 40; start 100 with len 0 passes and
    // writes an empty file.
    if (start < 0 || len < 0 || start > int64_t(bytes.size()) || len > int64_t(bytes.size()) - start) {
        op->Fail("the range is outside the bytes");
        return op;
    }
    op->Begin(bytes.subspan(size_t(start), size_t(len)));
    return op;
}

std::shared_ptr<WriteFileOperation> WriteFileOperation::Start(std::string targetPath, std::vector<uint8_t> bytes,
                                                              int32_t n) {
    auto op = std::make_shared<WriteFileOperation>(std::move(targetPath), n);
    // The bytes must move in before Begin, which keeps a view of them across the waits.
    op->owned_ = std::move(bytes);
    op->Begin(op->owned_);
    return op;
}

void WriteFileOperation::Fail(const std::string& why) {
    writer_.Discard();
    SetErr("Write file failed: " + targetPath + " (" + why + ")");
    InvokeComplete();
}

void WriteFileOperation::Begin(std::span<const uint8_t> bytes) {
    bytes_ = bytes;
    total_ = bytes.size();
    if (Engine::IoResult opened = writer_.Open(targetPath); !opened) return Fail(opened.error);
    WriteChunk();
}

void WriteFileOperation::WriteChunk() {
    // Zero only for an empty range, which goes straight to Commit; so the division by total_ below
    // never sees zero.
    const size_t count = std::min(size_t(n), bytes_.size());
    if (count > 0) {
        if (Engine::IoResult wrote = writer_.Write(bytes_.first(count)); !wrote) return Fail(wrote.error);
        bytes_ = bytes_.subspan(count);
        _progress = float(double(total_ - bytes_.size()) / double(total_));
        if (!bytes_.empty()) {
            AfterYield(std::static_pointer_cast<WriteFileOperation>(shared_from_this()), &WriteFileOperation::WriteChunk);
            return;
        }
    }
    if (Engine::IoResult committed = writer_.Commit(); !committed) return Fail(committed.error);
    // Frees the buffer even if the caller keeps the finished operation; clear alone would keep the
    // capacity. Nothing views it any more, as bytes_ is empty by now.
    owned_.clear();
    owned_.shrink_to_fit();
    InvokeComplete();
}

}  // namespace LumoAsset
