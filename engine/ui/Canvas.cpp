/*
 * Works out the canvas scale and size from the current screen on each call, with nothing cached.
 * The scaler computes a raw factor, Canvas::scaleFactor replaces unusable ones with 1, and size
 * divides the screen by the result. Canvas lookup walks up the parent chain.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"
#include "engine/data/TypeRegistry.h"
#include "engine/ui/Screen.h"

namespace Engine {

float Canvas::scaleFactor() const {
    const CanvasScaler* scaler = GetComponent<CanvasScaler>();
    if (scaler == nullptr || !scaler->isActiveAndEnabled()) return 1;
    const float f = scaler->ComputeScaleFactor();
    // Keeps the division in size() valid. A screen width of 0 makes the logarithm -infinity and
    // the power 0, or NaN once blended, and both end up as 1.
    return std::isfinite(f) && f > 0 ? f : 1;
}

Vector2 Canvas::size() const {
    const float f = scaleFactor();
    return {float(Screen::width()) / f, float(Screen::height()) / f};
}

bool Canvas::isRootCanvas() const {
    const Node* n = node();
    // Starts at the parent because Of also checks the node it is given and would find this canvas
    // itself.
    return n == nullptr || n->parent() == nullptr || Of(n->parent()) == nullptr;
}

Canvas* Canvas::Of(const Node* node) {
    // Nearest wins, starting with node itself. Only presence counts: a disabled canvas is still
    // returned.
    for (; node != nullptr; node = node->parent())
        if (Canvas* c = node->GetComponent<Canvas>()) return c;
    return nullptr;
}

float CanvasScaler::ComputeScaleFactor() const {
    if (uiScaleMode_ == ScaleMode::ConstantPixelSize) return scaleFactor_;
    const float logWidth = std::log2(float(Screen::width()) / referenceResolution_.x);
    const float logHeight = std::log2(float(Screen::height()) / referenceResolution_.y);
    const float blend = std::clamp(matchWidthOrHeight_, 0.0f, 1.0f);
    // Blending logarithms makes opposite ratios cancel: 1600x300 against 800x600 gives 1 and -1,
    // so a match of 0.5 yields 2^0 = 1, where averaging the ratios 2 and 0.5 would give 1.25.
    return std::pow(2.0f, logWidth + (logHeight - logWidth) * blend);
}

void Canvas::Describe(TypeBuilder<Canvas, Component>& type) {
    type.Field("renderMode", &Canvas::renderMode_).Field("sortingOrder", &Canvas::sortingOrder_);
}

void CanvasScaler::Describe(TypeBuilder<CanvasScaler, Component>& type) {
    type.Field("uiScaleMode", &CanvasScaler::uiScaleMode_)
        .Field("scaleFactor", &CanvasScaler::scaleFactor_)
        .Field("referenceResolution", &CanvasScaler::referenceResolution_)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight_);
}

}  // namespace Engine
