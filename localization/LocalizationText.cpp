/*
 * Connects the text actors to the Text element on their node. The string actor only supplies ways
 * to read, write or directly edit the element's string, and its base class does the lookup and
 * formatting. The font and size actors read their defaults from the element and write the
 * language's value to it. The component's registration names the three fields under which its own
 * actors are stored.
 */
#include "localization/LocalizationText.h"

#include "engine/data/TypeRegistry.h"

namespace LumoLocalization {

using Engine::Text;

namespace {
// The text of the bound component; none when unbound or without its element.
Text* BoundText(LocalizationText* bound) { return bound != nullptr ? bound->graphic() : nullptr; }
}  // namespace

std::string LocalizationText::TextValueActor::GetComponentText() const {
    const Text* shown = BoundText(behavior());
    return shown != nullptr ? shown->text() : std::string();
}

void LocalizationText::TextValueActor::SetComponentText(const std::string& value) {
    // Without an element the value is dropped silently.
    if (Text* shown = BoundText(behavior())) shown->text(value);
}

std::string* LocalizationText::TextValueActor::ComponentTextBuffer() {
    Text* shown = BoundText(behavior());
    // The base composes straight into this string when it gets one. On null it builds a separate
    // string and calls SetComponentText, which then finds no element either.
    return shown != nullptr ? &shown->textBuffer() : nullptr;
}

Engine::Ref<Engine::Font> LocalizationText::TextFontActor::GetDefault() const {
    const Text* shown = BoundText(behavior());
    return shown != nullptr ? shown->font() : Text::builtinFont();
}

void LocalizationText::TextFontActor::Execute(const std::string& language, LocalizationText& component) {
    if (Text* shown = component.graphic()) shown->font(GetValue(language).Get());
}

int32_t LocalizationText::TextFontSizeActor::GetDefault() const {
    const Text* shown = BoundText(behavior());
    // An element's own size wins, so 14 is used only when the actor is unbound or no Text is
    // found.
    return shown != nullptr ? shown->fontSize() : 14;
}

void LocalizationText::TextFontSizeActor::Execute(const std::string& language, LocalizationText& component) {
    if (Text* shown = component.graphic()) shown->fontSize(GetValue(language));
}

using TextValueActor = LocalizationText::TextValueActor;
using TextFontActor = LocalizationText::TextFontActor;
using TextFontSizeActor = LocalizationText::TextFontSizeActor;
using LocalizationGraphicOfText = LocalizationGraphicOf<Text>;

ENGINE_TYPE(TextValueActor, void) { TextValueActor::Describe(type); }
ENGINE_TYPE(TextFontActor, void) { TextFontActor::Describe(type); }
ENGINE_TYPE(TextFontSizeActor, void) { TextFontSizeActor::Describe(type); }
ENGINE_TYPE(LocalizationGraphicOfText, LocalizationGraphic) {}
// Color and material come from the LocalizationGraphic registration up the base chain and are not
// repeated.
ENGINE_TYPE(LocalizationText, LocalizationGraphicOfText) {
    type.Field("text", &LocalizationText::text)
        .Field("font", &LocalizationText::font)
        .Field("fontSize", &LocalizationText::fontSize);
}

}  // namespace LumoLocalization
