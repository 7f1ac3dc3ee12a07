// LocalizationActor.h - one localized property of a localized component. An actor remembers
// the language of its last run and applies its value only when the language changed or it
// was marked dirty. LocalizationMapActor reads its value from its own per-language map, a
// custom context or a typed table; ObjectActor only holds a value.
//
// Sections: the contract (ILocalizationActor) - the base (LocalizationActor) - map actors
// (LocalizationMapActor, ObjectActor).
//
// The bound component and an engine-object context are liveness-checked handles; any other
// context is shared. Actors log nothing. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "engine/core/Ref.h"
#include "engine/core/TypeName.h"
#include "engine/data/DataAsset.h"
#include "engine/data/TypeRegistry.h"
#include "localization/ActorAsset.h"
#include "localization/Localization.h"
#include "localization/SerializableDictionary.h"

namespace LumoLocalization {

class LocalizationBehavior;

// ---- the contract ----
class ILocalizationActor {
public:
    virtual ~ILocalizationActor() = default;
    virtual const std::string& name() const = 0;
    virtual bool enable() const = 0;
    virtual void enable(bool value) = 0;
    // Runs for language on component; every run goes through here.
    virtual void Execute(const std::string& language, LocalizationBehavior* component) = 0;
    // Runs for the current language on the actor's own component.
    virtual void Execute() = 0;
    virtual void SetBehavior(LocalizationBehavior* behavior) = 0;
    virtual ILocalizationActor& SetName(const std::string& name) = 0;
    virtual void OnEditorLoad() = 0;
    virtual void SetDirty() = 0;
};

// ---- the base ----
// Aligned to a cache line, with what every run reads first, so that a walk over many
// components touches one line per actor that does not run.
template <class T>
class alignas(64) LocalizationActor : public ILocalizationActor {
public:
    explicit LocalizationActor(bool enable) : _enable(enable) {}

    const std::string& name() const override { return _name; }
    LocalizationActor& SetName(const std::string& name) override {
        _name = name;
        return *this;
    }
    bool enable() const override { return _enable; }
    // Enabling runs the actor at once; disabling applies nothing.
    void enable(bool value) override {
        if (value == _enable) return;
        _enable = value;
        if (T* bound = behavior()) bound->ActorsChanged();
        if (value) Execute();
    }

    // Runs when enabled and the language differs from the last run's, or when dirty. The run
    // counts even when component is not a live T: then nothing is applied.
    void Execute(const std::string& language, LocalizationBehavior* component) override {
        if (!_enable || (!dirty && _localizationType == language)) return;
        _localizationType = language;
        dirty = false;
        if (T* typed = Live(component)) Execute(language, *typed);
    }
    void Execute() override { Execute(Localization::GetLocalizationType(), behavior()); }

    void SetBehavior(LocalizationBehavior* behavior) override { behavior_ = dynamic_cast<T*>(behavior); }
    void OnEditorLoad() override {}
    void SetDirty() override { dirty = true; }

    // Registers the stored fields of a concrete actor type D.
    template <class D>
    static void Describe(Engine::TypeBuilder<D, void>& type) {
        type.Field("_enable", &LocalizationActor::_enable)
            .Field("_name", &LocalizationActor::_name)
            .AfterLoad(&LocalizationActor::Loaded);
    }

protected:
    T* behavior() const { return behavior_.Get(); }
    // After the codec wrote the stored fields: the bound component's run list may be stale.
    virtual void Loaded() {
        if (T* bound = behavior()) bound->ActorsChanged();
    }
    // Applies the value to a live component.
    virtual void Execute(const std::string& language, T& component) = 0;

    bool _enable;
    bool dirty = true;
    std::optional<std::string> _localizationType;  // none before the first run

private:
    // component as a live T; the bound component is known live by its handle alone.
    T* Live(LocalizationBehavior* component) const {
        T* bound = behavior_.Get();
        if (bound != nullptr && static_cast<LocalizationBehavior*>(bound) == component) return bound;
        T* typed = dynamic_cast<T*>(component);
        return typed != nullptr && !typed->destroyed() ? typed : nullptr;
    }

