// LocalizationText: the localized component of a UI text. After the graphic's colour and
// material it runs the text's string (from the text tables, with format arguments), its font
// and its font size. Needs a Text on the same node (added first when missing); at most one
// per node. A format error sets the text to none and ends the pass: the font and size actors
// after it do not run.
#pragma once

#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/bundle/AssetObjects.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "localization/LocalizationGraphic.h"
#include "localization/TextValueActorBase.h"

namespace LumoLocalization {

class LocalizationText : public LocalizationGraphicOf<Engine::Text> {
public:
    class TextValueActor : public TextValueActor_Base<LocalizationText> {
    public:
        using TextValueActor_Base::Execute;
        TextValueActor() : TextValueActor_Base(true) {}

    protected:
        std::string GetComponentText() const override;
        void SetComponentText(const std::string& value) override;
        std::string* ComponentTextBuffer() override;
    };

    class TextFontActor : public LocalizationMapActor<LocalizationText, Engine::Ref<Engine::Font>> {
    public:
        using LocalizationMapActor::Execute;
        TextFontActor() : LocalizationMapActor(false) {}
        // The text's font; the built-in font when not bound.
        Engine::Ref<Engine::Font> GetDefault() const override;

    protected:
        void Execute(const std::string& language, LocalizationText& component) override;
    };

    class TextFontSizeActor : public LocalizationMapActor<LocalizationText, int32_t> {
    public:
        using LocalizationMapActor::Execute;
        TextFontSizeActor() : LocalizationMapActor(false) {}
        // The text's font size; 14 when not bound.
        int32_t GetDefault() const override;

    protected:
        void Execute(const std::string& language, LocalizationText& component) override;
    };

    TextValueActor text;
    TextFontActor font;
    TextFontSizeActor fontSize;

    const std::type_info* OnePerNodeKind() const override { return &typeid(LocalizationText); }

protected:
    std::vector<ILocalizationActor*> GetActors() override { return {&color, &material, &text, &font, &fontSize}; }
};

}  // namespace LumoLocalization
