// ComponentSingleton<T>: the one component of T on a node found or created under T's node path.
// T names its path with a static member, which a base class may provide:
//   static constexpr std::string_view ComponentSingletonPath = "Launcher";
// An empty path stands for a new root node named after the class. The path's root node is
// kept across scene loads unless T's DestroyOnLoad says otherwise.
// Subclasses that override Awake or OnDestroy call this base's version first.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/TypeName.h"
#include "engine/core/Application.h"
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"

namespace Corvane {

template <class T>
class ComponentSingleton : public Engine::Component {
public:
    // The instance, created on first use; none outside play mode or without a node path.
    static T* Instance() {
        if (!instance_) instance_ = CreateComponentSingleton();
        return static_cast<T*>(instance_.Get());
    }

protected:
    ComponentSingleton() = default;

    // True leaves the instance's node to be destroyed by scene loads.
    virtual bool DestroyOnLoad() const { return false; }
    virtual void OnSingletonInit() {}

    // The first component of T becomes the instance; a later one lives beside it unused.
    void Awake() override {
        if (instance_ && !IsThis(instance_)) return;
        instance_ = static_cast<T*>(this);
        OnSingletonInit();
    }

    // Only the instance itself gives up the place: destroying a duplicate leaves it.
    void OnDestroy() override {
        if (IsThis(instance_)) instance_.Reset();
    }

private:
    bool IsThis(const Engine::Ref<Engine::Component>& ref) const {
        return ref.slotIndex() == slotIndex() && ref.slotGeneration() == slotGeneration();
    }

    static T* CreateComponentSingleton() {
        static_assert(std::is_base_of_v<ComponentSingleton<T>, T>, "T derives from ComponentSingleton<T>");
        if (!Engine::Application::isPlaying()) return nullptr;
        if constexpr (!requires { T::ComponentSingletonPath; }) {
            return nullptr;
        } else {
            Engine::Node* target = FindOrCreatePath(std::string_view(T::ComponentSingletonPath));
            T* component = target->AddComponent<T>();
            if (component == nullptr) return nullptr;
            // Added to an inactive node, its Awake waits; it is the instance already.
            instance_ = component;
            if (!static_cast<ComponentSingleton*>(component)->DestroyOnLoad()) Engine::Node::DontDestroyOnLoad(target);
            return component;
        }
    }

    static Engine::Node* FindOrCreatePath(std::string_view path) {
        if (path.empty()) return Engine::Node::Create(Engine::TypeName::SimpleOf<T>());
        Engine::Node* current = nullptr;
        for (std::size_t start = 0;;) {
            std::size_t end = path.find('/', start);
            std::string_view segment = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
            Engine::Node* found = current == nullptr ? Engine::Node::FindActive(segment) : FindChild(current, segment);
            if (found == nullptr) found = Engine::Node::Create(std::string(segment), current);
            current = found;
            if (end == std::string_view::npos) return current;
            start = end + 1;
        }
    }

    static Engine::Node* FindChild(Engine::Node* parent, std::string_view name) {
        for (Engine::Node* child : parent->children())
            if (child->name() == name) return child;
        return nullptr;
    }

    static inline Engine::Ref<Engine::Component> instance_;  // a T; T is incomplete here
};

}  // namespace Corvane
