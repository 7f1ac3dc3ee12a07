// Canvas and CanvasScaler: the root of a UI tree drawn over the whole screen (overlay), and the
// component that picks its scale factor. The canvas rectangle is the screen size divided by the
// scale factor, so the UI is laid out in canvas units whatever the device.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"

namespace Engine {

template <class T, class Base>
class TypeBuilder;

enum class RenderMode { ScreenSpaceOverlay = 0 };

class Canvas : public Component {
public:
    RenderMode renderMode() const { return renderMode_; }
    void renderMode(RenderMode mode) { renderMode_ = mode; }
    // Canvases of a higher order draw over, and take pointer hits before, lower ones.
    int sortingOrder() const { return sortingOrder_; }
    void sortingOrder(int order) { sortingOrder_ = order; }

    // The active, enabled scaler's factor on this node; 1 without one, or when the scaler's is
    // not a positive finite number (a screen or reference of size 0).
    float scaleFactor() const;
    // Screen size / scale factor, in canvas units.
    Vector2 size() const;

    bool isRootCanvas() const;  // no canvas on an ancestor node
    // The nearest canvas on node or its ancestors; none off a canvas.
    static Canvas* Of(const Node* node);

    const std::type_info* OnePerNodeKind() const override { return &typeid(Canvas); }
    static void Describe(TypeBuilder<Canvas, Component>& type);

private:
    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    int sortingOrder_ = 0;
};

class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

    ScaleMode uiScaleMode() const { return uiScaleMode_; }
    void uiScaleMode(ScaleMode mode) { uiScaleMode_ = mode; }
    // The factor of ConstantPixelSize (1: one canvas unit per pixel).
    float scaleFactor() const { return scaleFactor_; }
    void scaleFactor(float f) { scaleFactor_ = f; }
    Vector2 referenceResolution() const { return referenceResolution_; }
    void referenceResolution(Vector2 r) { referenceResolution_ = r; }
    // 0 follows the width ratio, 1 the height ratio; stored as set, clamped to [0, 1] only
    // for the blend.
    float matchWidthOrHeight() const { return matchWidthOrHeight_; }
    void matchWidthOrHeight(float m) { matchWidthOrHeight_ = m; }

    // ScaleWithScreenSize: 2 ^ lerp(log2(screen w / ref w), log2(screen h / ref h), match).
    float ComputeScaleFactor() const;

    const std::type_info* OnePerNodeKind() const override { return &typeid(CanvasScaler); }
    static void Describe(TypeBuilder<CanvasScaler, Component>& type);

private:
    ScaleMode uiScaleMode_ = ScaleMode::ConstantPixelSize;
    float scaleFactor_ = 1;
    Vector2 referenceResolution_{800, 600};
    float matchWidthOrHeight_ = 0;
};

}  // namespace Engine
