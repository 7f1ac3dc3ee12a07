// Json.h - the JSON document type of authored data and preference records, its error type,
// and text helpers. Field order is kept as written (ordered_json).
//
// Sections: document type - JsonError - text in / text out.
#pragma once

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <string_view>

namespace Engine {

// ---- document type ----
using Json = nlohmann::ordered_json;

// ---- JsonError ----
// Every failure of the codec: malformed text, a wrong-typed value, a number out of range,
// an unknown local id. what() reads "<path>: <reason>", e.g. "AOTDefine.logType: expected
// an integer, got string"; the path is empty for a failure at the document's top. A path longer
// than 1024 bytes keeps its start and ends in "...".
class JsonError : public std::runtime_error {
public:
    JsonError(std::string path, std::string reason);

    const std::string& Path() const { return path_; }
    const std::string& Reason() const { return reason_; }

    // The same error seen one level further out: "list" + "[2].Key" -> "list[2].Key".
    JsonError Within(std::string_view outer) const;

private:
    std::string path_;
    std::string reason_;
};

// The JSON type name of a value, for error texts ("string", "number", "object"...).
std::string_view KindName(const Json& value);

// ---- text in / text out ----
// Compact text, no whitespace: the form of one object inside a preference record.
std::string Dump(const Json& value);
// Indented text (4 spaces), as whole records and asset files are stored.
std::string DumpPretty(const Json& value);
// Both dumps throw JsonError for strings that are not valid UTF-8. Neither recurses: any depth
// of arrays and objects dumps in the same text as the library's own dump.

// JsonError for text that is not one well-formed JSON value.
Json ParseJson(std::string_view text);

}  // namespace Engine
