/*
 * Turns registered objects into JSON and back by walking an instance's type chain and calling each
 * field's write or read; for a nested struct or shared pointer that call comes back in through
 * WriteObject or ReadObject. A context travels along the recursion and swaps object pointers for
 * local ids. Errors start with an empty path where a value fails, and the loops over fields,
 * members and keys put their own names in front as the exception passes out. The depth counters
 * are per thread and shared by all contexts.
 */
#include "engine/data/JsonCodec.h"

#include <cxxabi.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/core/StackGrowth.h"

namespace Engine {

// ---- local ids ----

int64_t WriteContext::IdOf(const Object* obj) {
    // The destroyed check comes before the lookup, so an object that was given an id but has been
    // destroyed since is written as 0.
    if (obj == nullptr || obj->destroyed()) return 0;
    auto it = ids_.find(obj);
    if (it != ids_.end()) return it->second;
    if (externals_ == nullptr) return 0;
    externals_->push_back(Ref<Object>(const_cast<Object*>(obj)));
    // The size after the push gives the id: the first entry of the list is -1, the second -2.
    // Storing it in ids_ makes a later reference to the same object reuse the id instead of adding
    // another entry.
    int64_t id = -int64_t(externals_->size());
    ids_.emplace(obj, id);
    return id;
}

void ReadContext::Add(int64_t id, Object& obj) {
    if (id <= 0) throw JsonError("", "local id must be positive, got " + std::to_string(id));
    if (!objects_.emplace(id, &obj).second) throw JsonError("", "duplicate local id " + std::to_string(id));
}

Object* ReadContext::Resolve(int64_t id) const {
    if (id == 0) return nullptr;
    if (id < 0) {
        // Reverses the numbering of IdOf: -1 becomes index 0, -2 index 1. Adding 1 before negating
        // keeps the smallest int64_t, which has no positive counterpart, from overflowing.
        uint64_t index = uint64_t(-(id + 1));
        if (externals_ != nullptr && index < externals_->size()) return (*externals_)[index].Get();
    } else {
        auto it = objects_.find(id);
        if (it != objects_.end()) return it->second;
    }
    throw JsonError("", "unknown local id " + std::to_string(id));
}

Object* ReadContext::ResolveAsset(std::string_view path, std::string_view type) const {
    if (!assets_ || path.empty()) return nullptr;
    return assets_(path, type);
}

// ---- objects ----

namespace {
struct Level {
    const TypeInfo* type;
    void* self;
};
constexpr size_t kMaxDepth = 32;

// The instance's type chain, most derived first.
size_t Chain(void* self, const TypeInfo& type, Level (&levels)[kMaxDepth]) {
    // levels[0] is the instance's own type, and bases follow. self is converted at each step
    // because a base subobject can lie at another address, and each type's fields and hooks need
    // the pointer of their own level.
    size_t n = 0;
    for (const TypeInfo* t = &type; t != nullptr && n < kMaxDepth; t = t->Base()) {
        levels[n++] = {t, self};
        self = t->ToBase(self);
    }
    return n;
}

// Objects inside the objects being read, and being written, on this thread: counted across
// contexts, as a data asset authored inline reads with a context of its own.
thread_local size_t t_readDepth = 0;
thread_local size_t t_writeDepth = 0;

// One more level of objects, for as long as it lives; JsonError past the bound.
class Nesting {
public:
    explicit Nesting(size_t& depth) : depth_(depth) {
        // The count is 0 when the outermost object enters, so the test lets counts 0 to 10000
        // pass: that object plus 10000 levels inside it. Throwing before the increment keeps the
        // count balanced, since the destructor does not run for a constructor that threw.
        if (depth_ > MaxNesting)
            throw JsonError("", "objects nested more than " + std::to_string(MaxNesting) + " levels deep");
        ++depth_;
    }
    ~Nesting() { --depth_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

private:
    size_t& depth_;
};

Json WriteFields(const void* self, const TypeInfo& type, WriteContext& ctx) {
    Level levels[kMaxDepth];
    size_t n = Chain(const_cast<void*>(self), type, levels);
    // Runs ahead of the field loop so that the values written are those the hook leaves behind.
    // The walk stops at the first hook it meets, so a base's hook runs only if no type derived
    // from it in the chain has one.
    for (size_t i = 0; i < n; ++i) {
        if (levels[i].type->HasBeforeSave()) {
            levels[i].type->BeforeSave(levels[i].self);
            break;
        }
    }
    Json out = Json::object();
    size_t fields = 0;
    for (size_t i = 0; i < n; ++i) fields += levels[i].type->Fields().size();
    out.get_ref<Json::object_t&>().reserve(fields);  // an ordered object that grows copies its members
    for (size_t i = n; i-- > 0;) {
        for (const FieldInfo& field : levels[i].type->Fields()) {
            Json value;
            try {
                field.write(levels[i].self, value, ctx);
            } catch (const JsonError& e) {
                throw e.Within(field.name);
            }
            out[field.name] = std::move(value);
        }
    }
    return out;
}

void ReadFields(const Json& in, void* self, const TypeInfo& type, ReadContext& ctx) {
    Level levels[kMaxDepth];
    size_t n = Chain(self, type, levels);
    for (size_t i = n; i-- > 0;) {
        for (const FieldInfo& field : levels[i].type->Fields()) {
            auto it = in.find(field.name);
            if (it == in.end()) continue;
            try {
                field.read(levels[i].self, *it, ctx);
            } catch (const JsonError& e) {
                throw e.Within(field.name);
            }
        }
    }
    // An error in any field skips this loop, so the hook does not run on an instance whose own
    // read failed.
    for (size_t i = 0; i < n; ++i) {
        if (levels[i].type->HasAfterLoad()) {
            levels[i].type->AfterLoad(levels[i].self);
            break;
        }
    }
}

}  // namespace

// Nested objects recurse through these two; each level checks for stack room, so the depth is
// bounded by MaxNesting alone.
Json WriteObject(const void* self, const TypeInfo& type, WriteContext& ctx) {
    // Counted before the fields are walked, so a graph that holds itself ends in a JsonError once
    // the bound is passed instead of recursing without end.
    Nesting nesting(t_writeDepth);
    Json out;
    MaybeGrowStack([&] { out = WriteFields(self, type, ctx); });
    return out;
}

void ReadObject(const Json& in, void* self, const TypeInfo& type, ReadContext& ctx) {
    if (!in.is_object()) detail::ThrowKind("an object", in);
    Nesting nesting(t_readDepth);
    MaybeGrowStack([&] { ReadFields(in, self, type, ctx); });
}

const TypeInfo& RequireType(const std::type_info& type) {
    if (const TypeInfo* info = TypeRegistry::Find(std::type_index(type))) return *info;
    int status = 0;
    // __cxa_demangle returns memory from malloc, hence std::free as the deleter. When it fails the
    // status is not 0, and the message falls back to the mangled name.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    throw JsonError("", std::string("type is not registered: ") + (status == 0 ? name.get() : type.name()));
}

// ---- scalars ----

namespace detail {

void ThrowKind(std::string_view expected, const Json& got) {
    throw JsonError("", "expected " + std::string(expected) + ", got " + std::string(KindName(got)));
}

namespace {
[[noreturn]] void ThrowRange(const Json& in, int64_t min, uint64_t max) {
    throw JsonError("", "number " + in.dump() + " is out of range [" + std::to_string(min) + ", " +
                            std::to_string(max) + "]");
}

// A float holding a whole number counts as an integer ("3.0" written by other tools).
bool WholeNumber(const Json& in, double& value) {
    // The finite test is needed because trunc leaves infinity unchanged, which would then count as
    // whole.
    value = in.get<double>();
    return std::isfinite(value) && std::trunc(value) == value;
}
}  // namespace

int64_t ReadInteger(const Json& in, int64_t min, int64_t max) {
    // is_number_integer is true for unsigned numbers as well, so they are kept out here and get a
    // branch of their own.
    if (in.is_number_integer() && !in.is_number_unsigned()) {
        int64_t v = in.get<int64_t>();
        if (v < min || v > max) ThrowRange(in, min, uint64_t(max));
        return v;
    }
    if (in.is_number_unsigned()) {
        uint64_t v = in.get<uint64_t>();
        // Compared as unsigned: if v were cast to int64_t first, a value above that type's maximum
        // would turn negative and slip under max.
        if (v > uint64_t(max)) ThrowRange(in, min, uint64_t(max));
        return int64_t(v);
    }
    double d = 0;
    if (!in.is_number()) ThrowKind("an integer", in);
    // Only floats get this far: 3.0 is taken as 3, while 3.5 is refused.
    if (!WholeNumber(in, d)) throw JsonError("", "expected an integer, got " + in.dump());
    // 2^63 is exactly representable; every double below it converts without overflow.
    if (d < -9223372036854775808.0 || d >= 9223372036854775808.0 || int64_t(d) < min || int64_t(d) > max)
        ThrowRange(in, min, uint64_t(max));
    return int64_t(d);
}

uint64_t ReadUnsigned(const Json& in, uint64_t max) {
    if (in.is_number_unsigned()) {
        uint64_t v = in.get<uint64_t>();
        if (v > max) ThrowRange(in, 0, max);
        return v;
    }
    if (in.is_number_integer()) ThrowRange(in, 0, max);  // negative
    double d = 0;
    if (!in.is_number()) ThrowKind("an integer", in);
    if (!WholeNumber(in, d)) throw JsonError("", "expected an integer, got " + in.dump());
    // 18446744073709551616.0 is 2^64, the first double too large for uint64_t. It has to be tested
    // before the cast, as converting a double outside the target's range is undefined.
    if (d < 0 || d >= 18446744073709551616.0 || uint64_t(d) > max) ThrowRange(in, 0, max);
    return uint64_t(d);
}

double ReadNumber(const Json& in) {
    if (in.is_number()) return in.get<double>();
    // Non-finite values have no JSON number form; they are written as these strings.
    if (in.is_string()) {
        const std::string& s = in.get_ref<const std::string&>();
        if (s == "NaN") return std::nan("");
        if (s == "Infinity") return HUGE_VAL;
        if (s == "-Infinity") return -HUGE_VAL;
    }
    ThrowKind("a number", in);
}

float ReadFloat(const Json& in) {
    double d = ReadNumber(in);
    // The finite test lets Infinity and NaN through, since a float can hold them; without it
    // Infinity would exceed the bound and be refused.
    if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max()))
        throw JsonError("", "number " + in.dump() + " is out of range for a float");
    return float(d);
}

namespace {
Json NonFinite(double value) {
    if (std::isnan(value)) return "NaN";
    return value > 0 ? "Infinity" : "-Infinity";
}
}  // namespace

Json FloatToJson(float value) {
    if (!std::isfinite(value)) return NonFinite(value);
    char text[32];
    // The detour through text keeps widening digits out of the JSON: 0.1f widened directly is
    // 0.10000000149011612, while its shortest text "0.1", parsed as a double, is written as 0.1.
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    double shortest = 0;
    std::from_chars(text, end, shortest);
    return shortest;
}

Json DoubleToJson(double value) { return std::isfinite(value) ? Json(value) : NonFinite(value); }

Object* ReadReference(const Json& in, const std::type_info& type, ReadContext& ctx) {
    // The full int64_t range is let through so that the negative ids of externals reach Resolve,
    // which decides what an id means. A JSON null is refused further down; an empty reference is
    // the number 0.
    if (in.is_number())
        return ctx.Resolve(ReadInteger(in, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()));
    if (!in.is_object()) ThrowKind("a local id or an asset reference", in);
    auto path = in.find("asset");
    if (path == in.end()) throw JsonError("", "missing \"asset\"");
    if (!path->is_string()) {
        // ThrowKind throws with an empty path; catching its error at once is how "asset" gets in
        // front of it.
        try {
            ThrowKind("a string", *path);
        } catch (const JsonError& e) {
            throw e.Within("asset");
        }
    }
    return ctx.ResolveAsset(path->get_ref<const std::string&>(), RequireType(type).Name());
}

const TypeInfo& ReadSubclass(const Json& in, const TypeInfo& base) {
    if (!in.is_object()) ThrowKind("an object or null", in);
    auto name = in.find("type");
    if (name == in.end()) throw JsonError("", "missing \"type\"");
    if (!name->is_string()) {
        try {
            ThrowKind("a string", *name);
        } catch (const JsonError& e) {
            throw e.Within("type");
        }
    }
    const std::string& typeName = name->get_ref<const std::string&>();
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (type == nullptr) throw JsonError("", "unknown type " + typeName);
    // This check and the next one are what the shared_ptr reader in the header relies on: it calls
    // CreateRaw and converts the new instance up to base without testing either again.
    if (!type->IsA(base)) throw JsonError("", "type " + typeName + " is not a " + base.Name());
    if (!type->CanCreateRaw()) throw JsonError("", "type " + typeName + " cannot be created");
    return *type;
}

}  // namespace detail

