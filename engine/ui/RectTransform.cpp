/*
 * Derives rectangles and screen mappings from the stored anchors, pivot, position and size. No
 * result is cached: a query climbs to the root canvas or the topmost connected rect, then places
 * each rect inside its parent's on the way back down. The offsets and the local position are views
 * of the same stored fields, so their setters rewrite those fields.
 */
#include "engine/ui/RectTransform.h"

#include <vector>

#include "engine/core/Node.h"
#include "engine/data/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Screen.h"

namespace Engine {
namespace {
// Null for a nested canvas too, whose node is then laid out like an ordinary rect.
const Canvas* DrivingCanvas(const RectTransform& t) {
    const Canvas* canvas = t.GetComponent<Canvas>();
    return canvas != nullptr && canvas->isRootCanvas() ? canvas : nullptr;
}

// Looks at the direct parent only: a node without a rect transform in between cuts the chain.
const RectTransform* ParentTransform(const RectTransform& t) {
    const Node* n = t.node();
    return n != nullptr && n->parent() != nullptr ? n->parent()->GetComponent<RectTransform>() : nullptr;
}
}  // namespace

// ---- derived values

Vector2 RectTransform::offsetMin() const { return anchoredPosition_ - Vector2::Scale(sizeDelta_, pivot_); }

// The pivot moves by the share of the change that keeps the upper-right corner still. With size
// 100, pivot 0.5 and position 0, moving the minimum from -50 to -70 gives size 120 and position
// -10, so the maximum stays at 50.
void RectTransform::offsetMin(Vector2 v) {
    const Vector2 change = v - offsetMin();
    sizeDelta_ -= change;
    anchoredPosition_ += Vector2::Scale(change, Vector2::one() - pivot_);
}

Vector2 RectTransform::offsetMax() const {
    return anchoredPosition_ + Vector2::Scale(sizeDelta_, Vector2::one() - pivot_);
}

// The mirror case: with the same start, moving the maximum from 50 to 80 gives size 130 and
// position 15, and the minimum stays at -50.
void RectTransform::offsetMax(Vector2 v) {
    const Vector2 change = v - offsetMax();
    sizeDelta_ += change;
    anchoredPosition_ += Vector2::Scale(change, pivot_);
}

Rect RectTransform::ParentRect() const {
    const RectTransform* parent = ParentTransform(*this);
    return parent != nullptr ? parent->rect() : Rect();
}

// The point between the anchors, at the pivot's fraction, in the parent's space. With a parent
// from x = -540, 1080 wide, anchors 0 and 1 and pivot 0.25, it is -540 + 270 = -270.
Vector2 RectTransform::AnchorReference(const Rect& parent) const {
    const Vector2 anchor = anchorMin_ + Vector2::Scale(anchorMax_ - anchorMin_, pivot_);
    return parent.position() + Vector2::Scale(parent.size(), anchor);
}

Vector3 RectTransform::localPosition() const {
    if (IsDrivenByCanvas()) {
        const Vector2 at = Vector2::Scale(Vector2(float(Screen::width()), float(Screen::height())), pivot_);
        return {at.x, at.y, positionZ_};
    }
    const Vector2 at = AnchorReference(ParentRect()) + anchoredPosition_;
    return {at.x, at.y, positionZ_};
}

// Depth is stored even on a driven rect, while x and y are dropped there because the screen size
// and pivot decide them.
void RectTransform::localPosition(Vector3 v) {
    positionZ_ = v.z;
    if (IsDrivenByCanvas()) return;
    anchoredPosition_ = Vector2(v) - AnchorReference(ParentRect());
}

Rect RectTransform::rect() const { return ComputePlacement().rect; }

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
    const Rect r = rect();
    return {Vector3(r.xMin(), r.yMin()), Vector3(r.xMin(), r.yMax()), Vector3(r.xMax(), r.yMax()),
            Vector3(r.xMax(), r.yMin())};
}

