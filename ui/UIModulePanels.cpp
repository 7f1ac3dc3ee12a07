// UIModule: loading, showing, hiding and closing panels, the asynchronous load queue and the
// pending asynchronous hides and closes.
#include <stdexcept>

#include "engine/core/Node.h"
#include "ui/UIModule.h"

namespace Corvane::UI {

// ---- the loaded-panel map ----
int UIModule::LoadPart::Slot(std::string_view path) const {
    auto it = slots.find(path);
    return it == slots.end() ? -1 : it->second;
}

UIModule::LoadPart::LoadId UIModule::LoadPart::IdOf(std::string_view path) const {
    int slot = Slot(path);
    return slot < 0 ? LoadId() : LoadId{slot, panels[size_t(slot)].gen};
}

// panels never shrinks, so a slot once given out stays a valid index. If slot 0 is closed and
// loaded again, its gen goes from 1 to 2 and an id of {0, 1} no longer holds.
bool UIModule::LoadPart::Holds(LoadId id) const {
    if (id.slot < 0) return false;
    const Entry& e = panels[size_t(id.slot)];
    return e.used && e.gen == id.gen;
}

UIPanel* UIModule::LoadPart::PanelOf(LoadId id) const {
    return Holds(id) ? panels[size_t(id.slot)].panel.Get() : nullptr;
}

void UIModule::LoadPart::Add(std::string_view path, UIPanel* panel) {
    if (int taken = Slot(path); taken >= 0) {
        Entry& e = panels[size_t(taken)];
        // A live panel under the same path is refused, since replacing it would leave it with no
        // owner here.
        if (e.panel) throw std::logic_error("The panel " + std::string(path) + " is loaded already");
        e.panel = panel;  // its earlier panel was destroyed behind the module's back
        // The new number ends the ids of the earlier load, although the slot and path stay the
        // same.
        ++e.gen;
        return;
    }
    size_t slot = panels.size();
    // The slot freed last is reused first. With A, B and C in slots 0 to 2, closing B and then A
    // puts the next load in slot 0 and the one after it in slot 1, which also sets the order of
    // ForEachPath.
    if (!freeSlots.empty()) {
        slot = size_t(freeSlots.back());
        freeSlots.pop_back();
    } else {
        panels.emplace_back();
    }
    Entry& e = panels[slot];
    e.path.assign(path);
    e.panel = panel;
    e.used = true;
    ++e.gen;
    slots.emplace(e.path, int(slot));
}

void UIModule::LoadPart::RemovePanel(std::string_view path) {
    auto it = slots.find(path);
    if (it == slots.end()) return;
    const int slot = it->second;
    slots.erase(it);
    Entry& e = panels[size_t(slot)];
    // The entry is emptied before DestroyPanel, so code run by the destruction already finds the
    // path not loaded. gen needs no change, because used alone makes Holds false until the next
    // Add.
    UIPanel* panel = e.panel.Get();
    e.used = false;
    e.panel.Reset();
    freeSlots.push_back(slot);
    if (panel != nullptr) module.Asset().DestroyPanel(panel->node());
}

// ---- loading ----
void UIModule::LoadPart::LoadPanel(int layer, const std::shared_ptr<ShowPanelAsyncOperation>& show_op) {
    const std::string& path = show_op->path;
    // There are three ways on: a loaded panel is shown again, the loader returns a panel at once,
    // or a ticket is queued. An entry whose panel was destroyed finds nothing here and is loaded
    // afresh.
    if (UIPanel* loaded = FindPanel(path)) {
        module.OnShowCallBack(true, loaded, show_op);
        return;
    }
    UIAsset& asset = module.Asset();
    Engine::RectTransform* parent = module.layerPart->GetLayerTransform(module.GetLayerName(layer));
    if (UIPanel* panel = asset.LoadPanel(parent, path)) {
        UILoadComplete(panel, show_op);
        return;
    }
    std::shared_ptr<LoadPanelAsyncOperation> ticket = load_op.Get();
    ticket->parent = parent;
    ticket->show = show_op;
    // A refused ticket is not queued, so it can't hold up the loads behind it in Update.
    if (!asset.LoadPanelAsync(LoadPanelAsyncOperationHandle(ticket)))
        throw std::runtime_error("Can't load ui with Name: " + path);
    _loading = true;
    asyncLoadQueue.PushBack(std::move(ticket));
}

// Only the front ticket is tested, so shows finish in the order they were requested: a second load
// that is done first waits for the first. Input is refused again each frame while tickets remain,
// and accepted in the first frame that starts with an empty queue.
void UIModule::LoadPart::Update() {
    if (!asyncLoadQueue.Empty()) {
        module.layerPart->RefuseRayCast();
        while (!asyncLoadQueue.Empty() && asyncLoadQueue.Front()->isDone()) {
            std::shared_ptr<LoadPanelAsyncOperation> ticket = asyncLoadQueue.PopFront();
            // The result and the show are taken out before the ticket returns to the pool, because
            // callbacks in UILoadComplete may start another load that gets the same ticket.
            Engine::Ref<UIPanel> value = ticket->value;
            std::shared_ptr<ShowPanelAsyncOperation> show = std::move(ticket->show);
            load_op.Set(std::move(ticket));
            UILoadComplete(value.Get(), show);
        }
    } else if (_loading) {
        module.layerPart->AcceptRayCast();
        _loading = false;
    }
}

void UIModule::LoadPart::UILoadComplete(UIPanel* ui, const std::shared_ptr<ShowPanelAsyncOperation>& op) {
    // A failed load brings null. It adds no entry but still goes on to the end of the show, so
    // that its operation completes.
    if (ui != nullptr) {
        // A second Show of a path that loaded meanwhile: the first panel stays, another one goes.
        if (UIPanel* loaded = FindPanel(op->path)) {
            // The loader may deliver the very panel that is already loaded, and that one must not
            // be destroyed.
            if (loaded != ui) module.Asset().DestroyPanel(ui->node());
            module.OnShowCallBack(true, loaded, op);
            return;
        }
        Add(op->path, ui);
    }
    module.UILoadComplete(ui, op);
}

void UIModule::UILoadComplete(UIPanel* ui, const std::shared_ptr<ShowPanelAsyncOperation>& op) {
    const std::string& path = op->path;
    if (ui != nullptr) {
        // Each outside call below may close the panel, so each is followed by a ShowStops test.
        // The Ref covers the other case, a panel destroyed while its path still counts as loaded.
        const LoadPart::LoadId id = loadPart->IdOf(path);
        Engine::Ref<UIPanel> panel(ui);
        ui->SetPath(path);
        layerPart->SetOrder(path, ui);
        IViewBridge& bridge = Bridge();
        bridge.Subscribe(path, ui);
        if (ShowStops(id, op)) return;
        bridge.OnLoad(path);
        if (ShowStops(id, op)) return;
        if (UIPanel* p = panel.Get()) p->SetState(PanelState::OnLoad);
        if (delPart) delPart->OnPanelLoad(path);
        if (ShowStops(id, op)) return;
        if (UIPanel* p = panel.Get()) CallPanelVisibleChange(*p, true);
        if (ShowStops(id, op)) return;
        ui = panel.Get();
    }
    // False, because SetOrder above has already put the panel last in its layer.
    OnShowCallBack(false, ui, op);
}

void UIModule::OnShowCallBack(bool exist, UIPanel* ui, const std::shared_ptr<ShowPanelAsyncOperation>& op) {
    const std::string& path = op->path;
    // Without a panel, no show notices go out and only the check and the completion remain.
    if (ui != nullptr) {
        const LoadPart::LoadId id = loadPart->IdOf(path);
        Engine::Ref<UIPanel> panel(ui);
        if (exist) layerPart->SetAsLastOrder(path, ui);
        Bridge().OnShow(path);
        if (ShowStops(id, op)) return;
        if (UIPanel* p = panel.Get()) p->SetState(PanelState::OnShow);
        if (delPart) delPart->OnPanelShow(path);
        if (ShowStops(id, op)) return;
    }
    EndShow(op);
}

bool UIModule::ShowStops(LoadPart::LoadId id, const std::shared_ptr<ShowPanelAsyncOperation>& op) {
    if (loadPart->Holds(id)) return false;
    // The close has reported the tops; the show still counts, as the close counted it out.
    BeginChangeLayerTopChangeCheck(GetPanelLayer(op->path), check_show);
    // The check was begun just now, so the tops match and only the count can differ. For a
    // full-screen panel that starts at 0, the close makes it -1 and this end brings it back to 0
    // and reports that.
    EndShow(op);
    return true;
}

void UIModule::EndShow(const std::shared_ptr<ShowPanelAsyncOperation>& op) {
    EndChangeLayerTopChangeCheck(GetPanelLayer(op->path), op->path, true, check_show);
    // Completion follows the notices. The pool gets the operation last, because op->path is read
    // until then; callers holding a reference to that path return without reading it again.
    op->SetComplete();
    show_op.Set(op);
}

// ---- show, hide and close ----
PanelAsyncOperationHandle UIModule::Show(std::string_view path) {
    // Both checks precede the delegate notice and the pooled operation, so a module without its
    // bridge or loader fails with nothing begun.
    if (!bridgePart) throw std::logic_error("Please Set Bridge First");
    if (!assetPart) throw std::logic_error("Please Set UILoader First");
    if (delPart) delPart->OnShowPanelRequest(path);
    std::shared_ptr<ShowPanelAsyncOperation> op = show_op.Get();
    op->path.assign(path);
    PanelAsyncOperationHandle handle(op);
    int layer = GetPanelLayer(op->path);
    // This has to come before LoadPanel, which may finish the whole show before it returns. For a
    // queued load the comparison is with the state at the request.
    BeginChangeLayerTopChangeCheck(layer, check_show);
    loadPart->LoadPanel(layer, op);
    return handle;
}

namespace {
// The path of a running Hide or Close, copied before any callback can rename or free the
// panel's own string (a loader may hand the panel out again); nested calls stack theirs above.
class HeldPath {
public:
    HeldPath(PathList& stack, std::string_view path) : stack_(stack), path_(stack.Add(path)) {}
    // Nested calls end before the outer one, so the last entry is this object's own. A copy would
    // remove a second entry, hence the deleted copy operations.
    ~HeldPath() { stack_.RemoveLast(); }
    HeldPath(const HeldPath&) = delete;
    HeldPath& operator=(const HeldPath&) = delete;
    const std::string& path() const { return path_; }

private:
    PathList& stack_;
    const std::string& path_;
};
}  // namespace

// A callback that closes the panel sends that close's notices; the outer operation then stops.
void UIModule::Hide(std::string_view path) {
    const LoadPart::LoadId id = loadPart->IdOf(path);
    UIPanel* ui = loadPart->PanelOf(id);
    if (ui == nullptr) return;
    const HeldPath held(running_paths, path);
    const std::string& p = held.path();
    Engine::Ref<UIPanel> panel(ui);
    int layer = GetPanelLayer(p);
    BeginChangeLayerTopChangeCheck(layer, check_hide);
    Bridge().OnHide(p);
    // The close has already lowered the full-screen count, so stopping here keeps the hide from
    // lowering it again.
    if (PanelGone(id, check_hide)) return;
    if (UIPanel* live = panel.Get()) live->SetState(PanelState::OnHide);
    if (delPart) delPart->OnPanelHide(p);
    if (PanelGone(id, check_hide)) return;
    // The panel stays loaded and in its layer's list after a hide; only Close takes it out.
    EndChangeLayerTopChangeCheck(layer, p, false, check_hide);
}

void UIModule::Close(std::string_view path) {
    const LoadPart::LoadId id = loadPart->IdOf(path);
    UIPanel* ui = loadPart->PanelOf(id);
    if (ui == nullptr) return;
    const HeldPath held(running_paths, path);
    const std::string& p = held.path();
    Engine::Ref<UIPanel> panel(ui);
    int layer = GetPanelLayer(p);
    BeginChangeLayerTopChangeCheck(layer, check_close);
    CallPanelVisibleChange(*ui, false);
    // This also covers the result of CallPanelVisibleChange, which is therefore not used.
    if (PanelGone(id, check_close)) return;
    Bridge().OnClose(p);
    if (PanelGone(id, check_close)) return;
    if (UIPanel* live = panel.Get()) live->SetState(PanelState::OnClose);
    Bridge().UnSubscribe(p);
    if (PanelGone(id, check_close)) return;
    // The panel leaves its layer's list before it is destroyed, while the list entry can still be
    // matched to it. Both removals precede the final check, so the tops it reads are those of the
    // panels that remain.
    layerPart->RemovePanel(p, ui);
    loadPart->RemovePanel(p);
    if (delPart) delPart->OnPanelClose(p);
    EndChangeLayerTopChangeCheck(layer, p, false, check_close);
}

template <class Op>
PanelAsyncOperationHandle UIModule::StartPending(SimpleObjectPool<Op>& pool, std::string_view path, bool hide) {
    if (FindPanel(path) == nullptr) return PanelAsyncOperationHandle(PanelAsyncOperation::Done());
    std::shared_ptr<Op> op = pool.Get();
    op->path.assign(path);
    PanelAsyncOperationHandle handle(op);
    if (hide) Bridge().OnHideAsync(op->path, handle);
    else Bridge().OnCloseAsync(op->path, handle);
    if (delPart && hide) delPart->OnHidePanelAsync(op->path);
    else if (delPart) delPart->OnClosePanelAsync(op->path);
    // Even if the bridge completes the handle at once, the hide or close itself waits for
    // ProcessPendingOperations.
    colse_hide_list.push_back(op);
    return handle;
}

PanelAsyncOperationHandle UIModule::HideAsync(std::string_view path) { return StartPending(hide_op, path, true); }
PanelAsyncOperationHandle UIModule::CloseAsync(std::string_view path) { return StartPending(close_op, path, false); }

void UIModule::ProcessPendingOperations() {
    // Walking backwards lets an entry be erased without moving the ones still to be visited.
    // Operations added by callbacks go to the end, behind the walk, and wait for the next frame.
    for (size_t i = colse_hide_list.size(); i-- > 0;) {
        if (i >= colse_hide_list.size()) continue;  // callbacks shortened the list
        std::shared_ptr<PanelAsyncOperation> op = colse_hide_list[i];
        if (!op->isDone()) continue;
        // Erased before the hide or close runs, because callbacks may change the list and i would
        // then name another entry.
        colse_hide_list.erase(colse_hide_list.begin() + std::ptrdiff_t(i));
        if (auto hide = std::dynamic_pointer_cast<HidePanelAsyncOperation>(op)) {
            Hide(hide->path);
            // Returned only after Hide, which reads the path out of this operation.
            hide_op.Set(std::move(hide));
        } else if (auto close = std::dynamic_pointer_cast<ClosePanelAsyncOperation>(op)) {
            Close(close->path);
            close_op.Set(std::move(close));
        }
    }
}

// ---- bulk closes ----
void UIModule::CloseQueued() {
    while (!close_all_help_queue.Empty()) {
        // The path is moved out of the queue because a callback may start another bulk close,
        // which drains this same queue. The outer loop then finds it empty and ends, and a path
        // that is already closed is passed over by Close.
        std::string path = close_all_help_queue.PopFront();
        Close(path);
    }
}

void UIModule::CloseAll() {
    // The paths are copied first, since Close changes the entries being enumerated. A panel that a
    // callback opens meanwhile stays open unless its path is still queued.
    loadPart->ForEachPath([this](const std::string& path) { close_all_help_queue.PushBack(path); });
    CloseQueued();
}

void UIModule::CloseWithout(std::span<const std::string> paths) {
    if (paths.empty()) {
        CloseAll();
        return;
    }
    loadPart->ForEachPath([this](const std::string& path) { close_all_help_queue.PushBack(path); });
    while (!close_all_help_queue.Empty()) {
        std::string path = close_all_help_queue.PopFront();
        bool kept = false;
        // With A, B and C open and B in paths, A and C are closed. A name in paths that is not
        // open has no effect.
        for (const std::string& keep : paths) kept = kept || keep == path;
        if (!kept) Close(path);
    }
}

void UIModule::CloseByLayer(std::string_view layerName) {
    auto* list = layerPart->FindPanelsByLayerName(layerName);
    // An unknown layer name and a layer that has had no panel look the same here, and both do
    // nothing.
    if (list == nullptr) return;
    for (const Engine::Ref<UIPanel>& ref : *list)
        if (UIPanel* p = ref.Get()) close_all_help_queue.PushBack(p->GetPath());
    CloseQueued();
}

}  // namespace Corvane::UI