// ---- value types ----

namespace {
Json FloatsObject(std::initializer_list<std::pair<const char*, float>> members) {
    Json out = Json::object();
    for (auto& [name, value] : members) out[name] = detail::FloatToJson(value);
    return out;
}

// Members the JSON lacks keep their value, as fields do.
void ReadFloats(const Json& in, std::initializer_list<std::pair<const char*, float*>> members) {
    if (!in.is_object()) detail::ThrowKind("an object", in);
    // Each target is set as soon as its member is read: {"x": 1, "y": "a"} changes x and then
    // throws with the path "y".
    for (auto& [name, target] : members) {
        auto it = in.find(name);
        if (it == in.end()) continue;
        try {
            *target = detail::ReadFloat(*it);
        } catch (const JsonError& e) {
            throw e.Within(name);
        }
    }
}

void ReadString(const Json& in, const char* name, std::string& target) {
    auto it = in.find(name);
    if (it == in.end()) return;
    if (!it->is_string()) {
        try {
            detail::ThrowKind("a string", *it);
        } catch (const JsonError& e) {
            throw e.Within(name);
        }
    }
    target = it->get_ref<const std::string&>();
}
}  // namespace

void JsonTraits<AssetRef>::Write(const AssetRef& v, Json& out, WriteContext&) {
    out = Json::object();
    out["path"] = v.path;
    out["guid"] = v.guid;
}
void JsonTraits<AssetRef>::Read(const Json& in, AssetRef& v, ReadContext&) {
    if (!in.is_object()) detail::ThrowKind("an object", in);
    ReadString(in, "path", v.path);
    ReadString(in, "guid", v.guid);
}

