// MetadataAssemblyList: the resident assemblies whose supplementary metadata the start-up loads,
// in load order. Each has the code asset ASBDir + "/" + name + ".bytes".
#pragma once

#include <array>
#include <string_view>

namespace AOT {

inline constexpr std::array<std::string_view, 13> MetadataAssemblyList = {
    "AOT.dll",               // the bootstrap
    "ProtoRuntime.dll",      // protocol buffers
    "Corvane.dll",
    "ConfigTables.dll",      // configuration tables
    "CoreExtensions.dll",    // language core extensions
    "AsyncTasks.dll",
    "EngineCore.dll",
    "EngineJson.dll",
    "LumoAsset.dll",
    "LumoLocalization.dll",
    "LumoTimer.dll",
    "LumoTween.dll",
    "CoreRuntime.dll",       // language run-time library
};

// The game assembly, loaded after the metadata.
inline constexpr std::string_view GameAssemblyFile = "GameScripts.dll.bytes";

}  // namespace AOT
