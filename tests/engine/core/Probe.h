// Probe: a component that writes each life-cycle callback it receives to a shared
// journal as "<node name>.<Callback>", optionally throwing from one of them.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Node.h"

namespace Testing {

inline std::vector<std::string>& Journal() {
    static std::vector<std::string> lines;
    return lines;
}

class Probe : public Engine::Component {
public:
    std::string throwIn;  // callback name that throws std::runtime_error("boom in <name>")

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationFocus(bool f) override { Note(f ? "Focus(true)" : "Focus(false)"); }
    void OnApplicationPause(bool p) override { Note(p ? "Pause(true)" : "Pause(false)"); }

private:
    void Note(const std::string& what) {
        Journal().push_back(name() + "." + what);
        if (what == throwIn) throw std::runtime_error("boom in " + what);
    }
};

}  // namespace Testing
