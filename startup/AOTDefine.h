// AOTDefine: the start-up configuration, a data asset authored in the editor and named by the
// start scene's bootstrap component. Init publishes the one in use as AOTDefine::G.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Ref.h"
#include "engine/data/DataAsset.h"

namespace AOT {

class AOTDefine : public Engine::DataAsset {
public:
    // ---- enumerations
    // Flags: which of the info, warning and error lines pass.
    enum class LogType : int32_t { Log = 2, Warn = 4, Err = 8 };
    enum class ClientChannel : int32_t { Dev = 0, Formal = 1, TapTap = 2 };
    enum class ServerChannel : int32_t { Dev = 0, TapTap = 1 };

    // ---- constants
    static constexpr std::string_view HotAssemblyTag = "HotAssembly";  // tag of the code assets
    static constexpr std::string_view ConfigAssetTag = "Config";
    static constexpr std::string_view ASBDir = "Assets/Project/HotAssembly";  // folder of the code assets

    // ---- authored fields, in declared order
    LogType logType = LogType(0);
    bool PrefCompress = false;
    std::string PrefId = "15";  // record key of the start-up's preferences
    std::string LocalizationType = "zh-cn";  // default language
    bool ShowHearBeat = false;  // not read by the resident code
    ClientChannel clientChannel = ClientChannel::Dev;
    std::string GateUrl = "http://127.0.0.1:8080";  // base address of the server gate

    // The configuration in use; set by AOTGame::Init, none before.
    static Engine::Ref<AOTDefine> G;

    // TapTap for every client channel but Dev.
    ServerChannel channel() const {
        return clientChannel == ClientChannel::Dev ? ServerChannel::Dev : ServerChannel::TapTap;
    }

    bool HasLogFlag(LogType flag) const { return (int32_t(logType) & int32_t(flag)) != 0; }
};

constexpr AOTDefine::LogType operator|(AOTDefine::LogType a, AOTDefine::LogType b) {
    return AOTDefine::LogType(int32_t(a) | int32_t(b));
}

}  // namespace AOT
