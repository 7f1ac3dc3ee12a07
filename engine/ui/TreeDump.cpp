/*
 * Walks a node tree depth first and appends to one string, so a parent's line and components come
 * before its children. Field values come from the type registry's serializer, while the rect is
 * computed at the time of the dump.
 */
#include "engine/ui/TreeDump.h"

#include <cmath>
#include <cstdint>

#include "engine/core/Node.h"
#include "engine/data/JsonCodec.h"
#include "engine/ui/RectTransform.h"

namespace Engine {
namespace {
// Whole numbers without a fraction, and no negative zero.
std::string Number(float v) {
    // Negative zero also compares equal to 0.
    if (v == 0) return "0";
    // The size limit keeps the integer conversion in range, so 3.0 prints as 3; NaN fails the
    // first test and infinity the second.
    if (std::trunc(v) == v && std::fabs(v) < 1e9f) return std::to_string(int64_t(v));
    return detail::FloatToJson(v).dump();
}

void DumpNode(const Node& node, int depth, std::string& out) {
    const std::string indent(size_t(depth) * 2, ' ');
    out += indent + node.name();
    if (!node.activeSelf()) out += " (inactive)";
    out += '\n';
    for (const Component* c : node.components()) {
        out += indent + "  ";
        const TypeInfo* type = TypeRegistry::OfObject(*c);
        out += type != nullptr ? type->Name() : std::string("(unregistered)");
        if (!c->enabled()) out += " (disabled)";
        if (type != nullptr) {
            WriteContext ctx;
            out += ' ' + WriteObject(type->Cast(*c), *type, ctx).dump();
        }
        if (auto* t = dynamic_cast<const RectTransform*>(c)) {
            const Rect r = t->rect();
            out += " rect=(" + Number(r.x) + "," + Number(r.y) + "," + Number(r.width) + "," + Number(r.height) + ")";
        }
        out += '\n';
    }
    for (const Node* child : node.children()) DumpNode(*child, depth + 1, out);
}
}  // namespace

std::string DumpTree(const Node& root) {
    std::string out;
    DumpNode(root, 0, out);
    return out;
}

}  // namespace Engine
