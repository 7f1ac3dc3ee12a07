// Components shared by the template and scene tests: they record their life cycle with the
// field values they see, so a test can tell whether fields were filled before Awake.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"

namespace Engine::TreeTest {

inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

struct Target : Component {
    int32_t hp = 10;
    Ref<Node> buddy;
    void Awake() override {
        Log().push_back("Awake " + node()->name() + " hp=" + std::to_string(hp) +
                        " buddy=" + (buddy ? buddy->name() : "none"));
    }
    void OnEnable() override { Log().push_back("OnEnable " + node()->name()); }
    void OnDestroy() override { Log().push_back("OnDestroy " + node()->name()); }
};

struct Linker : Component {
    Ref<Node> child;
    Ref<Target> target;
    std::vector<Ref<Target>> targets;
    std::string label;
    void Awake() override {
        Log().push_back("Awake " + node()->name() + " target=" + (target ? target->node()->name() : "none"));
    }
};

}  // namespace Engine::TreeTest
