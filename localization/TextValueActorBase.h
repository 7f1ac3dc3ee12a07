// TextValueActorBase.h - TextValueActor_Base<T>: an actor that sets its component's text from
// the text tables (the component's own table, else the global one), always in the current
// language, composed with its format arguments. A format error sets the text to none and is
// raised again to the caller of the run.
#pragma once

#include <cstddef>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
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
        slot_ = {};
        this->SetDirty();
        this->enable(true);
        this->Execute();
    }

    // The text of the key in the current language; none with err set on a format error.
    std::string GetTargetText(T& component, std::exception_ptr& err) const {
        err = nullptr;
        try {
            return WithArgs([&](std::span<const FormatArg> args) { return component.GetLocalization(_key, args); });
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
        if (std::string* shown = ComponentTextBuffer()) {
            WithArgs([&](std::span<const FormatArg> args) { component.ComposeLocalization(*shown, _key, args, slot_); });
            return;
        }
        std::exception_ptr err;
        SetComponentText(GetTargetText(component, err));
        if (err) std::rethrow_exception(err);
    }
    // The text of the bound component's element.
    virtual std::string GetComponentText() const = 0;
    virtual void SetComponentText(const std::string& value) = 0;
    // The element's string, for the text to be composed into in place (keeping its capacity);
    // none to set it through SetComponentText.
    virtual std::string* ComponentTextBuffer() { return nullptr; }
    void Loaded() override {
        slot_ = {};  // the key may be another
        LocalizationActor<T>::Loaded();
    }

    std::string _key;

private:
    // Calls use with views of formatArgs: on the stack for a few (only those made, none
    // cleared first), else in args_.
    template <class Use>
    decltype(auto) WithArgs(Use&& use) const {
        constexpr size_t kOnStack = 4;
        static_assert(std::is_trivially_destructible_v<FormatArg>);
        if (formatArgs.size() <= kOnStack) {
            alignas(FormatArg) unsigned char stack[kOnStack * sizeof(FormatArg)];
            auto* views = reinterpret_cast<FormatArg*>(stack);
            std::uninitialized_copy(formatArgs.begin(), formatArgs.end(), views);
            return use(std::span<const FormatArg>(views, formatArgs.size()));
        }
        args_.assign(formatArgs.begin(), formatArgs.end());
        return use(std::span<const FormatArg>(args_));
    }

    LocalizationData::KeySlot slot_;       // where _key was in the text table last run
    mutable std::vector<FormatArg> args_;  // views for more arguments; capacity kept across runs
};

}  // namespace LumoLocalization
