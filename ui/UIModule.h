// UIModule: the UI framework's update module. The game gives it a loader, a view bridge and an
// optional delegate, asks it for its canvas, and then shows, hides and closes panels by path.
//
// Sections: configuration - canvas, layers and input - panels - visibility queries - the parts
// (LayerChangeCheckData, LayerPart, LoadPart).
//
// Per frame (OnUpdate): the asynchronous load queue, then the pending asynchronous hides and
// closes. Every operation runs on the main thread; delegate and bridge calls may show, hide or
// close panels again. Broken contracts (no loader, bridge, layer data, canvas or scaler where
// one is needed; a bad layer) throw standard exceptions.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/StringMap.h"
#include "core/Module.h"
#include "core/ObjectPool.h"
#include "engine/core/Ref.h"
#include "engine/pool/Pool.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Raycaster.h"
#include "engine/ui/RectTransform.h"
#include "ui/IUIDelegate.h"
#include "ui/IViewBridge.h"
#include "ui/LoadPanelAsyncOperation.h"
#include "ui/PanelAsyncOperation.h"
#include "ui/UIAsset.h"
#include "ui/UIPanel.h"

namespace Corvane::UI {

class Empty4Raycast;

// A list of paths refilled in place: its strings keep their storage across refills, and each
// stays where it is while later ones are added.
class PathList : public Engine::Poolable {
public:
    using const_iterator = std::deque<std::string>::const_iterator;

    void Clear() { count_ = 0; }
    const std::string& Add(std::string_view path);
    void RemoveLast() { --count_; }

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const std::string& operator[](size_t i) const { return store_[i]; }
    const_iterator begin() const { return store_.begin(); }
    const_iterator end() const { return store_.begin() + std::ptrdiff_t(count_); }

private:
    std::deque<std::string> store_;
    size_t count_ = 0;
};

class UIModule : public UpdateModule {
public:
    struct LayerChangeCheckData {
        Engine::Ref<UIPanel> layer_top;       // the top panel of the operation's layer
        Engine::Ref<UIPanel> layer_top_show;  // its top shown panel
        Engine::Ref<UIPanel> top_show;        // the top shown panel of all layers
        int fullScreenCount = 0;
    };

    class LayerPart {
    public:
        explicit LayerPart(UIModule& owner) : module(owner) {}

        std::vector<Engine::Ref<UIPanel>>& GetPanelsByLayerName(std::string_view name);  // made when missing
        std::vector<Engine::Ref<UIPanel>>* FindPanelsByLayerName(std::string_view name);
        void SetOrder(std::string_view path, UIPanel* panel);
        void SetAsLastOrder(std::string_view path, UIPanel* panel);
        void RemovePanel(std::string_view path, UIPanel* panel);
        UIPanel* GetLayerTop(int layer);
        UIPanel* GetLayerTopShow(int layer);
        UIPanel* GetTopShow();

        void CreateLayers(Engine::Canvas& canvas);
        Engine::RectTransform* GetLayerTransform(std::string_view layer) const;  // std::invalid_argument when unknown
        void RefuseRayCast();
        void AcceptRayCast();
        void ForceRefuseRayCast();
        void ForceAcceptRayCast();
        void LegalLayerPanelVisible();  // the visibility pass
        void Clear() { _layers.clear(); }

        // The layer data's own names while it lives, bottom first.
        const std::vector<std::string>& layerNames() const;
        const PathList& visibles() const { return _visibles; }

    private:
        friend class UIModule;
        template <class V>
        using NameMap = Engine::StringMap<V>;

        Engine::RectTransform* CreateLayer(std::string_view name, Engine::Node* canvasNode);

        NameMap<std::vector<Engine::Ref<UIPanel>>> _panelOrders;
        NameMap<Engine::Ref<Engine::RectTransform>> _layers;
        UIModule& module;
        Engine::Ref<Empty4Raycast> raycast;
        Engine::Ref<Engine::BaseRaycaster> raycast_canvas;
        bool _force_show_raycast = false;
        Engine::Ref<UILayerData> layerData;
        PathList _visibles;
        std::uint32_t _passes = 0;  // the visibility passes begun
    };

