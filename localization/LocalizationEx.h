// LocalizationEx.h - one-call operations that attach a localized component to a component's
// node (when it has none) and point one of its actors at a context and a key, or a text's
// string at a text key.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "localization/ActorAsset.h"
#include "localization/LocalizationBehavior.h"
#include "localization/LocalizationText.h"

namespace LumoLocalization {

struct LocalizationEx {
    // The LocalizationText on the text's node, added when missing, shows the text of key in
    // the current language composed with args, at once. FormatError as the text actor raises it.
    static void SetLocalization(Engine::Text& text, const std::string& key, std::vector<std::string> args = {}) {
        Engine::Node* node = text.node();
        if (node == nullptr) return;
        LocalizationText* localized = node->GetComponent<LocalizationText>();
        if (localized == nullptr) localized = node->AddComponent<LocalizationText>();
        if (localized == nullptr) return;
        localized->LoadActors();
        localized->text.formatArgs = std::move(args);
        localized->text.SetKey(key);
    }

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
