// UIPanel: the component on a panel's root node. It records the panel's path and state for the
// UI module, switches the panel's visibility through a canvas group, carries the panel's
// template and mark lists for its view, and fits a rectangle into the screen's safe area.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Rect.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "ui/PanelState.h"
#include "ui/ScriptCreatorContext.h"

namespace Corvane::UI {

class UIPanel : public Engine::Component, public ScriptCreatorLists {
public:
    AdaptType adaptType = AdaptType::Top | AdaptType::Left | AdaptType::Right | AdaptType::Bottom;
    Engine::Ref<Engine::RectTransform> adaptRect;  // optional: fitted when the panel is enabled

    // ---- state (set by the module)
    PanelState lastState() const { return _lastState; }
    void SetState(PanelState state) { _lastState = state; }
    bool show() const { return _lastState == PanelState::OnShow; }

    // ---- visibility, through the node's canvas group (added when missing: visible)
    bool visible();
    // Alpha, hit blocking and interactivity follow visible; false when nothing changed.
    bool SwitchVisible(bool visible);

    // ---- path and order
    const std::string& GetPath() const { return path; }
    // Stores the path and names the node after its file name without directory and extension.
    void SetPath(std::string_view value);
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);

    // ---- safe area
    // The screen size taken when the class is first used; setting it changes later fits.
    static float ScreenWidth();
    static void ScreenWidth(float value);
    static float ScreenHeight();
    static void ScreenHeight(float value);
    // The cached safe area; while it is the zero rectangle, the screen's current one is taken.
    static Engine::Rect SafeArea();
    static void SafeArea(Engine::Rect value);
    void AdaptNotchScreen();  // adaptRect with adaptType
    // Offsets of the flagged sides (Bottom, Top, Left, Right, in this order, each seeing the size
    // the steps before left). A screen side of 0 skips the steps that divide by it.
    static void AdaptNotchScreen(Engine::RectTransform* transform, AdaptType type);

    const std::string& name() const override { return NameOf(*this); }  // the node's name

    const std::type_info* OnePerNodeKind() const override { return &typeid(UIPanel); }

protected:
    void OnEnable() override;

private:
    Engine::CanvasGroup* canvasGroup();

    std::string path;
    Engine::Ref<Engine::CanvasGroup> _canvasGroup;
    PanelState _lastState = PanelState::None;
};

}  // namespace Corvane::UI