void JsonTraits<Vector2>::Write(const Vector2& v, Json& out, WriteContext&) {
    out = FloatsObject({{"x", v.x}, {"y", v.y}});
}
void JsonTraits<Vector2>::Read(const Json& in, Vector2& v, ReadContext&) { ReadFloats(in, {{"x", &v.x}, {"y", &v.y}}); }

void JsonTraits<Vector3>::Write(const Vector3& v, Json& out, WriteContext&) {
    out = FloatsObject({{"x", v.x}, {"y", v.y}, {"z", v.z}});
}
void JsonTraits<Vector3>::Read(const Json& in, Vector3& v, ReadContext&) {
    ReadFloats(in, {{"x", &v.x}, {"y", &v.y}, {"z", &v.z}});
}

void JsonTraits<Vector4>::Write(const Vector4& v, Json& out, WriteContext&) {
    out = FloatsObject({{"x", v.x}, {"y", v.y}, {"z", v.z}, {"w", v.w}});
}
void JsonTraits<Vector4>::Read(const Json& in, Vector4& v, ReadContext&) {
    ReadFloats(in, {{"x", &v.x}, {"y", &v.y}, {"z", &v.z}, {"w", &v.w}});
}

void JsonTraits<Color>::Write(const Color& v, Json& out, WriteContext&) {
    out = FloatsObject({{"r", v.r}, {"g", v.g}, {"b", v.b}, {"a", v.a}});
}
void JsonTraits<Color>::Read(const Json& in, Color& v, ReadContext&) {
    ReadFloats(in, {{"r", &v.r}, {"g", &v.g}, {"b", &v.b}, {"a", &v.a}});
}

