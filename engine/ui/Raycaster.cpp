/*
 * Turns a screen point into an ordered list of hit graphics and delivers clicks from it.
 * Raycasters enter and leave a shared list as they are enabled and disabled, and RaycastAll asks
 * each one in that list before sorting what they appended. Click follows the front hit alone,
 * climbing from its node towards the root until a handler takes the click.
 */
#include "engine/ui/Raycaster.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Engine {
namespace {
std::vector<BaseRaycaster*>& Enabled() {
    // Built on first use, so it exists before the first raycaster registers, whatever the order of
    // static initialization.
    static std::vector<BaseRaycaster*> list;
    return list;
}

// The raycasters and the scratch list of hits are main-thread state; Click copies what it needs.
std::vector<RaycastResult>& Scratch() {
    static std::vector<RaycastResult> results;
    return results;
}

// The position in enable order; a raycaster that is not listed gets the list's size, above those
// that are.
int RaycasterRank(const BaseRaycaster* r) {
    const auto& all = Enabled();
    return int(std::find(all.begin(), all.end(), r) - all.begin());
}
}  // namespace

// ---- raycasters

void BaseRaycaster::OnEnable() { Enabled().push_back(this); }

// Erasing keeps the order of the rest, so a raycaster that is disabled and enabled again moves to
// the end and wins ties in sorting order.
void BaseRaycaster::OnDisable() { std::erase(Enabled(), this); }

void GraphicRaycaster::Raycast(Vector2 screenPoint, std::vector<RaycastResult>& results) {
    const Canvas* canvas = GetComponent<Canvas>();
    if (!isActiveAndEnabled() || canvas == nullptr) return;
    hits_.clear();
    Collect(!CanvasGroup::BlocksRaycasts(node()->parent()), screenPoint);
    // Collect leaves draw order, so it is read backwards: for a panel and then its button, the
    // button goes first with depth 1, the panel second with depth 0.
    for (size_t i = hits_.size(); i-- > 0;)
        results.push_back(RaycastResult{hits_[i], this, canvas->sortingOrder(), int(i)});
}

// Depth first with a stack of its own, parents before children, siblings in order. Each node is
// placed in its parent's placement on the way down, so no node walks its ancestors.
void GraphicRaycaster::Collect(bool blockedAbove, Vector2 screenPoint) {
    stack_.clear();
    stack_.push_back(Step{node(), {}, blockedAbove});
    while (!stack_.empty()) {
        // A copy, because the pop ends the slot's life and the pushes below may reallocate the
        // stack.
        const Step step = stack_.back();
        stack_.pop_back();
        const Node& node = *step.node;
        if (!node.activeInHierarchy()) continue;
        const RectTransform* transform = nullptr;
        Graphic* graphic = nullptr;
        bool blocked = step.blocked;
        for (Component* c : node.components()) {
            const std::type_info* kind = c->OnePerNodeKind();
            if (kind == &typeid(RectTransform)) {
                transform = static_cast<const RectTransform*>(c);
            } else if (kind == &typeid(Graphic)) {
                graphic = static_cast<Graphic*>(c);
            } else if (kind == &typeid(CanvasGroup)) {
                auto* group = static_cast<const CanvasGroup*>(c);
                if (group->isActiveAndEnabled() && !group->blocksRaycasts()) blocked = true;
            }
        }
        if (blocked) continue;  // nothing below takes hits either
        // Stays off the canvas when the node has no rect transform; PlaceIn hands that on, so
        // rects placed below it contain no point.
        RectTransform::Placement placement;
        if (transform != nullptr)
            placement = &node == this->node() ? transform->ComputePlacement() : transform->PlaceIn(step.parent);
        if (graphic != nullptr && transform != nullptr && graphic->isActiveAndEnabled() && graphic->raycastTarget() &&
            placement.Contains(screenPoint) && graphic->PassesHitFilters(screenPoint))
            hits_.push_back(graphic);
        const std::span<Node* const> children = node.children();
        // Pushed last to first, so that the first child is popped, and drawn, first.
        for (size_t i = children.size(); i-- > 0;) stack_.push_back(Step{children[i], placement, blocked});
    }
}

// ---- pointer input

void PointerInput::RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& results) {
    // Hits the caller already had stay in front, unsorted.
    const size_t first = results.size();
    for (BaseRaycaster* r : Enabled()) r->Raycast(screenPoint, results);
    std::sort(results.begin() + std::ptrdiff_t(first), results.end(),
                     [](const RaycastResult& a, const RaycastResult& b) {
                         if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
                         if (a.module != b.module) return RaycasterRank(a.module) > RaycasterRank(b.module);
                         return a.depth > b.depth;
                     });
}

bool PointerInput::Click(Vector2 screenPoint) {
    std::vector<RaycastResult>& results = Scratch();
    results.clear();
    RaycastAll(screenPoint, results);
    if (results.empty()) return false;
    for (const Node* n = results.front().graphic->node(); n != nullptr; n = n->parent())
        for (Component* c : n->components())
            if (auto* handler = dynamic_cast<IPointerClickHandler*>(c); handler != nullptr && c->isActiveAndEnabled()) {
                // Nothing of the walk is read after this call, so the handler may change the tree.
                handler->OnPointerClick();
                return true;
            }
    return false;
}

}  // namespace Engine
