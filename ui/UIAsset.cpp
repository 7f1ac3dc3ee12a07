/*
 * Answers the UI module's questions about panels and layers from two sources: a private copy of
 * the panel table and a handle to the layer data. Lookups fall back to defaults when a source or
 * an entry is absent, except GetLayerName, which throws.
 */
#include "ui/UIAsset.h"

#include <stdexcept>

#include "core/Log.h"
#include "engine/core/Node.h"

namespace Corvane::UI {

UIAsset::UIAsset(UILayerData* layerData, const PanelCollection* panels) : layer(layerData) {
    if (!layer) Log::FE("UIAsset layer can not be null");
    if (panels != nullptr) {
        collection = *panels;
        // Rebuilds the map from the copied entries; later edits to the caller's table are not seen
        // here.
        collection->ListToMap();
    }
}

void UIAsset::DestroyPanel(Engine::Node* node) { Engine::Object::Destroy(node); }

const PanelCollection::Data* UIAsset::GetData(std::string_view path) const {
    return collection ? collection->GetData(path) : nullptr;
}

int UIAsset::GetPanelLayer(std::string_view path) const {
    const PanelCollection::Data* data = GetData(path);
    // Index 0 is also the first layer name, so a path without an entry counts as belonging to the
    // bottom layer.
    return data ? data->layer : 0;
}

bool UIAsset::GetPanelFullScreen(std::string_view path) const {
    const PanelCollection::Data* data = GetData(path);
    return data ? data->fullScreen : false;
}

const std::string& UIAsset::GetLayerName(int layerIndex) const {
    UILayerData* data = layer.Get();
    if (data == nullptr) throw std::logic_error("UIAsset layer can not be null");
    return data->GetLayerName(layerIndex);
}

int UIAsset::LayerNameToIndex(std::string_view layerName) const {
    UILayerData* data = layer.Get();
    return data ? data->LayerNameToIndex(layerName) : -1;
}

const std::vector<std::string>& UIAsset::GetLayerNames() const {
    static const std::vector<std::string> none;
    UILayerData* data = layer.Get();
    return data ? data->layers : none;
}

}  // namespace Corvane::UI
