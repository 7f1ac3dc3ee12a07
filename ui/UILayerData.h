// UILayerData: the authored list of layer names, bottom first. The UI module builds one layer
// node per name and keeps panels on them by index.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/data/DataAsset.h"

namespace Corvane::UI {

class UILayerData : public Engine::DataAsset {
public:
    static constexpr std::string_view rayCast_layer = "RayCast";  // the input blocker's layer

    std::vector<std::string> layers{"Background", "Mid", "Pop", "Guide", "Toast", "Top"};

    std::vector<std::string>& GetLayerNames() { return layers; }
    int LayerNameToIndex(std::string_view layer) const;  // the first equal name, or -1
    // std::out_of_range for an index outside the list.
    const std::string& GetLayerName(int layer) const;
};

}  // namespace Corvane::UI
