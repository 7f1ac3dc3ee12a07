/*
 * Combines the settings of the groups that apply to a node, found by walking from it to the root.
 * The three queries share that walk and differ only in how they fold the values; each starts from
 * a neutral value, which a null node or one without active groups gets back.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/Node.h"
#include "engine/data/TypeRegistry.h"

namespace Engine {
namespace {
template <class F>
void ForEachGroup(const Node* node, F&& f) {
    // Includes node itself and visits every active, enabled group on each level, not just the
    // first one found.
    for (; node != nullptr; node = node->parent())
        for (Component* c : node->components())
            if (auto* g = dynamic_cast<CanvasGroup*>(c); g != nullptr && g->isActiveAndEnabled()) f(*g);
}
}  // namespace

float CanvasGroup::GroupAlpha(const Node* node) {
    float alpha = 1;
    // Opacities multiply, so nested groups of 0.5 and 0.5 give 0.25.
    ForEachGroup(node, [&](const CanvasGroup& g) { alpha *= g.alpha(); });
    return alpha;
}

bool CanvasGroup::BlocksRaycasts(const Node* node) {
    bool blocks = true;
    // One group with the flag off is enough to make the answer false, and no group nearer the node
    // can turn it back on.
    ForEachGroup(node, [&](const CanvasGroup& g) { blocks = blocks && g.blocksRaycasts(); });
    return blocks;
}

bool CanvasGroup::AllowsInteraction(const Node* node) {
    bool allows = true;
    ForEachGroup(node, [&](const CanvasGroup& g) { allows = allows && g.interactable(); });
    return allows;
}

void CanvasGroup::Describe(TypeBuilder<CanvasGroup, Component>& type) {
    type.Field("alpha", &CanvasGroup::alpha_)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts_)
        .Field("interactable", &CanvasGroup::interactable_);
}

}  // namespace Engine
