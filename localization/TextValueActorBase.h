// TextValueActorBase.h - TextValueActor_Base<T>: an actor that sets its component's text from
// the text tables (the component's own table, else the global one), always in the current
// language, composed with its format arguments. A format error sets the text to none and is
// raised again to the caller of the run.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "engine/core/Format.h"
#include "localization/LocalizationActor.h"

namespace LumoLocalization {

template <class T>
class TextValueActor_Base : public LocalizationActor<T> {
public:
    using LocalizationActor<T>::Execute;

    explicit TextValueActor_Base(bool enable) : LocalizationActor<T>(enable) {}

    std::vector<std::string> formatArgs;

    const std::string& key() const { return _key; }
    // Stores the key, enables the actor and runs it.
    void SetKey(const std::string& key) {
        _key = key;
        this->SetDirty();
        this->enable(true);
        this->Execute();
    }

    // The text of the key in the current language; none with err set on a format error.
    std::string GetTargetText(T& component, std::exception_ptr& err) const {
        err = nullptr;
        args_.assign(formatArgs.begin(), formatArgs.end());
        try {
            return component.GetLocalization(_key, args_);
        } catch (const Engine::FormatError&) {
            err = std::current_exception();
            return {};
        }
    }

    // Turns the component's literal text into its key in the own table, when it has one.
    void OnEditorLoad() override {
        T* component = this->behavior();
        if (component == nullptr) return;
        const std::string text = GetComponentText();
        if (text.empty()) return;
        const std::string found = component->FindKey(Localization::GetLocalizationType(), text);
        if (!found.empty()) SetKey(found);
    }

    // Registers the stored fields of a concrete text actor type D.
    template <class D>
    static void Describe(Engine::TypeBuilder<D, void>& type) {
        LocalizationActor<T>::Describe(type);
        type.Field("_key", &TextValueActor_Base::_key).Field("formatArgs", &TextValueActor_Base::formatArgs);
    }

protected:
    void Execute(const std::string& /*language*/, T& component) override {
        std::exception_ptr err;
        SetComponentText(GetTargetText(component, err));
        if (err) std::rethrow_exception(err);
    }
    // The text of the bound component's element.
    virtual std::string GetComponentText() const = 0;
    virtual void SetComponentText(const std::string& value) = 0;

    std::string _key;

private:
    mutable std::vector<FormatArg> args_;  // views of formatArgs for one lookup; capacity kept across runs
};

}  // namespace LumoLocalization
