/*
 * Fills a raw-file handle from its bundle; only the record is copied, while the bytes stay the
 * bundle's.
 */
#include "assets/RawAsset.h"

#include "assets/Bundle.h"

namespace LumoAsset {

float RawAsset::progress() const {
    if (isDone()) return 1;
    return bundle() != nullptr ? bundle()->progress() : 0.f;
}

void RawAsset::SetResult(const RawObject* value) {
    // Null still completes the handle, with no asset to return.
    has_ = value != nullptr;
    if (has_) value_ = *value;
    InvokeComplete();
}

void RawAsset::InternalLoad() {
    if (FailFromBundle()) return;
    SetResult(bundle()->LoadRawObject(path()));
}

}  // namespace LumoAsset
