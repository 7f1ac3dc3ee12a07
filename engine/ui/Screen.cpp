/*
 * Keeps one device screen size and safe area for the whole program, created at 1080 x 1920 on
 * first use. SetResolution overwrites the safe area, so SetSafeArea has to come after it.
 */
#include "engine/ui/Screen.h"

namespace Engine {
namespace {
struct State {
    int width = 1080;
    int height = 1920;
    Rect safe{0, 0, 1080, 1920};
};
State& state() {
    static State s;
    return s;
}
}  // namespace

int Screen::width() { return state().width; }
int Screen::height() { return state().height; }
Rect Screen::safeArea() { return state().safe; }

void Screen::SetResolution(int width, int height) {
    state().width = width;
    state().height = height;
    state().safe = Rect(0, 0, float(width), float(height));
}

void Screen::SetSafeArea(Rect area) { state().safe = area; }

void Screen::Reset() { state() = State{}; }

}  // namespace Engine
