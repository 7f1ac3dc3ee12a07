/*
 * Translates between layer names and their positions in the authored list. An unknown name gives
 * -1, which GetLayerName refuses with an exception, so test the index before passing it back.
 */
#include "ui/UILayerData.h"

#include <stdexcept>

namespace Corvane::UI {

using Engine::DataAsset;
ENGINE_TYPE(UILayerData, DataAsset) { type.Field("layers", &UILayerData::layers); }

int UILayerData::LayerNameToIndex(std::string_view layer) const {
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i] == layer) return int(i);
    // The names are compared exactly, including case.
    return -1;
}

const std::string& UILayerData::GetLayerName(int layer) const {
    if (layer < 0 || size_t(layer) >= layers.size())
        throw std::out_of_range("layer index " + std::to_string(layer) + " is outside the " +
                                std::to_string(layers.size()) + " layer names");
    return layers[size_t(layer)];
}

}  // namespace Corvane::UI
