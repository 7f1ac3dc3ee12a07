// SerializableEvent<A...>: an event that authored data wires. An authored listener names a
// target object of the same file and a method that the target's registered type binds for
// events raising A... (TypeBuilder::EventMethod); listeners added in code are callables.
// Raising calls the authored listeners in order, skipping a target that is none or destroyed,
// then the ones added in code (UIEvent's rules: those present when the raise began, in the
// order added). Main thread only.
//
// Stored form: {"calls": [{"target": <local id>, "method": "<name>"}...]}. A read replaces the
// authored listeners and leaves the code ones; JsonError for a target whose registered type
// has no event method of that name taking A....
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/UIEvent.h"
#include "engine/data/JsonCodec.h"
#include "engine/data/TypeRegistry.h"

namespace Engine {

template <class... A>
class SerializableEvent {
public:
    using Listener = typename UIEvent<A...>::Listener;

    struct Call {
        Ref<Object> target;
        std::string method;
    };

    SerializableEvent() = default;
    SerializableEvent(const SerializableEvent&) = delete;
    SerializableEvent& operator=(const SerializableEvent&) = delete;

    // ---- listeners added in code (an empty one gives the none token)
    ListenerToken AddListener(Listener listener) { return listeners_.AddListener(std::move(listener)); }
    bool RemoveListener(ListenerToken token) { return listeners_.RemoveListener(token); }

    // ---- authored listeners
    std::size_t GetPersistentEventCount() const { return calls_.size(); }
    const Call& GetPersistentCall(std::size_t index) const { return calls_.at(index).call; }

    // A listener that throws ends the raise; the exception reaches the caller.
    void Invoke(const A&... args) {
        for (std::size_t i = 0; i < calls_.size(); ++i) {
            Object* target = calls_[i].call.target.Get();
            if (target == nullptr) continue;
            if (const MethodInfo* method = Resolve(calls_[i], *target)) method->Call(*target, args...);
        }
        listeners_.Invoke(args...);
    }

private:
    friend struct JsonTraits<SerializableEvent, void>;

    // The method is looked up once per registry generation, not at every raise.
    struct Bound {
        Call call;
        const MethodInfo* method = nullptr;
        uint64_t generation = ~uint64_t(0);
    };

    static const MethodInfo* Find(const Object& target, const std::string& name) {
        const TypeInfo* type = TypeRegistry::OfObject(target);
        const MethodInfo* method = type != nullptr ? type->FindMethod(name) : nullptr;
        return method != nullptr && method->template Takes<A...>() ? method : nullptr;
    }
    static const MethodInfo* Resolve(Bound& bound, const Object& target) {
        const uint64_t now = TypeRegistry::Generation();
        if (bound.generation != now) {
            bound.method = Find(target, bound.call.method);
            bound.generation = now;
        }
        return bound.method;
    }

    std::vector<Bound> calls_;
    UIEvent<A...> listeners_;
};

template <class... A>
struct JsonTraits<SerializableEvent<A...>, void> {
    using Event = SerializableEvent<A...>;

    static void Write(const Event& event, Json& out, WriteContext& ctx) {
        Json calls = Json::array();
        for (const auto& bound : event.calls_) {
            Json call = Json::object();
            JsonTraits<Ref<Object>>::Write(bound.call.target, call["target"], ctx);
            call["method"] = bound.call.method;
            calls.push_back(std::move(call));
        }
        out = Json::object();
        out["calls"] = std::move(calls);
    }

    static void Read(const Json& in, Event& event, ReadContext& ctx) {
        if (!in.is_object()) detail::ThrowKind("an object", in);
        std::vector<typename Event::Bound> calls;
        if (auto list = in.find("calls"); list != in.end()) {
            try {
                if (!list->is_array()) detail::ThrowKind("an array", *list);
                calls.resize(list->size());
                for (std::size_t i = 0; i < calls.size(); ++i) {
                    try {
                        ReadCall((*list)[i], calls[i].call, ctx);
                    } catch (const JsonError& e) {
                        throw e.Within("[" + std::to_string(i) + "]");
                    }
                }
            } catch (const JsonError& e) {
                throw e.Within("calls");
            }
        }
        event.calls_ = std::move(calls);
    }

private:
    static void ReadCall(const Json& in, typename Event::Call& call, ReadContext& ctx) {
        if (!in.is_object()) detail::ThrowKind("an object", in);
        if (auto target = in.find("target"); target != in.end()) {
            try {
                JsonTraits<Ref<Object>>::Read(*target, call.target, ctx);
            } catch (const JsonError& e) {
                throw e.Within("target");
            }
        }
        auto method = in.find("method");
        if (method == in.end()) throw JsonError("", "missing \"method\"");
        try {
            JsonTraits<std::string>::Read(*method, call.method, ctx);
            const Object* target = call.target.Get();
            if (target != nullptr && Event::Find(*target, call.method) == nullptr)
                throw JsonError("", "type " + RequireType(typeid(*target)).Name() + " has no event method " +
                                        call.method + " taking the event's arguments");
        } catch (const JsonError& e) {
            throw e.Within("method");
        }
    }
};

}  // namespace Engine
