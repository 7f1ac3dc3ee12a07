// The engine type name that a typed load asks a bundle for, by C++ type. Registered data-asset
// types answer their registered name.
#pragma once

#include <concepts>
#include <string_view>

#include "engine/audio/AudioClip.h"
#include "engine/bundle/AssetObjects.h"
#include "engine/data/DataAsset.h"
#include "engine/data/Scene.h"
#include "engine/data/Template.h"
#include "engine/data/TypeRegistry.h"

namespace LumoAsset {

// Types are matched exactly and at compile time, so a class derived from another listed type does
// not take its base's name. A registered data-asset class, for instance, fails each comparison,
// DataAsset's included, and reaches the registry branch at the end.
template <class T>
std::string_view ObjectTypeName() {
    namespace Types = Engine::ObjectTypes;
    if constexpr (std::same_as<T, Engine::Object>) return Types::Object;
    else if constexpr (std::same_as<T, Engine::TextAsset>) return Types::TextAsset;
    else if constexpr (std::same_as<T, Engine::Texture2D>) return Types::Texture2D;
    else if constexpr (std::same_as<T, Engine::Sprite>) return Types::Sprite;
    else if constexpr (std::same_as<T, Engine::Template>) return Types::Template;
    else if constexpr (std::same_as<T, Engine::Scene>) return Types::Scene;
    else if constexpr (std::same_as<T, Engine::AudioClip>) return Types::AudioClip;
    else if constexpr (std::same_as<T, Engine::Font>) return "Font";
    else if constexpr (std::same_as<T, Engine::Material>) return "Material";
    else if constexpr (std::same_as<T, Engine::DataAsset>) return Types::DataAsset;
    else {
        // A type with no branch above and no DataAsset base stops the build here, so it cannot ask
        // a bundle for a wrong name at run time.
        static_assert(std::derived_from<T, Engine::DataAsset>, "no engine type name for this type");
        // The registry is asked at run time; a type it answers null for loads under the general
        // DataAsset name.
        const Engine::TypeInfo* info = Engine::TypeRegistry::Of<T>();
        return info != nullptr ? std::string_view(info->Name()) : Types::DataAsset;
    }
}

}  // namespace LumoAsset