    class LoadPart {
    public:
        // One load of a path: it stops holding once the path is closed, also when the same
        // panel object is loaded for the path again.
        struct LoadId {
            int slot = -1;
            std::uint32_t gen = 0;
        };

        explicit LoadPart(UIModule& owner) : module(owner) {}

        Engine::Canvas* canvas() const { return canvas_.Get(); }
        void CreateCanvas();
        void DeleteCanvas();
        void LoadPanel(int layer, const std::shared_ptr<ShowPanelAsyncOperation>& show_op);
        void Update();
        UIPanel* FindPanel(std::string_view path) const { return PanelOf(IdOf(path)); }
        bool HasPanel(std::string_view path) const { return Slot(path) >= 0; }
        LoadId IdOf(std::string_view path) const;  // one that holds nothing when path is not loaded
        bool Holds(LoadId id) const;
        UIPanel* PanelOf(LoadId id) const;  // none once id stops holding or its panel is destroyed
        void RemovePanel(std::string_view path);
        // The loaded paths in the map's enumeration order.
        template <class F>
        void ForEachPath(F&& f) const {
            for (const Entry& e : panels)
                if (e.used) f(e.path);
        }

    private:
        // One entry per loaded path; a removed entry's slot is reused by the next one added,
        // as the panel map enumerates. gen counts the loads the slot has held.
        struct Entry {
            std::string path;
            Engine::Ref<UIPanel> panel;
            bool used = false;
            std::uint32_t gen = 0;
        };
        int Slot(std::string_view path) const;
        void Add(std::string_view path, UIPanel* panel);
        void UILoadComplete(UIPanel* ui, const std::shared_ptr<ShowPanelAsyncOperation>& op);

        bool _loading = false;
        UIModule& module;
        Engine::RingQueue<std::shared_ptr<LoadPanelAsyncOperation>> asyncLoadQueue;
        std::vector<Entry> panels;
        std::vector<int> freeSlots;
        Engine::StringMap<int> slots;  // the slot of each loaded path
        Engine::Ref<Engine::Canvas> canvas_;
        SimpleObjectPool<LoadPanelAsyncOperation> load_op;
    };

    UIModule();
    ~UIModule() override;

    // ---- configuration (no checks; a later call replaces the value)
    void SetAsset(std::shared_ptr<UIAsset> asset) { assetPart = std::move(asset); }
    void SetBridge(std::shared_ptr<IViewBridge> bridge) { bridgePart = std::move(bridge); }
    void SetUIDelegate(std::shared_ptr<IUIDelegate> del) { delPart = std::move(del); }

    // ---- canvas, layers and input
    // Once, after SetAsset: the loader's canvas or a new overlay canvas, one layer node per
    // layer name and, on a canvas without a pointer raycaster, the "RayCast" blocker on top.
    void CreateCanvas();
    Engine::Canvas* canvas() const { return canvas_.Get(); }
    // Sets the scaler's match to (screen w / h - min) / (max - min), unclamped.
    void AdaptScreenByCanvasScaler(float min = 0.48f, float max = 0.75f);
    void RefuseRayCast() { layerPart->RefuseRayCast(); }
    void AcceptRayCast() { layerPart->AcceptRayCast(); }
    void ForceRefuseRayCast() { layerPart->ForceRefuseRayCast(); }
    void ForceAcceptRayCast() { layerPart->ForceAcceptRayCast(); }
    const std::vector<std::string>& GetLayerNames() const;
    int LayerNameToIndex(std::string_view layerName) const { return Asset().LayerNameToIndex(layerName); }
    const std::string& GetLayerName(int layer) const { return Asset().GetLayerName(layer); }
    int GetPanelLayer(std::string_view path) const { return Asset().GetPanelLayer(path); }

