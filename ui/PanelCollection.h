// PanelCollection: the authored panel table (per panel: path, layer index, full-screen flag),
// looked up by path once ListToMap has run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/StringMap.h"

namespace Corvane::UI {

struct PanelCollection {
    struct Data {
        std::string path;
        bool isResourcePath = false;  // read by nobody
        int32_t layer = 0;            // index into the layer names
        bool fullScreen = false;

        std::string_view name() const { return {}; }  // always empty
    };

    std::vector<Data> datas;

    // Builds the path map from datas; std::invalid_argument for an empty or repeated path,
    // leaving the map empty.
    void ListToMap();
    const Data* GetData(std::string_view path) const;  // none when the path is not in the map

private:
    Engine::StringMap<size_t> map;  // path -> index in datas
};

}  // namespace Corvane::UI
