// Host: the frame loop. One Frame() call runs one frame in this order:
//   1. pumps         registered callbacks (web requests, async completions), in order added;
//   2. fixed steps   FixedUpdate passes, one per fixedDeltaTime of scaled time accumulated;
//   3. update        Start for components not started yet, then Update, in creation order;
//   4. late update   LateUpdate, in creation order;
//   5. end of frame  objects destroyed during the frame are freed.
// Components added during a phase join from the next pass. Pumps and components may
// be added or removed while a phase walks them. Steady-state Frame() allocates nothing.
#pragma once

#include <cstdint>
#include <functional>

namespace Engine {

class Object;
class Component;
class Node;

class Host {
public:
    using PumpId = uint32_t;  // 0: none

    // ---- frame loop
    static void Frame();
    // Runs frames until Application::Quit() is asked for, paced by Time::targetFrameRate
    // (no pacing when it is not positive). With the manual clock every frame lasts 1/target s
    // (fixedDeltaTime when not positive).
    static void Run();

    // ---- pumps (phase 1)
    static PumpId AddPump(std::function<void()> pump);
    static void RemovePump(PumpId id);  // unknown or removed id: nothing

    // ---- application notices, broadcast to active enabled components
    static void SetFocus(bool focused);  // also sets Application::isFocused
    static void SetPause(bool paused);   // also sets Application::isPaused

    // ---- scenes
    // Starts a new scene: destroys every root that is not kept across scene loads.
    static void LoadScene();

    // ---- tests
    // Destroys every node and component (running their callbacks), frees every
    // engine-owned object, drops pumps and suspended tasks, and resets Time and Application.
    static void Reset();

private:
    friend class Object;
    friend class Component;
    friend class Node;
    static void QueueFree(Object* obj);
    static void RegisterComponent(Component* component);
    static void UnregisterComponent(Component* component);
};

}  // namespace Engine