    // ---- panels
    // Complete on return when the panel was loaded or loads at once; else when its load ends.
    PanelAsyncOperationHandle Show(std::string_view path);
    void Hide(std::string_view path);
    void Close(std::string_view path);
    // Pending until SetComplete and the module's next frame; done at once without a panel.
    PanelAsyncOperationHandle HideAsync(std::string_view path);
    PanelAsyncOperationHandle CloseAsync(std::string_view path);
    void CloseAll();
    void CloseWithout(std::span<const std::string> paths);  // none or empty: CloseAll
    void CloseByLayer(std::string_view layerName);
    bool GetIsPanelOpen(std::string_view path) const { return loadPart->HasPanel(path); }
    UIPanel* FindPanel(std::string_view path) const { return loadPart->FindPanel(path); }

    // ---- visibility queries
    UIPanel* GetLayerTop(int layer) { return layerPart->GetLayerTop(layer); }
    UIPanel* GetLayerTopShow(int layer) { return layerPart->GetLayerTopShow(layer); }
    UIPanel* GetTopShow() { return layerPart->GetTopShow(); }
    // The live list of the visible panels' paths, top first, refilled by each visibility pass.
    const PathList& GetVisibleList() const { return layerPart->visibles(); }
    // The visible paths from the first whose layer is at most layer: one list, refilled by each call.
    const PathList& GetVisibleListUnder(int layer);

protected:
    void Awake() override;
    void OnDispose() override;
    void OnUpdate() override;

private:
    UIAsset& Asset() const;        // std::logic_error "Please Set UILoader First" without one
    IViewBridge& Bridge() const;   // std::logic_error "Please Set Bridge First" without one

    void BeginChangeLayerTopChangeCheck(int layer, LayerChangeCheckData& data);
    void EndChangeLayerTopChangeCheck(int layer, std::string_view path, bool show, LayerChangeCheckData& data);
    void CalcHideSceneCount(std::string_view path, bool show);
    bool CallPanelVisibleChange(UIPanel& panel, bool visible);  // false once a callback closed the panel
    // True, with the check ended without notices, once a callback has closed the load id.
    bool PanelGone(LoadPart::LoadId id, LayerChangeCheckData& data);
    void UILoadComplete(UIPanel* ui, const std::shared_ptr<ShowPanelAsyncOperation>& op);
    void OnShowCallBack(bool exist, UIPanel* panel, const std::shared_ptr<ShowPanelAsyncOperation>& op);
    // True, with the show ended and its operation complete, once a callback has closed the load id.
    bool ShowStops(LoadPart::LoadId id, const std::shared_ptr<ShowPanelAsyncOperation>& op);
    void EndShow(const std::shared_ptr<ShowPanelAsyncOperation>& op);  // the change check, then completion
    // HideAsync and CloseAsync: the operation waits in colse_hide_list for its completion.
    template <class Op>
    PanelAsyncOperationHandle StartPending(SimpleObjectPool<Op>& pool, std::string_view path, bool hide);
    void ProcessPendingOperations();
    void CloseQueued();  // closes every path of close_all_help_queue in order

    std::unique_ptr<LoadPart> loadPart;
    std::unique_ptr<LayerPart> layerPart;
    std::shared_ptr<UIAsset> assetPart;
    std::shared_ptr<IViewBridge> bridgePart;
    std::shared_ptr<IUIDelegate> delPart;
    Engine::Ref<Engine::Canvas> canvas_;
    SimpleObjectPool<ShowPanelAsyncOperation> show_op;
    int _fullScreenCount = 0;
    LayerChangeCheckData check_show, check_hide, check_close;
    SimpleObjectPool<ClosePanelAsyncOperation> close_op;
    SimpleObjectPool<HidePanelAsyncOperation> hide_op;
    std::vector<std::shared_ptr<PanelAsyncOperation>> colse_hide_list;
    Engine::RingQueue<std::string> close_all_help_queue;
    std::shared_ptr<PathList> help_under;
    PathList running_paths;  // the paths of the running Hide and Close calls, innermost last
};

}  // namespace Corvane::UI
