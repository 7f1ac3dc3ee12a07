#include "assets/AssetsInternal.h"

namespace LumoAsset {

void AssetsInternal::SetAssetsSetting(std::shared_ptr<AssetsSetting> value) { setting = std::move(value); }

int64_t AssetsInternal::GetLoadingMaxTimeSlice() {
    return setting != nullptr ? setting->GetLoadingMaxTimeSlice() : INT64_MAX;
}

void AssetsInternal::UpdateDownloads() {}

void AssetsInternal::Reset() { setting.reset(); }

}  // namespace LumoAsset
