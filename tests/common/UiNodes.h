// UI nodes for tests and benchmarks: an overlay canvas and rect-transform nodes under it.
#pragma once

#include <string>

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Raycaster.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

namespace Testing {

// A screen-sized canvas node with a scaler (new: one unit per pixel) and a graphic raycaster.
inline Engine::Canvas* MakeCanvas(int width, int height, std::string name = "Canvas") {
    Engine::Screen::SetResolution(width, height);
    Engine::Node* node = Engine::Node::Create(std::move(name));
    node->AddComponent<Engine::RectTransform>();
    Engine::Canvas* canvas = node->AddComponent<Engine::Canvas>();
    node->AddComponent<Engine::CanvasScaler>();
    node->AddComponent<Engine::GraphicRaycaster>();
    return canvas;
}

// A child with a rect transform at the parent's lower-left corner: anchors (0, 0), pivot (0, 0).
inline Engine::RectTransform* AddRect(Engine::Node* parent, std::string name, Engine::Rect r) {
    Engine::Node* node = Engine::Node::Create(std::move(name), parent);
    auto* t = node->AddComponent<Engine::RectTransform>();
    t->anchorMin({0, 0});
    t->anchorMax({0, 0});
    t->pivot({0, 0});
    t->anchoredPosition(r.position());
    t->sizeDelta(r.size());
    return t;
}

// depth nodes, each the only child of the one before, under parent; every rect is stretched
// over its parent's, and every 10,000th is moved by shift. Returns the deepest.
inline Engine::Node* AddNestedRects(Engine::Node* parent, int depth, Engine::Vector2 shift) {
    for (int level = 0; level < depth; ++level) {
        Engine::RectTransform* t = AddRect(parent, "Level", Engine::Rect());
        t->anchorMax({1, 1});
        if (level % 10000 == 0) t->anchoredPosition(shift);
        parent = t->node();
    }
    return parent;
}

inline Engine::Image* AddImage(Engine::Node* parent, std::string name, Engine::Rect r,
                               Engine::Color color = Engine::Color::white()) {
    Engine::RectTransform* t = AddRect(parent, std::move(name), r);
    auto* image = t->node()->AddComponent<Engine::Image>();
    image->color(color);
    return image;
}

}  // namespace Testing
