// Screen: the size of the device screen in pixels and its safe area (the part no notch or
// rounded corner covers), origin at the lower left. Settable, so tests and tools pick a device.
#pragma once

#include "engine/math/Rect.h"

namespace Engine {

class Screen {
public:
    static int width();
    static int height();
    static Rect safeArea();

    // Also resets the safe area to the whole screen.
    static void SetResolution(int width, int height);
    static void SetSafeArea(Rect area);

    // Back to 1080 x 1920 with the whole screen safe.
    static void Reset();
};

}  // namespace Engine
