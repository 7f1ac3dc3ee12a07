// The UI controls: Selectable (the interactable base), Button, Toggle, Slider and TextInput,
// with their events. A control is interactable when its own flag is on and every canvas group
// above it allows interaction. A pointer click goes to the nearest click handler (a button
// or a toggle) on the hit node or its ancestors; a control that is not interactable ignores it.
// Every listener of one dispatch gets the value the dispatch started with, even when a listener
// changes the control.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/UIEvent.h"

namespace Engine {

template <class T, class Base>
class TypeBuilder;

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick() = 0;
};

class Selectable : public Component {
public:
    bool interactable() const { return interactable_; }
    void interactable(bool b) { interactable_ = b; }
    // Own flag, active and enabled, and allowed by the canvas groups above.
    bool IsInteractable() const;

    const std::type_info* OnePerNodeKind() const override { return &typeid(Selectable); }
    static void Describe(TypeBuilder<Selectable, Component>& type);

private:
    bool interactable_ = true;
};

class Button : public Selectable, public IPointerClickHandler {
public:
    UIEvent<> onClick;
    void OnPointerClick() override;  // raises onClick when interactable
};

class Toggle : public Selectable, public IPointerClickHandler {
public:
    UIEvent<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void isOn(bool value);  // raises onValueChanged on a change
    void SetIsOnWithoutNotify(bool value) { isOn_ = value; }
    void OnPointerClick() override;  // flips isOn when interactable

    static void Describe(TypeBuilder<Toggle, Selectable>& type);

private:
    bool isOn_ = true;
};

class Slider : public Selectable {
public:
    UIEvent<float> onValueChanged;

    float minValue() const { return minValue_; }
    void minValue(float v);
    float maxValue() const { return maxValue_; }
    void maxValue(float v);
    bool wholeNumbers() const { return wholeNumbers_; }
    void wholeNumbers(bool b);
    float value() const { return value_; }
    // Clamped into [min, max] (rounded with whole numbers; NaN is ignored); raises onValueChanged on
    // a change.
    void value(float v);
    void SetValueWithoutNotify(float v) { value_ = Clamp(v); }

    static void Describe(TypeBuilder<Slider, Selectable>& type);

private:
    float Clamp(float v) const;

    float minValue_ = 0;
    float maxValue_ = 1;
    bool wholeNumbers_ = false;
    float value_ = 0;
};

class TextInput : public Selectable {
public:
    UIEvent<std::string> onValueChanged;
    UIEvent<std::string> onEndEdit;

    const std::string& text() const { return text_; }
    void text(std::string value);  // raises onValueChanged on a change
    void SetTextWithoutNotify(std::string value) { text_ = std::move(value); }
    void EndEdit();  // raises onEndEdit with the text

    static void Describe(TypeBuilder<TextInput, Selectable>& type);

private:
    std::string text_;
};

}  // namespace Engine
