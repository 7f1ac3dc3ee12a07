// RectTransform: the rectangle of a UI node inside its parent's rectangle, with the anchor /
// pivot / offset math of a retained-mode UI. The node stays the hierarchy: the parent rectangle
// is the parent node's RectTransform. A node that holds the root Canvas is driven by it (its
// rectangle is the canvas size around its pivot, placed on the screen at the pivot).
//
// Sections: layout fields - derived values - screen points.
#pragma once

#include <array>

#include "engine/core/Component.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace Engine {

template <class T, class Base>
class TypeBuilder;

class RectTransform : public Component {
public:
    // ---- layout fields
    Vector2 anchorMin() const { return anchorMin_; }
    void anchorMin(Vector2 v) { anchorMin_ = v; }
    Vector2 anchorMax() const { return anchorMax_; }
    void anchorMax(Vector2 v) { anchorMax_ = v; }
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    void anchoredPosition(Vector2 v) { anchoredPosition_ = v; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    void sizeDelta(Vector2 v) { sizeDelta_ = v; }
    Vector2 pivot() const { return pivot_; }
    void pivot(Vector2 v) { pivot_ = v; }
    // Stored as set; the layout math treats every rotation as the identity.
    Vector4 localRotation() const { return localRotation_; }
    void localRotation(Vector4 q) { localRotation_ = q; }
    Vector3 localScale() const { return localScale_; }
    void localScale(Vector3 v) { localScale_ = v; }

    // ---- derived values
    // The lower-left and upper-right corners relative to the anchors. Setting one moves that
    // edge only: the size and the anchored position change together.
    Vector2 offsetMin() const;
    void offsetMin(Vector2 v);
    Vector2 offsetMax() const;
    void offsetMax(Vector2 v);

    // The pivot's position in the parent's rectangle space; z is kept as set.
    Vector3 localPosition() const;
    void localPosition(Vector3 v);

    // In this node's own space: the pivot is the origin.
    Rect rect() const;
    // Lower left, upper left, upper right, lower right.
    std::array<Vector3, 4> GetLocalCorners() const;

    // ---- screen points (overlay canvases)
    // False, with out untouched, when the node is on no canvas or a scale on the way is 0.
    bool ScreenPointToLocalPointInRectangle(Vector2 screenPoint, Vector2& out) const;
    Vector2 LocalPointToScreenPoint(Vector2 local) const;  // unchanged off a canvas
    bool RectangleContainsScreenPoint(Vector2 screenPoint) const;  // edges included

    // Where a rectangle lies: its rect in its own space and how its local points map to the
    // screen. A walk over a tree places each child in its parent's placement instead of
    // walking the ancestors again for every node.
    struct Placement {
        Rect rect;
        Vector2 origin;       // screen position of the local origin
        Vector2 scale{1, 1};  // screen units per local unit
        bool onCanvas = false;

        bool ScreenToLocal(Vector2 screenPoint, Vector2& out) const;
        Vector2 LocalToScreen(Vector2 local) const { return onCanvas ? origin + Vector2::Scale(scale, local) : local; }
        bool Contains(Vector2 screenPoint) const;
    };
    // From the ancestors (or the root canvas), walked with a stack of its own: main thread only.
    Placement ComputePlacement() const;
    Placement PlaceIn(const Placement& parent) const;  // inside a parent placed so; not for a root canvas
    bool IsDrivenByCanvas() const;                     // holds the root canvas

    // Final, so the walks over a tree can tell a RectTransform by its kind without a cast.
    const std::type_info* OnePerNodeKind() const final { return &typeid(RectTransform); }
    static void Describe(TypeBuilder<RectTransform, Component>& type);

private:
    Rect ParentRect() const;
    Vector2 AnchorReference(const Rect& parent) const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 anchoredPosition_;
    Vector2 sizeDelta_{100, 100};
    Vector2 pivot_{0.5f, 0.5f};
    float positionZ_ = 0;
    Vector4 localRotation_{0, 0, 0, 1};
    Vector3 localScale_{1, 1, 1};
};

}  // namespace Engine
