/*
 * Registers the mark and template lists with the type registry and supplies the field-name rules
 * for generated code. ToValidFiledName yields either an empty string or a name that
 * IsLegalFieldName accepts, so its callers need to handle only the empty case.
 */
#include "ui/ScriptCreatorContext.h"

#include "engine/core/Node.h"
#include "engine/data/TypeRegistry.h"

namespace Corvane::UI {

[[maybe_unused]] static const bool markRegistered = Engine::TypeRegistry::AddRegistrar([] {
    Engine::TypeBuilder<MarkContext> type("MarkContext");
    type.Field("node", &MarkContext::node)
        .Field("fieldName", &MarkContext::fieldName)
        .Field("fieldType", &MarkContext::fieldType);
});

using Engine::Component;
ENGINE_TYPE(ScriptCreatorContext, Component) {
    type.Field("Templates", &ScriptCreatorContext::Templates).Field("marks", &ScriptCreatorContext::marks);
}

namespace {
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

const std::string& ScriptCreatorLists::NameOf(const Engine::Component& carrier) {
    // Static because a reference is returned, which must outlive the call when the carrier has no
    // node.
    static const std::string none;
    return carrier.node() ? carrier.node()->name() : none;
}

bool ScriptCreatorContext::IsLegalFieldName(std::string_view src) {
    if (src.empty() || !IsLetter(src[0])) return false;
    for (char c : src)
        if (!IsLetter(c) && !IsDigit(c)) return false;
    return true;
}

std::string ScriptCreatorContext::ToValidFiledName(std::string_view src) {
    std::string out;
    for (char c : src) {
        if (c == ' ') c = '_';
        // IsLetter accepts the underscore, so a replaced blank is kept.
        if (IsLetter(c) || IsDigit(c)) out.push_back(c);
    }
    // For example, "2 my-btn" is filtered to "2_mybtn" and becomes "_2_mybtn".
    if (!out.empty() && IsDigit(out[0])) out.insert(out.begin(), '_');
    return out;
}

}  // namespace Corvane::UI
