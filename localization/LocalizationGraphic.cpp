/*
 * Each actor here links one per-language table to one property of a UI element: GetDefault reads
 * the property's present value from the element, and Execute writes the value for a language back
 * to it. GetDefault goes through the bound behavior, while Execute is handed the component. Both
 * fetch the element at the time of the call and cope with its absence. The registrations at the
 * end expose the actors and components to the type registry.
 */
#include "localization/LocalizationGraphic.h"

#include "engine/core/Node.h"
#include "engine/data/TypeRegistry.h"

namespace LumoLocalization {

using Engine::Component;
using Engine::Graphic;
using Engine::Image;

// ---- LocalizationGraphic ----

Engine::Color LocalizationGraphic::GraphicColorActor::GetDefault() const {
    LocalizationGraphic* bound = behavior();
    // Two links can be missing: the actor may not be bound to a behavior, and the behavior may
    // have no graphic. Either one gives white.
    Graphic* graphic = bound != nullptr ? bound->target() : nullptr;
    return graphic != nullptr ? graphic->color() : Engine::Color::white();
}

void LocalizationGraphic::GraphicColorActor::Execute(const std::string& language, LocalizationGraphic& component) {
    // The value is looked up only once there is a graphic to receive it.
    if (Graphic* graphic = component.target()) graphic->color(GetValue(language));
}

Engine::Ref<Engine::Material> LocalizationGraphic::GraphicMaterialActor::GetDefault() const {
    LocalizationGraphic* bound = behavior();
    Graphic* graphic = bound != nullptr ? bound->target() : nullptr;
    return graphic != nullptr ? graphic->material() : Graphic::defaultGraphicMaterial();
}

void LocalizationGraphic::GraphicMaterialActor::Execute(const std::string& language, LocalizationGraphic& component) {
    if (Graphic* graphic = component.target()) graphic->material(GetValue(language).Get());
}

void LocalizationGraphic::AddRequiredComponents(Engine::Node& node) {
    if (node.GetComponent<Graphic>() == nullptr) node.AddComponent<Graphic>();
}

// ---- LocalizationImage ----

Engine::Ref<Engine::Sprite> LocalizationImage::ImageSpriteActor::GetDefault() const {
    LocalizationImage* bound = behavior();
    // graphic() yields the target as an Image, so a target of another type counts as no image and
    // the default is an empty reference.
    Image* image = bound != nullptr ? bound->graphic() : nullptr;
    return image != nullptr ? image->sprite() : nullptr;
}

void LocalizationImage::ImageSpriteActor::Execute(const std::string& language, LocalizationImage& component) {
    if (Image* image = component.graphic()) image->sprite(GetValue(language).Get());
}

using GraphicColorActor = LocalizationGraphic::GraphicColorActor;
using GraphicMaterialActor = LocalizationGraphic::GraphicMaterialActor;
using ImageSpriteActor = LocalizationImage::ImageSpriteActor;
using LocalizationGraphicOfImage = LocalizationGraphicOf<Image>;

ENGINE_TYPE(GraphicColorActor, void) { GraphicColorActor::Describe(type); }
ENGINE_TYPE(GraphicMaterialActor, void) { GraphicMaterialActor::Describe(type); }
ENGINE_TYPE(ImageSpriteActor, void) { ImageSpriteActor::Describe(type); }
ENGINE_TYPE(LocalizationBehavior, Component) { LocalizationBehavior::Describe(type); }
ENGINE_TYPE(LocalizationGraphic, LocalizationBehavior) {
    type.Field("color", &LocalizationGraphic::color).Field("material", &LocalizationGraphic::material);
}
ENGINE_TYPE(LocalizationGraphicOfImage, LocalizationGraphic) {}
// Only the sprite is listed, since color and material are registered on LocalizationGraphic,
// reached through the base named here.
ENGINE_TYPE(LocalizationImage, LocalizationGraphicOfImage) { type.Field("sprite", &LocalizationImage::sprite); }

}  // namespace LumoLocalization
