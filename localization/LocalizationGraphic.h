// LocalizationGraphic.h - localized components of UI graphics: LocalizationGraphic (the
// graphic's color and material) and LocalizationImage (adds the image's sprite). Each needs its
// element on the same node (added first when missing) and is at most one per node.
#pragma once

#include <string>
#include <typeinfo>
#include <vector>

#include "engine/bundle/AssetObjects.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "localization/LocalizationActor.h"
#include "localization/LocalizationBehavior.h"

namespace LumoLocalization {

class LocalizationGraphic : public LocalizationBehaviorOf<Engine::Graphic> {
public:
    class GraphicColorActor : public LocalizationMapActor<LocalizationGraphic, Engine::Color> {
    public:
        using LocalizationMapActor::Execute;
        GraphicColorActor() : LocalizationMapActor(false) {}
        // The graphic's color; white when not bound.
        Engine::Color GetDefault() const override;

    protected:
        void Execute(const std::string& language, LocalizationGraphic& component) override;
    };

    class GraphicMaterialActor : public LocalizationMapActor<LocalizationGraphic, Engine::Ref<Engine::Material>> {
    public:
        using LocalizationMapActor::Execute;
        GraphicMaterialActor() : LocalizationMapActor(false) {}
        // The graphic's material; the default graphic material when not bound.
        Engine::Ref<Engine::Material> GetDefault() const override;

    protected:
        void Execute(const std::string& language, LocalizationGraphic& component) override;
    };

    GraphicColorActor color;
    GraphicMaterialActor material;

    const std::type_info* OnePerNodeKind() const override { return &typeid(LocalizationGraphic); }
    void AddRequiredComponents(Engine::Node& node) override;

protected:
    std::vector<ILocalizationActor*> GetActors() override { return {&color, &material}; }
};

template <class T>
class LocalizationGraphicOf : public LocalizationGraphic {
public:
    // The target as a T, cached while it is alive; none when the graphic is of another type.
    T* graphic() {
        if (T* cached = _graphic.Get()) return cached;
        _graphic = dynamic_cast<T*>(target());
        return _graphic.Get();
    }

    // Its T, added first when the node has none.
    void AddRequiredComponents(Engine::Node& node) override {
        if (node.GetComponent<T>() == nullptr) node.AddComponent<T>();
    }

private:
    Engine::Ref<T> _graphic;
};

class LocalizationImage : public LocalizationGraphicOf<Engine::Image> {
public:
    class ImageSpriteActor : public LocalizationMapActor<LocalizationImage, Engine::Ref<Engine::Sprite>> {
    public:
        using LocalizationMapActor::Execute;
        ImageSpriteActor() : LocalizationMapActor(true) {}
        // The image's sprite; none when not bound.
        Engine::Ref<Engine::Sprite> GetDefault() const override;

    protected:
        void Execute(const std::string& language, LocalizationImage& component) override;
    };

    ImageSpriteActor sprite;

    const std::type_info* OnePerNodeKind() const override { return &typeid(LocalizationImage); }

protected:
    std::vector<ILocalizationActor*> GetActors() override { return {&color, &material, &sprite}; }
};

}  // namespace LumoLocalization
