// DataAsset: an engine object whose content is its registered type's fields: the data
// authored in the editor (start-up configuration, tables). Subclasses register themselves
// with ENGINE_TYPE(MyAsset, DataAsset) and have a public default constructor.
//
// Stored form: {"type": "<registered name>", "data": {...fields...}}
#pragma once

#include <memory>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/data/Json.h"
#include "engine/data/JsonCodec.h"

namespace Engine {

class DataAsset : public Object {
public:
    // A new instance of the named type with its fields loaded; {"asset": path} references are
    // looked up through assets (none without it). JsonError for a malformed form, an unknown
    // type or one that is not a data asset, or a bad field.
    static std::unique_ptr<DataAsset> Load(const Json& stored, const AssetResolver& assets = {});
    static std::unique_ptr<DataAsset> Parse(std::string_view text, const AssetResolver& assets = {});

    Json Save() const;  // JsonError when the dynamic type is not registered

protected:
    DataAsset() = default;
};

}  // namespace Engine
