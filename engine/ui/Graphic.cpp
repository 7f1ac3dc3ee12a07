/*
 * Builds a graphic's mesh and runs its hit filters. PopulateMesh clears the helper, lets the
 * virtual OnPopulateMesh add the graphic's own vertices, then passes the result through the node's
 * modifiers, each seeing the work of those before it. Modifiers and filters are found among the
 * node's components by dynamic_cast, so they need no registration.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Node.h"
#include "engine/data/TypeRegistry.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

Material* Graphic::material() const {
    Material* m = material_.Get();
    return m != nullptr ? m : defaultGraphicMaterial();
}

Material* Graphic::defaultGraphicMaterial() {
    // Created on first use and shared by graphics without a live material of their own, so a
    // change to it reaches all of them.
    static Material material("Default UI Material");
    return &material;
}

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

void Graphic::PopulateMesh(VertexHelper& vh) {
    vh.Clear();
    OnPopulateMesh(vh);
    if (node() == nullptr) return;
    for (Component* c : node()->components())
        if (auto* modifier = dynamic_cast<IMeshModifier*>(c); modifier != nullptr && c->isActiveAndEnabled())
            modifier->ModifyMesh(vh);
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
    const RectTransform* t = rectTransform();
    if (t == nullptr) return;
    const std::array<Vector3, 4> corners = t->GetLocalCorners();
    // Entry i belongs to corner i, so both orders must change together. The two triangles below
    // share the diagonal from corner 0 to corner 2.
    static constexpr Vector4 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    UIVertex v;
    v.color = Color32::From(color_);
    for (int i = 0; i < 4; ++i) {
        v.position = corners[i];
        v.uv0 = uvs[i];
        vh.AddVert(v);
    }
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
}

bool Graphic::PassesHitFilters(Vector2 screenPoint) const {
    // Without a node the hit is refused, whereas a node without filters lets it pass.
    if (node() == nullptr) return false;
    for (Component* c : node()->components())
        if (auto* filter = dynamic_cast<ICanvasRaycastFilter*>(c); filter != nullptr && c->isActiveAndEnabled())
            if (!filter->IsRaycastLocationValid(screenPoint)) return false;
    return true;
}

void Graphic::Describe(TypeBuilder<Graphic, Component>& type) {
    type.Field("color", &Graphic::color_)
        .Field("material", &Graphic::material_)
        .Field("raycastTarget", &Graphic::raycastTarget_);
}

}  // namespace Engine
