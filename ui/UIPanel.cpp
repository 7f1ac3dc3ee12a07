/*
 * Gives a panel its visibility, its path and node name, its sibling order and its fit to the
 * screen's safe area. Visibility lives in the node's canvas group, which is added on first need,
 * and SwitchVisible changes it only when the value differs. Screen size and safe area sit in one
 * cache shared by all panels. When a panel with an adaptRect is enabled, it turns those cached
 * values into offsets for the edges chosen by adaptType.
 */
#include "ui/UIPanel.h"

#include "engine/core/Node.h"
#include "engine/data/TypeRegistry.h"
#include "engine/ui/Screen.h"

namespace Corvane::UI {

using Engine::Component;
ENGINE_TYPE(UIPanel, Component) {
    type.Field("Templates", &UIPanel::Templates)
        .Field("marks", &UIPanel::marks)
        .Field("adaptType", &UIPanel::adaptType)
        .Field("adaptRect", &UIPanel::adaptRect);
}

namespace {
struct ScreenCache {
    // Read once, when the cache is first used; a later change of screen size counts only after the
    // setters are called.
    float width = float(Engine::Screen::width());
    float height = float(Engine::Screen::height());
    Engine::Rect safeArea;
};
ScreenCache& Cache() {
    static ScreenCache cache;
    return cache;
}
}  // namespace

// ---- visibility ----
Engine::CanvasGroup* UIPanel::canvasGroup() {
    Engine::Node* n = node();
    if (n == nullptr) return nullptr;
    // A node holds one canvas group at most: the last one found stands while it lives.
    if (Engine::CanvasGroup* cached = _canvasGroup.Get(); cached != nullptr && cached->node() == n) return cached;
    Engine::CanvasGroup* group = n->GetComponent<Engine::CanvasGroup>();
    if (group == nullptr) group = n->AddComponent<Engine::CanvasGroup>();
    _canvasGroup = group;
    return group;
}

bool UIPanel::visible() {
    Engine::CanvasGroup* group = canvasGroup();
    // blocksRaycasts alone decides, not alpha, so code that changes only the alpha leaves this
    // answer as it was.
    return group != nullptr && group->blocksRaycasts();
}

bool UIPanel::SwitchVisible(bool value) {
    Engine::CanvasGroup* group = canvasGroup();
    // False means that nothing changed: there is no node, or the panel already has this state.
    if (group == nullptr || group->blocksRaycasts() == value) return false;
    group->alpha(value ? 1.f : 0.f);
    group->blocksRaycasts(value);
    group->interactable(value);
    return true;
}

// ---- path and order ----
void UIPanel::SetPath(std::string_view value) {
    path = std::string(value);
    std::string_view file = value;
    if (size_t slash = file.find_last_of("/\\"); slash != std::string_view::npos) file.remove_prefix(slash + 1);
    // Cutting the folders first keeps a dot in a folder name from counting. "UI/v1.2/Bag.prefab"
    // becomes "Bag.prefab" and then "Bag".
    if (size_t dot = file.rfind('.'); dot != std::string_view::npos) file = file.substr(0, dot);
    if (Engine::Node* n = node()) n->name(std::string(file));
}

int UIPanel::GetSiblingIndex() const { return node() ? node()->GetSiblingIndex() : 0; }
void UIPanel::SetSiblingIndex(int index) {
    if (Engine::Node* n = node()) n->SetSiblingIndex(index);
}

// ---- safe area ----
float UIPanel::ScreenWidth() { return Cache().width; }
void UIPanel::ScreenWidth(float value) { Cache().width = value; }
float UIPanel::ScreenHeight() { return Cache().height; }
void UIPanel::ScreenHeight(float value) { Cache().height = value; }

Engine::Rect UIPanel::SafeArea() {
    // An empty rectangle stands for not read yet, so setting one makes the next call ask the
    // screen again.
    if (Cache().safeArea == Engine::Rect()) Cache().safeArea = Engine::Screen::safeArea();
    return Cache().safeArea;
}
void UIPanel::SafeArea(Engine::Rect value) { Cache().safeArea = value; }

void UIPanel::AdaptNotchScreen() { AdaptNotchScreen(adaptRect.Get(), adaptType); }

void UIPanel::AdaptNotchScreen(Engine::RectTransform* t, AdaptType type) {
    if (t == nullptr) return;
    const float w = ScreenWidth(), h = ScreenHeight();
    const Engine::Rect s = SafeArea();
    if (h != 0) {
        if (HasFlag(type, AdaptType::Bottom)) {
            Engine::Vector2 min = t->offsetMin();
            // The inset is scaled from screen to rect units: with h 2000, s.y 100 and a rect
            // height of 1000, the offset is 50.
            t->offsetMin({min.x, s.y / h * t->rect().height});
        }
        if (HasFlag(type, AdaptType::Top)) {
            Engine::Vector2 max = t->offsetMax();
            // Top offsets point inwards when negative: with h 2000, s.y 100 and s.height 1800, 100
            // remain above, giving -50 for a rect height of 1000.
            t->offsetMax({max.x, (h - (s.height + s.y)) / h * -t->rect().height});
        }
    }
    if (w != 0) {
        if (HasFlag(type, AdaptType::Left)) {
            Engine::Vector2 min = t->offsetMin();
            t->offsetMin({s.x / w * t->rect().width, min.y});
        }
        if (HasFlag(type, AdaptType::Right)) {
            Engine::Vector2 max = t->offsetMax();
            t->offsetMax({(w - (s.width + s.x)) / w * -t->rect().width, max.y});
        }
    }
}

void UIPanel::OnEnable() {
    if (adaptRect) AdaptNotchScreen();
}

}  // namespace Corvane::UI
