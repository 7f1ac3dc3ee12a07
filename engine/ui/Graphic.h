// Graphic: a drawable UI element with a colour, a rectangle (its node's RectTransform) and a
// mesh, and the contracts of the components that shape it: mesh modifiers, which may rewrite
// the mesh after it is built, and hit filters, which may refuse a pointer hit inside the rect.
// A node holds at most one graphic.
#pragma once

#include "engine/bundle/AssetObjects.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/ui/VertexHelper.h"

namespace Engine {

template <class T, class Base>
class TypeBuilder;
class RectTransform;

// ---- contracts of the components beside a graphic
class IMeshModifier {
public:
    virtual ~IMeshModifier() = default;
    virtual void ModifyMesh(VertexHelper& vh) = 0;
};

class ICanvasRaycastFilter {
public:
    virtual ~ICanvasRaycastFilter() = default;
    virtual bool IsRaycastLocationValid(Vector2 screenPoint) = 0;
};

// ---- the graphic
class Graphic : public Component {
public:
    Color color() const { return color_; }
    void color(Color c) { color_ = c; }
    // The material set on the graphic while it is alive, else the default graphic material.
    Material* material() const;
    void material(Material* m) { material_ = m; }
    static Material* defaultGraphicMaterial();
    bool raycastTarget() const { return raycastTarget_; }
    void raycastTarget(bool b) { raycastTarget_ = b; }

    RectTransform* rectTransform() const;  // none: nothing drawn or hit

    // Builds the mesh into vh: this graphic's own, then each active, enabled mesh modifier on
    // the node, in the order they were added.
    void PopulateMesh(VertexHelper& vh);

    // Whether a hit at screenPoint, inside the rect, passes every active, enabled hit filter on
    // the node.
    bool PassesHitFilters(Vector2 screenPoint) const;

    // Final, so the walks over a tree can tell a Graphic by its kind without a cast.
    const std::type_info* OnePerNodeKind() const final { return &typeid(Graphic); }
    static void Describe(TypeBuilder<Graphic, Component>& type);

protected:
    // The quad over the rect in the graphic's colour, uvs 0 to 1; lower left first, clockwise.
    virtual void OnPopulateMesh(VertexHelper& vh);

private:
    Color color_ = Color::white();
    Ref<Material> material_;
    bool raycastTarget_ = true;
};

}  // namespace Engine