    Engine::Ref<T> behavior_;

protected:
    std::string _name;
};

// ---- map actors ----
enum class LocalizationMapActorMode : int32_t { Default = 0, Custom = 1, Asset = 2 };

template <class Behavior, class Value>
class LocalizationMapActor : public LocalizationActor<Behavior> {
public:
    using Mode = LocalizationMapActorMode;
    using LocalizationActor<Behavior>::Execute;

    explicit LocalizationMapActor(bool enable) : LocalizationActor<Behavior>(enable) {}

    // The actor's own value per language code.
    SerializableDictionary<std::string, Value> map;

    Mode mode() const { return _mode; }
    void SetMode(Mode mode) {
        _mode = mode;
        this->dirty = true;
    }
    const std::string& key() const { return _key; }
    const std::string& CustomContextType() const { return customContextType_; }

    // Stores the key, enables the actor and runs it.
    void SetKey(const std::string& key) {
        _key = key;
        this->dirty = true;
        this->enable(true);
        this->Execute();
    }

    // A context that is an engine object, held by handle: a data asset selects Asset mode
    // (a table of another value type counts as none), any other engine object Custom mode.
    // std::invalid_argument for a context that is not an engine object. None: only dirty.
    void SetContext(IActorContext<Value>* context) {
        if (context == nullptr) {
            SetContext(std::shared_ptr<IActorContext<Value>>());
            return;
        }
        auto* object = dynamic_cast<Engine::Object*>(context);
        if (object == nullptr) throw std::invalid_argument("a context held by pointer must be an engine object");
        sharedContext_.reset();
        objectContext_ = object;
        Select(*context);
        if (auto* data = dynamic_cast<Engine::DataAsset*>(object)) {
            _mode = Mode::Asset;
            asset = dynamic_cast<ActorAsset<Value>*>(data);
        }
    }
    // A context of shared ownership: Custom mode. None: only dirty.
    void SetContext(std::shared_ptr<IActorContext<Value>> context) {
        objectContext_.Reset();
        sharedContext_ = std::move(context);
        if (sharedContext_) Select(*sharedContext_);
        this->dirty = true;
    }
    // The context given last, or none once it was destroyed.
    IActorContext<Value>* customContext() const {
        if (sharedContext_) return sharedContext_.get();
        return dynamic_cast<IActorContext<Value>*>(objectContext_.Get());
    }

    Value GetValue() const { return GetValue(Localization::GetLocalizationType()); }
    // From the mode's source when it is there, else from the own map; a missing pair: zero.
    Value GetValue(const std::string& language) const {
        if (_mode == Mode::Asset) {
            if (const ActorAsset<Value>* table = asset.Get()) return table->GetLocalization(language, _key);
        } else if (_mode == Mode::Custom) {
            if (const IActorContext<Value>* context = customContext()) return context->GetLocalization(language, _key);
        }
        const Value* own = map.Find(language);
        return own != nullptr ? *own : ActorValue<Value>::Zero();
    }

    // The value that the component shows by itself.
    virtual Value GetDefault() const = 0;

    template <class D>
    static void Describe(Engine::TypeBuilder<D, void>& type) {
        LocalizationActor<Behavior>::Describe(type);
        type.Field("map", &LocalizationMapActor::map)
            .Field("_mode", &LocalizationMapActor::_mode)
            .Field("_key", &LocalizationMapActor::_key)
            .Field("asset", &LocalizationMapActor::asset);
    }

protected:
    Mode _mode = Mode::Default;
    std::string _key;
    Engine::Ref<ActorAsset<Value>> asset;

private:
    void Select(const IActorContext<Value>& context) {
        customContextType_ = Engine::TypeName::Simple(typeid(context));
        _mode = Mode::Custom;
        this->dirty = true;
    }

    Engine::Ref<Engine::Object> objectContext_;
    std::shared_ptr<IActorContext<Value>> sharedContext_;
    std::string customContextType_;
};

// A value holder: applies nothing; its value is read through GetValue.
template <class T>
class ObjectActor : public LocalizationMapActor<LocalizationBehavior, T> {
public:
    using LocalizationMapActor<LocalizationBehavior, T>::Execute;
    explicit ObjectActor(bool enable = true) : LocalizationMapActor<LocalizationBehavior, T>(enable) {}
    T GetDefault() const override { return ActorValue<T>::Zero(); }

protected:
    void Execute(const std::string&, LocalizationBehavior&) override {}
};

}  // namespace LumoLocalization
