/*
 * Supplies the error type, error-path building and text conversion that the codec relies on. An
 * error starts with a path relative to the value that failed, and callers extend it outward
 * through Within as the exception passes them. Exceptions of nlohmann::json from parsing and
 * dumping are turned into JsonError, so callers catch one type.
 */
#include "engine/data/Json.h"

namespace Engine {

namespace {
std::string Join(std::string_view outer, const std::string& inner) {
    std::string path(outer);
    if (!inner.empty()) {
        // An index attaches directly, a name after a dot: "keys" with "[1]" gives "keys[1]", while
        // "[1]" with "time" gives "[1].time".
        if (!path.empty() && inner.front() != '[') path += '.';
        path += inner;
    }
    return path;
}

std::string Message(const std::string& path, const std::string& reason) {
    return path.empty() ? reason : path + ": " + reason;
}
}  // namespace

// The base is initialised first, so Message reads both strings before the members move them away.
JsonError::JsonError(std::string path, std::string reason)
    : std::runtime_error(Message(path, reason)), path_(std::move(path)), reason_(std::move(reason)) {}

JsonError JsonError::Within(std::string_view outer) const { return JsonError(Join(outer, path_), reason_); }

std::string_view KindName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::object: return "object";
        case Json::value_t::array: return "array";
        case Json::value_t::string: return "string";
        case Json::value_t::boolean: return "boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "number";
        case Json::value_t::binary: return "binary";
        case Json::value_t::discarded: break;
    }
    return "discarded";
}

namespace {
std::string DumpWith(const Json& value, int indent) {
    try {
        return value.dump(indent);
    } catch (const nlohmann::json::exception& e) {
        throw JsonError("", e.what());
    }
}
}  // namespace

std::string Dump(const Json& value) { return DumpWith(value, -1); }
std::string DumpPretty(const Json& value) { return DumpWith(value, 4); }

Json ParseJson(std::string_view text) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        throw JsonError("", e.what());
    }
}

}  // namespace Engine
