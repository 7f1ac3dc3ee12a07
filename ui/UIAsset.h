// UIAsset: the game's UI loader. It hands the module panels by path, at once or through a
// ticket, knows each panel's layer and full-screen flag from its panel table, and names the
// layers through its layer data.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "ui/LoadPanelAsyncOperation.h"
#include "ui/PanelCollection.h"
#include "ui/UILayerData.h"

namespace Engine {
class Canvas;
class Node;
class RectTransform;
}  // namespace Engine

namespace Corvane::UI {

class UIPanel;

class UIAsset {
public:
    // A none layer writes "UIAsset layer can not be null" (the loader is still made); a given
    // collection is copied and mapped (std::invalid_argument for an empty or repeated path).
    UIAsset(UILayerData* layer, const PanelCollection* collection);
    virtual ~UIAsset() = default;

    Engine::Ref<UILayerData> layer;
    std::optional<PanelCollection> collection;

    // ---- loading
    // The panel placed under parent, or none when it cannot be loaded at once.
    virtual UIPanel* LoadPanel(Engine::RectTransform* parent, std::string_view path) = 0;
    // True when a load started: the loader later places the panel under op.parent() and
    // calls op.SetValue (none for a failed load). False when it cannot.
    virtual bool LoadPanelAsync(const LoadPanelAsyncOperationHandle& op) = 0;
    virtual void DestroyPanel(Engine::Node* node);  // destroys the node
    virtual Engine::Canvas* GetCanvas() { return nullptr; }  // a loader may supply the canvas

    // ---- the panel table
    virtual int GetPanelLayer(std::string_view path) const;        // 0 without an entry
    virtual bool GetPanelFullScreen(std::string_view path) const;  // false without an entry
    const PanelCollection::Data* GetData(std::string_view path) const;

    // ---- layers, through the layer data while it lives
    // std::logic_error once the layer data is gone, std::out_of_range for a bad index.
    virtual const std::string& GetLayerName(int layerIndex) const;
    virtual int LayerNameToIndex(std::string_view layerName) const;  // -1 without layer data
    // The layer data's own list; an empty list once it is gone.
    const std::vector<std::string>& GetLayerNames() const;
};

}  // namespace Corvane::UI
