/*
 * Decides when clicks and assignments change a control, and raises its events. Clicks must pass
 * IsInteractable, while setters called from code do not check it. Setters that notify return early
 * when nothing changes and store the new value before invoking listeners, so a listener reading
 * the control sees the new state.
 */
#include "engine/ui/Controls.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"
#include "engine/data/TypeRegistry.h"
#include "engine/ui/CanvasGroup.h"

namespace Engine {

bool Selectable::IsInteractable() const {
    return interactable_ && isActiveAndEnabled() && CanvasGroup::AllowsInteraction(node());
}

void Button::OnPointerClick() {
    if (IsInteractable()) onClick.Invoke();
}

void Toggle::isOn(bool value) {
    if (isOn_ == value) return;
    isOn_ = value;
    onValueChanged.Invoke(value);
}

void Toggle::OnPointerClick() {
    if (IsInteractable()) isOn(!isOn_);
}

float Slider::Clamp(float v) const {
    // std::clamp needs the lower bound first, so the limits are ordered here: with minValue 10 and
    // maxValue 0, 12 becomes 10.
    v = std::clamp(v, std::min(minValue_, maxValue_), std::max(minValue_, maxValue_));
    return wholeNumbers_ ? std::round(v) : v;
}

void Slider::minValue(float v) {
    minValue_ = v;
    // Runs the stored value through the new limit: 0.2 under a new minimum of 0.5 becomes 0.5 and
    // raises onValueChanged.
    value(value_);
}

void Slider::maxValue(float v) {
    maxValue_ = v;
    value(value_);
}

void Slider::wholeNumbers(bool b) {
    wholeNumbers_ = b;
    value(value_);
}

void Slider::value(float v) {
    // NaN equals nothing, so it would pass the change test below and be stored.
    if (std::isnan(v)) return;
    const float next = Clamp(v);
    if (next == value_) return;
    value_ = next;
    onValueChanged.Invoke(next);
}

void TextInput::text(std::string value) {
    if (value == text_) return;
    text_ = value;
    onValueChanged.Invoke(value);
}

void TextInput::EndEdit() {
    // The copy keeps the listeners' argument steady if one of them sets the text.
    const std::string value = text_;
    onEndEdit.Invoke(value);
}

void Selectable::Describe(TypeBuilder<Selectable, Component>& type) {
    type.Field("interactable", &Selectable::interactable_);
}

void Toggle::Describe(TypeBuilder<Toggle, Selectable>& type) { type.Field("isOn", &Toggle::isOn_); }

void Slider::Describe(TypeBuilder<Slider, Selectable>& type) {
    type.Field("minValue", &Slider::minValue_)
        .Field("maxValue", &Slider::maxValue_)
        .Field("wholeNumbers", &Slider::wholeNumbers_)
        .Field("value", &Slider::value_);
}

void TextInput::Describe(TypeBuilder<TextInput, Selectable>& type) { type.Field("text", &TextInput::text_); }

}  // namespace Engine
