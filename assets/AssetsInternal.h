// The package's internal registry. This file holds what the data side needs of it: the installed
// settings and the two per-update entries the asset loop calls. The registry proper (asset and
// bundle maps, modes, downloads) extends it.
#pragma once

#include <cstdint>
#include <memory>

#include "assets/AssetsSetting.h"

namespace LumoAsset {

class AssetsInternal {
public:
    static void SetAssetsSetting(std::shared_ptr<AssetsSetting> setting);
    static AssetsSetting* GetSetting() { return setting.get(); }  // none until installed

    // The settings' time slice; the largest value (never busy) while none is installed.
    static int64_t GetLoadingMaxTimeSlice();
    // The download system's per-update step, run by the asset loop before its own steps.
    static void UpdateDownloads();

    static void Reset();  // tests: no settings

private:
    static inline std::shared_ptr<AssetsSetting> setting;
};

}  // namespace LumoAsset
