// LocalizationEx.h - one-call operations that attach a localized component to a component's
// node (when it has none) and point one of its actors at a context and a key.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "localization/ActorAsset.h"
#include "localization/LocalizationBehavior.h"

namespace LumoLocalization {

struct LocalizationEx {
    // The Behavior on the component's node, added when missing; its first Actor then takes the
    // context (Custom mode, or Asset mode for a table) and the key, and applies at once.
    // Without such an actor nothing more happens: an added component stays.
    template <class Behavior, class Actor, class Value>
    static void SetLocalization(Engine::Component& component, IActorContext<Value>* context, const std::string& key) {
        Engine::Node* node = component.node();
        if (node == nullptr) return;
        Behavior* behavior = node->GetComponent<Behavior>();
        if (behavior == nullptr) behavior = node->AddComponent<Behavior>();
        if (behavior == nullptr) return;
        Actor* actor = behavior->template FindActor<Actor>();
        if (actor == nullptr) return;
        actor->SetContext(context);
        actor->SetKey(key);
    }

    template <class Behavior, class Actor, class Value>
    static void SetLocalizationByAsset(Engine::Component& component, ActorAsset<Value>* context,
                                       const std::string& key) {
        SetLocalization<Behavior, Actor, Value>(component, static_cast<IActorContext<Value>*>(context), key);
    }
};

}  // namespace LumoLocalization
