#include "localization/LocalizationTemplate.h"

#include "engine/data/TypeRegistry.h"

namespace LumoLocalization {

using Engine::Node;
using Engine::Template;

namespace {
bool Within(const Node& inner, const Node& outer) {
    for (const Node* n = &inner; n != nullptr; n = n->parent())
        if (n == &outer) return true;
    return false;
}
}  // namespace

void LocalizationTemplate::TemplateActor::Execute(const std::string& language, LocalizationBehavior& component) {
    Template* tmpl = GetValue(language).Get();
    Node* parent = component.node();
    if (tmpl == nullptr || parent == nullptr || Repeats(*tmpl, *parent)) return;
    if (Node* old = ins_.Get()) Engine::Object::Destroy(old);
    ins_.Reset();
    insTemplate_.Reset();
    struct Unmark {
        const Template*& slot;
        const Template* was;
        ~Unmark() { slot = was; }
    } unmark{instantiating_, instantiating_};
    instantiating_ = tmpl;
    Node* made = tmpl->Instantiate(parent);
    // A component of the new instance changed the language: the run for it, inside this one,
    // made the instance that stays.
    if (ins_.Get() != nullptr) {
        Engine::Object::Destroy(made);
        return;
    }
    ins_ = made;
    insTemplate_ = tmpl;
}

bool LocalizationTemplate::TemplateActor::Repeats(const Template& tmpl, const Node& node) {
    for (const Node* above = node.parent(); above != nullptr; above = above->parent()) {
        const auto* owner = above->GetComponent<LocalizationTemplate>();
        if (owner == nullptr) continue;
        const TemplateActor& actor = owner->template_;
        if (actor.instantiating_ == &tmpl) return true;
        const Node* instance = actor.ins_.Get();
        // Lying below the owner is not enough: a node beside the instance may use the same
        // template, so it must be inside the instance itself.
        if (instance != nullptr && actor.insTemplate_.Get() == &tmpl && Within(node, *instance)) return true;
    }
    return false;
}

using TemplateActor = LocalizationTemplate::TemplateActor;

ENGINE_TYPE(TemplateActor, void) { TemplateActor::Describe(type); }
ENGINE_TYPE(LocalizationTemplate, LocalizationBehavior) { type.Field("template", &LocalizationTemplate::template_); }

}  // namespace LumoLocalization