RectTransform::Placement RectTransform::ComputePlacement() const {
    // Up to the rect placed on its own (the root canvas's, or one without a rect above), then
    // each placed in its parent's on the way down. The chain keeps its capacity across calls
    // (nothing inside calls back here), so a steady layout allocates nothing.
    static std::vector<const RectTransform*> chain;
    chain.clear();
    const RectTransform* top = this;
    const Canvas* canvas = DrivingCanvas(*top);
    // The chain collects the rects below top, innermost first; top itself is placed separately.
    while (canvas == nullptr) {
        const RectTransform* parent = ParentTransform(*top);
        if (parent == nullptr) break;
        chain.push_back(top);
        top = parent;
        canvas = DrivingCanvas(*top);
    }
    Placement p;
    if (canvas != nullptr) {
        const Vector2 size = canvas->size();
        const float factor = canvas->scaleFactor();
        // Only the pivot of a driven rect counts here; its anchors, size delta and local scale are
        // ignored.
        p.rect = Rect(-Vector2::Scale(top->pivot_, size), size);
        p.origin = Vector2::Scale(Vector2(float(Screen::width()), float(Screen::height())), top->pivot_);
        p.scale = {factor, factor};
        p.onCanvas = true;
    } else {
        // The default parent is off any canvas, and PlaceIn copies that flag down the whole chain.
        p = top->PlaceIn(Placement());
    }
    // Backwards, since each rect needs its parent's finished placement.
    for (size_t i = chain.size(); i-- > 0;) p = chain[i]->PlaceIn(p);
    return p;
}

RectTransform::Placement RectTransform::PlaceIn(const Placement& parent) const {
    Placement p;
    // The size delta adds to the span between the anchors: a parent 200 wide, anchors 0 and 1 and
    // a delta of -20 give 180. With equal anchors the delta is the size itself.
    const Vector2 size = Vector2::Scale(parent.rect.size(), anchorMax_ - anchorMin_) + sizeDelta_;
    const Vector2 at = AnchorReference(parent.rect) + anchoredPosition_;
    p.rect = Rect(-Vector2::Scale(pivot_, size), size);
    // The offset is in the parent's units, so the parent's scale applies; this rect's own scale
    // affects its contents and children, not where its pivot lies.
    p.origin = parent.origin + Vector2::Scale(parent.scale, at);
    p.scale = Vector2::Scale(parent.scale, Vector2(localScale_.x, localScale_.y));
    p.onCanvas = parent.onCanvas;
    return p;
}

bool RectTransform::IsDrivenByCanvas() const { return DrivingCanvas(*this) != nullptr; }

bool RectTransform::Placement::ScreenToLocal(Vector2 screenPoint, Vector2& out) const {
    // Checked before out is written, and it keeps the divisions below from dividing by zero.
    if (!onCanvas || scale.x == 0 || scale.y == 0) return false;
    // With origin 540 and scale 2, screen x 640 becomes local x 50.
    out = {(screenPoint.x - origin.x) / scale.x, (screenPoint.y - origin.y) / scale.y};
    return true;
}

// Compared in local space, so a mirrored rect with a negative scale needs no special case.
bool RectTransform::Placement::Contains(Vector2 screenPoint) const {
    Vector2 local;
    if (!ScreenToLocal(screenPoint, local)) return false;
    return local.x >= rect.xMin() && local.x <= rect.xMax() && local.y >= rect.yMin() && local.y <= rect.yMax();
}

// ---- screen points

bool RectTransform::ScreenPointToLocalPointInRectangle(Vector2 screenPoint, Vector2& out) const {
    return ComputePlacement().ScreenToLocal(screenPoint, out);
}

Vector2 RectTransform::LocalPointToScreenPoint(Vector2 local) const { return ComputePlacement().LocalToScreen(local); }

// Climbs the ancestors on each call; a walk over many nodes does better to carry placements down
// with PlaceIn, as GraphicRaycaster does.
bool RectTransform::RectangleContainsScreenPoint(Vector2 screenPoint) const {
    return ComputePlacement().Contains(screenPoint);
}

// Registers the stored fields only; offsets and local position follow from them. The members are
// bound directly, so the setters are not involved.
void RectTransform::Describe(TypeBuilder<RectTransform, Component>& type) {
    type.Field("anchorMin", &RectTransform::anchorMin_)
        .Field("anchorMax", &RectTransform::anchorMax_)
        .Field("anchoredPosition", &RectTransform::anchoredPosition_)
        .Field("sizeDelta", &RectTransform::sizeDelta_)
        .Field("pivot", &RectTransform::pivot_)
        .Field("positionZ", &RectTransform::positionZ_)
        .Field("localRotation", &RectTransform::localRotation_)
        .Field("localScale", &RectTransform::localScale_);
}

}  // namespace Engine
