// CanvasGroup: alpha, pointer blocking and interactivity for a node and everything under it.
// Groups combine down the ancestors: alphas multiply, and one group that does not block
// raycasts (or is not interactable) is enough to turn that off below it. Only active, enabled
// groups count.
#pragma once

#include "engine/core/Component.h"

namespace Engine {

template <class T, class Base>
class TypeBuilder;

class CanvasGroup : public Component {
public:
    float alpha() const { return alpha_; }
    void alpha(float a) { alpha_ = a; }
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void blocksRaycasts(bool b) { blocksRaycasts_ = b; }
    bool interactable() const { return interactable_; }
    void interactable(bool b) { interactable_ = b; }

    // ---- combined over node and its ancestors
    static float GroupAlpha(const Node* node);
    static bool BlocksRaycasts(const Node* node);
    static bool AllowsInteraction(const Node* node);

    // Final, so the walks over a tree can tell a CanvasGroup by its kind without a cast.
    const std::type_info* OnePerNodeKind() const final { return &typeid(CanvasGroup); }
    static void Describe(TypeBuilder<CanvasGroup, Component>& type);

private:
    float alpha_ = 1;
    bool blocksRaycasts_ = true;
    bool interactable_ = true;
};

}  // namespace Engine
