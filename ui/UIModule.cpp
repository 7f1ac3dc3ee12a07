// UIModule: construction, the canvas and its layers, input blocking, the scaler, the change
// checks with their delegate notices, and the visibility pass. Panel operations: UIModulePanels.cpp.
#include "ui/UIModule.h"

#include <cmath>
#include <stdexcept>
#include <unordered_set>

#include "engine/core/Node.h"
#include "engine/ui/Screen.h"
#include "ui/Empty4Raycast.h"

namespace Corvane::UI {

// Clear only resets the count, so a refill overwrites old strings first. With three strings stored
// and count_ at 1, Add assigns to store_[1]; a fourth string is made only once count_ is 3.
const std::string& PathList::Add(std::string_view path) {
    if (count_ == store_.size()) store_.emplace_back();
    return store_[count_++].assign(path);
}

// ---- construction and disposal ----
UIModule::UIModule() : help_under(StaticPool<PathList>::Get()) {}
UIModule::~UIModule() = default;

// The parts exist from here on. The header's inline forwards call them without a null test, so
// canvas, panel and input calls must come after Awake.
void UIModule::Awake() {
    layerPart = std::make_unique<LayerPart>(*this);
    loadPart = std::make_unique<LoadPart>(*this);
    check_show = {};
    check_hide = {};
    check_close = {};
}

void UIModule::OnDispose() {
    if (bridgePart) bridgePart->Dispose();
    layerPart->Clear();
    loadPart->DeleteCanvas();
}

void UIModule::OnUpdate() {
    loadPart->Update();
    ProcessPendingOperations();
}

UIAsset& UIModule::Asset() const {
    if (!assetPart) throw std::logic_error("Please Set UILoader First");
    return *assetPart;
}

IViewBridge& UIModule::Bridge() const {
    if (!bridgePart) throw std::logic_error("Please Set Bridge First");
    return *bridgePart;
}

const std::vector<std::string>& UIModule::GetLayerNames() const { return Asset().GetLayerNames(); }

// ---- canvas and layers ----
void UIModule::CreateCanvas() {
    // The checks in this function come before the first node is made, so a throw from one of them
    // leaves the module as it was.
    UIAsset& asset = Asset();
    if (!asset.layer) throw std::logic_error("UIAsset layer can not be null");
    // canvas_ is set last. If CreateLayers throws, only loadPart knows the canvas, so both are
    // asked in order to refuse a second run.
    if (canvas_ || loadPart->canvas()) throw std::logic_error("CreateCanvas runs once per module");
    // Transforms and panel lists are keyed by layer name, not by index. Two layers named "Pop"
    // would share one panel list and so report the same top panel.
    std::unordered_set<std::string_view> seen;
    for (const std::string& name : asset.GetLayerNames())
        if (!seen.insert(name).second) throw std::invalid_argument("The layer name " + name + " is listed twice");
    loadPart->CreateCanvas();
    layerPart->CreateLayers(*loadPart->canvas());
    canvas_ = loadPart->canvas();
}

// A loader's canvas is renamed and otherwise keeps the components it has. It may lack a raycaster,
// which CreateLayers makes up for, or a scaler, without which AdaptScreenByCanvasScaler throws.
void UIModule::LoadPart::CreateCanvas() {
    Engine::Canvas* c = module.Asset().GetCanvas();
    Engine::Node* n = c ? c->node() : nullptr;
    if (c != nullptr) {
        n->name(module.name());
    } else {
        n = Engine::Node::Create(module.name());
        n->AddComponent<Engine::RectTransform>();
        c = n->AddComponent<Engine::Canvas>();
        n->AddComponent<Engine::CanvasScaler>();
        n->AddComponent<Engine::GraphicRaycaster>();
        c->renderMode(Engine::RenderMode::ScreenSpaceOverlay);
    }
    canvas_ = c;
}

void UIModule::LoadPart::DeleteCanvas() {
    // A canvas that came from the loader is destroyed here as well. The test skips one that is
    // already gone.
    if (Engine::Canvas* c = canvas_.Get()) Engine::Object::Destroy(c->node());
    canvas_.Reset();
}

// Without live layer data the list is empty, so GetTopShow returns null and the visibility pass
// lists nothing. The static keeps the returned reference valid.
const std::vector<std::string>& UIModule::LayerPart::layerNames() const {
    static const std::vector<std::string> none;
    UILayerData* data = layerData.Get();
    return data ? data->layers : none;
}

void UIModule::LayerPart::CreateLayers(Engine::Canvas& canvas) {
    layerData = module.Asset().layer;
    Engine::Node* canvasNode = canvas.node();
    raycast_canvas = canvasNode->GetComponent<Engine::BaseRaycaster>();
    // A blocker is needed only when there is no raycaster to switch off. With a raycaster, RayCast
    // is an ordinary layer name.
    const bool blocker = !raycast_canvas;
    for (const std::string& name : layerNames())
        if (blocker && name == UILayerData::rayCast_layer)
            throw std::invalid_argument("The layer name RayCast is taken by the input blocker");
    for (const std::string& name : layerNames()) CreateLayer(name, canvasNode);
    if (blocker) {
        // Made after the named layers, so that it lies over them. It is not in layerNames(), so it
        // has no index and the top-panel searches never visit it.
        Engine::RectTransform* layer = CreateLayer(UILayerData::rayCast_layer, canvasNode);
        raycast = layer->node()->AddComponent<Empty4Raycast>();
    }
    AcceptRayCast();
}

Engine::RectTransform* UIModule::LayerPart::CreateLayer(std::string_view name, Engine::Node* canvasNode) {
    Engine::Node* n = Engine::Node::Create(std::string(name), canvasNode);
    auto* t = n->AddComponent<Engine::RectTransform>();
    // Anchors at opposite corners with a zero sizeDelta make the layer as large as its parent:
    // under a 1920 by 1080 canvas it is 1920 by 1080, and it follows later size changes.
    t->anchorMin({0, 0});
    t->anchorMax({1, 1});
    t->localPosition({0, 0, 0});
    t->sizeDelta({0, 0});
    t->localRotation({0, 0, 0, 1});
    t->localScale({1, 1, 1});
    _layers.emplace(std::string(name), t);
    return t;
}

Engine::RectTransform* UIModule::LayerPart::GetLayerTransform(std::string_view layer) const {
    auto it = _layers.find(layer);
    if (it == _layers.end()) throw std::invalid_argument("No layer named " + std::string(layer));
    Engine::RectTransform* t = it->second.Get();
    if (t == nullptr) throw std::logic_error("The layer " + std::string(layer) + " is gone");
    return t;
}

// ---- input blocking ----
void UIModule::LayerPart::RefuseRayCast() {
    // The two ways have opposite signs: the raycaster is disabled, so it finds nothing, while the
    // blocker is made a target, so it catches the input itself.
    if (Engine::BaseRaycaster* r = raycast_canvas.Get()) r->enabled(false);
    else if (Empty4Raycast* b = raycast.Get()) b->raycastTarget(true);
}

// Refusals are not counted: one call undoes any number of RefuseRayCast calls. It does nothing
// while a forced refusal stands, so the end of a load queue can't lift that.
void UIModule::LayerPart::AcceptRayCast() {
    if (_force_show_raycast) return;
    if (Engine::BaseRaycaster* r = raycast_canvas.Get()) r->enabled(true);
    else if (Empty4Raycast* b = raycast.Get()) b->raycastTarget(false);
}

void UIModule::LayerPart::ForceRefuseRayCast() {
    _force_show_raycast = true;
    RefuseRayCast();
}

void UIModule::LayerPart::ForceAcceptRayCast() {
    // The flag must be cleared first, or AcceptRayCast would return at once.
    _force_show_raycast = false;
    AcceptRayCast();
}

void UIModule::AdaptScreenByCanvasScaler(float min, float max) {
    Engine::Canvas* c = canvas_.Get();
    if (c == nullptr) throw std::logic_error("AdaptScreenByCanvasScaler needs the canvas");
    auto* scaler = c->node()->GetComponent<Engine::CanvasScaler>();
    if (scaler == nullptr) throw std::logic_error("AdaptScreenByCanvasScaler needs a canvas scaler");
    // A 1080 by 1920 screen with the default bounds gives (0.5625 - 0.48) / 0.27, about 0.31.
    // Equal bounds or a zero height give no finite value, and the scaler then keeps its present
    // match.
    const float match = (float(Engine::Screen::width()) / float(Engine::Screen::height()) - min) / (max - min);
    if (std::isfinite(match)) scaler->matchWidthOrHeight(match);
}

// ---- per-layer lists ----
std::vector<Engine::Ref<UIPanel>>& UIModule::LayerPart::GetPanelsByLayerName(std::string_view name) {
    auto it = _panelOrders.find(name);
    if (it == _panelOrders.end()) it = _panelOrders.emplace(std::string(name), std::vector<Engine::Ref<UIPanel>>()).first;
    return it->second;
}

std::vector<Engine::Ref<UIPanel>>* UIModule::LayerPart::FindPanelsByLayerName(std::string_view name) {
    auto it = _panelOrders.find(name);
    return it == _panelOrders.end() ? nullptr : &it->second;
}

void UIModule::LayerPart::SetOrder(std::string_view path, UIPanel* panel) {
    GetPanelsByLayerName(module.GetLayerName(module.GetPanelLayer(path)));
    SetAsLastOrder(path, panel);
}

void UIModule::LayerPart::SetAsLastOrder(std::string_view path, UIPanel* panel) {
    auto& list = GetPanelsByLayerName(module.GetLayerName(module.GetPanelLayer(path)));
    Engine::Ref<UIPanel> ref(panel);
    // The old entry goes first, so a panel is listed once. Showing A again in [A, B, C] gives [B,
    // C, A] and passes 3 as the sibling index.
    for (auto it = list.begin(); it != list.end(); ++it)
        if (*it == ref) {
            list.erase(it);
            break;
        }
    list.push_back(ref);
    panel->SetSiblingIndex(int(list.size()));
}

void UIModule::LayerPart::RemovePanel(std::string_view path, UIPanel* panel) {
    auto* list = FindPanelsByLayerName(module.GetLayerName(module.GetPanelLayer(path)));
    if (list == nullptr) return;
    Engine::Ref<UIPanel> ref(panel);
    for (auto it = list->begin(); it != list->end(); ++it)
        if (*it == ref) {
            list->erase(it);
            return;
        }
}

// Hidden panels count here, unlike in GetLayerTopShow: with A shown below a hidden B, this returns
// B and the other returns A.
UIPanel* UIModule::LayerPart::GetLayerTop(int layer) {
    auto* list = FindPanelsByLayerName(module.GetLayerName(layer));
    return list == nullptr || list->empty() ? nullptr : list->back().Get();
}

UIPanel* UIModule::LayerPart::GetLayerTopShow(int layer) {
    auto* list = FindPanelsByLayerName(module.GetLayerName(layer));
    if (list == nullptr) return nullptr;
    // The test comes before the decrement, so the body sees size - 1 down to 0 and an empty list
    // never wraps the unsigned index.
    for (size_t i = list->size(); i-- > 0;)
        if (UIPanel* p = (*list)[i].Get(); p != nullptr && p->show()) return p;
    return nullptr;
}

UIPanel* UIModule::LayerPart::GetTopShow() {
    for (size_t i = layerNames().size(); i-- > 0;)
        if (UIPanel* p = GetLayerTopShow(int(i))) return p;
    return nullptr;
}

// ---- change checks ----
void UIModule::BeginChangeLayerTopChangeCheck(int layer, LayerChangeCheckData& data) {
    // This must run before the operation changes any list or panel state, since
    // EndChangeLayerTopChangeCheck compares its own readings with these.
    data.layer_top = layerPart->GetLayerTop(layer);
    data.layer_top_show = layerPart->GetLayerTopShow(layer);
    data.top_show = layerPart->GetTopShow();
    data.fullScreenCount = _fullScreenCount;
}

void UIModule::CalcHideSceneCount(std::string_view path, bool show) {
    if (Asset().GetPanelFullScreen(path)) _fullScreenCount += show ? 1 : -1;
}

namespace {
std::string_view PathOf(const UIPanel* p) { return p ? std::string_view(p->GetPath()) : std::string_view(); }

// An end that follows without a new begin, as when two loading shows share check_show, compares
// with empty tops and a count of -1. It then reports the layer's present tops, if any, and the
// full-screen count.
void ResetCheck(UIModule::LayerChangeCheckData& data) {
    data.layer_top.Reset();
    data.layer_top_show.Reset();
    data.fullScreenCount = -1;
}
}  // namespace

void UIModule::EndChangeLayerTopChangeCheck(int layer, std::string_view path, bool show, LayerChangeCheckData& data) {
    // The count moves before anything is compared, so that the last test below can see the change.
    CalcHideSceneCount(path, show);
    // Callbacks below may start other operations; each notice reads what it reports afresh.
    Engine::Ref<UIPanel> layer_top = layerPart->GetLayerTop(layer);
    Engine::Ref<UIPanel> layer_top_show = layerPart->GetLayerTopShow(layer);
    Engine::Ref<UIPanel> top_show = layerPart->GetTopShow();
    if (!(top_show == data.top_show) && delPart) {
        if (UIPanel* p = top_show.Get()) delPart->OnTopShowChange(GetPanelLayer(p->GetPath()), p->GetPath());
        else delPart->OnTopShowChange(0, {});
    }
    if (!(layer_top == data.layer_top) && delPart) delPart->OnLayerTopChange(layer, PathOf(layer_top.Get()));
    if (!(layer_top_show == data.layer_top_show)) {
        if (delPart) delPart->OnLayerTopShowChange(layer, PathOf(layer_top_show.Get()));
        // The pass runs with or without a delegate, but only when the layer's top shown panel
        // differs from the one noted at the start.
        layerPart->LegalLayerPanelVisible();
    }
    if (_fullScreenCount != data.fullScreenCount && delPart)
        delPart->OnFullScreenCount(_fullScreenCount > 0, _fullScreenCount);
    ResetCheck(data);
}

bool UIModule::PanelGone(LoadPart::LoadId id, LayerChangeCheckData& data) {
    if (loadPart->Holds(id)) return false;
    ResetCheck(data);
    return true;
}

bool UIModule::CallPanelVisibleChange(UIPanel& panel, bool visible) {
    // Taken before the delegate runs, because afterwards the panel may be destroyed and its path
    // unreadable.
    const LoadPart::LoadId id = loadPart->IdOf(panel.GetPath());
    if (delPart) delPart->OnVisibleChange(panel.GetPath(), visible);
    // A delegate that closed the panel meanwhile: its close has told the bridge.
    if (!loadPart->Holds(id)) return false;
    if (!bridgePart) return true;
    if (visible) bridgePart->OnBecameVisible(panel.GetPath());
    else bridgePart->OnBecameInvisible(panel.GetPath());
    return true;
}

// ---- the visibility pass ----
void UIModule::LayerPart::LegalLayerPanelVisible() {
    // Panels are visited from the top layer down and from the last of each list to the first. With
    // A in Mid below a full-screen B and then C in Pop, all shown, the list becomes C, B and A
    // turns invisible.
    ++_passes;
    _visibles.Clear();
    bool clearAbove = true;
    // Callbacks may change the lists; every step re-reads their length and stays inside them.
    // A layer's list, once made, stays where it is for the module's life.
    for (size_t l = layerNames().size(); l-- > 0;) {
        if (l >= layerNames().size()) continue;
        std::vector<Engine::Ref<UIPanel>>* list = FindPanelsByLayerName(layerNames()[l]);
        if (list == nullptr) continue;
        for (size_t i = list->size(); i-- > 0;) {
            // If callbacks cut the list from five to two while i is 3, the walk goes on at index
            // 1. An emptied list ends this layer.
            if (i >= list->size()) {
                if (list->empty()) break;
                i = list->size() - 1;
            }
            UIPanel* panel = (*list)[i].Get();
            if (panel == nullptr) continue;
            const bool visible = clearAbove && panel->show();
            if (panel->SwitchVisible(visible)) {
                // A nested pass clears and refills _visibles, so going on after one would add
                // paths a second time. An unchanged number means the close ran no pass, and this
                // one must finish.
                const std::uint32_t pass = _passes;
                // A delegate that closed the panel: a pass run inside its close has listed the rest.
                if (!module.CallPanelVisibleChange(*panel, visible)) {
                    if (pass != _passes) return;
                    continue;
                }
            }
            if (visible) {
                _visibles.Add(panel->GetPath());
                if (module.Asset().GetPanelFullScreen(panel->GetPath())) clearAbove = false;
            }
        }
    }
}

const PathList& UIModule::GetVisibleListUnder(int layer) {
    help_under->Clear();
    bool taking = false;
    // The source runs from the top layer down, so after the first match the rest needs no test.
    // For layers 5, 4, 2, 1 and a limit of 3, the last two are taken.
    for (const std::string& path : layerPart->visibles()) {
        if (!taking && GetPanelLayer(path) > layer) continue;
        taking = true;
        help_under->Add(path);
    }
    return *help_under;
}

}  // namespace Corvane::UI