void JsonTraits<Rect>::Write(const Rect& v, Json& out, WriteContext&) {
    out = FloatsObject({{"x", v.x}, {"y", v.y}, {"width", v.width}, {"height", v.height}});
}
// The names must match those in Write: a key changed in only one of the two makes the read skip
// that member without an error and keep the old value.
void JsonTraits<Rect>::Read(const Json& in, Rect& v, ReadContext&) {
    ReadFloats(in, {{"x", &v.x}, {"y", &v.y}, {"width", &v.width}, {"height", &v.height}});
}

}  // namespace Engine

namespace Engine {
namespace {
void ReadWrapMode(const Json& in, const char* name, WrapMode& mode) {
    auto it = in.find(name);
    if (it == in.end()) return;
    // Write stores the mode as a plain integer and PingPong is the upper bound here, so an
    // enumerator added above it could be written but not read back until this range is widened.
    try {
        mode = WrapMode(detail::ReadInteger(*it, int(WrapMode::Clamp), int(WrapMode::PingPong)));
    } catch (const JsonError& e) {
        throw e.Within(name);
    }
}
}  // namespace

void JsonTraits<AnimationCurve>::Write(const AnimationCurve& v, Json& out, WriteContext&) {
    Json keys = Json::array();
    for (const Keyframe& k : v.keys())
        keys.push_back(FloatsObject({{"time", k.time}, {"value", k.value}, {"inTangent", k.inTangent}, {"outTangent", k.outTangent}}));
    out = Json::object();
    out["keys"] = std::move(keys);
    out["preWrapMode"] = int(v.preWrapMode);
    out["postWrapMode"] = int(v.postWrapMode);
}

void JsonTraits<AnimationCurve>::Read(const Json& in, AnimationCurve& v, ReadContext&) {
    if (!in.is_object()) detail::ThrowKind("an object", in);
    // Works on a copy that replaces v only at the end, so an error in any key or mode leaves the
    // target curve as it was.
    AnimationCurve curve = v;
    if (auto it = in.find("keys"); it != in.end()) {
        if (!it->is_array()) {
            try {
                detail::ThrowKind("an array", *it);
            } catch (const JsonError& e) {
                throw e.Within("keys");
            }
        }
        // The keys start out default constructed and replace the old list as a whole. A member
        // missing from a key therefore takes Keyframe's default, not the value of the old key at
        // that index.
        std::vector<Keyframe> keys(it->size());
        for (size_t i = 0; i < keys.size(); ++i) {
            Keyframe& k = keys[i];
            try {
                ReadFloats((*it)[i], {{"time", &k.time}, {"value", &k.value}, {"inTangent", &k.inTangent}, {"outTangent", &k.outTangent}});
            } catch (const JsonError& e) {
                throw e.Within("[" + std::to_string(i) + "]").Within("keys");
            }
        }
        curve.keys(std::move(keys));
    }
    ReadWrapMode(in, "preWrapMode", curve.preWrapMode);
    ReadWrapMode(in, "postWrapMode", curve.postWrapMode);
    v = std::move(curve);
}

}  // namespace Engine
