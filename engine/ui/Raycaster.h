// Pointer hits: raycasters find the graphics under a screen point, topmost first, and
// PointerInput sends a click to the control that the first hit belongs to.
//
// A graphic is hit when it is active and enabled, a raycast target, its rect contains the
// point, no canvas group on it or above stops raycasts, and it passes its node's hit filters.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

template <class T, class Base>
class TypeBuilder;
class Graphic;
class BaseRaycaster;

struct RaycastResult {
    Graphic* graphic = nullptr;
    BaseRaycaster* module = nullptr;
    int sortingOrder = 0;  // of the raycaster's canvas
    int depth = 0;         // draw order within the raycaster: higher draws later, on top
};

class BaseRaycaster : public Component {
public:
    // Appends the hits at screenPoint, topmost first; nothing while not active and enabled.
    virtual void Raycast(Vector2 screenPoint, std::vector<RaycastResult>& results) = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// Hits the graphics of its canvas (the canvas on its node) in the canvas's subtree, walked with a
// stack of its own: the tree's depth is not bounded by the call stack.
class GraphicRaycaster : public BaseRaycaster {
public:
    void Raycast(Vector2 screenPoint, std::vector<RaycastResult>& results) override;

    const std::type_info* OnePerNodeKind() const override { return &typeid(GraphicRaycaster); }

private:
    struct Step {
        const Node* node;
        RectTransform::Placement parent;  // the parent's placement
        bool blocked;                     // by a group above
    };
    void Collect(bool blockedAbove, Vector2 screenPoint);  // walks the canvas's subtree into hits_
    std::vector<Step> stack_;     // the walk's; kept across casts
    std::vector<Graphic*> hits_;  // draw order; kept across casts
};

class PointerInput {
public:
    // Every raycaster's hits in one list, topmost first: higher canvas order first, then the
    // raycaster enabled later, then the higher depth.
    static void RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& results);
    // Sends a click to the nearest click handler on the first hit's node or its ancestors.
    // False when nothing was hit or no handler was found.
    static bool Click(Vector2 screenPoint);
};

}  // namespace Engine
