// The template and mark lists that a panel or widget node carries for its view: templates are
// found by name (NodeView::FindTemplate); marks name the nodes that view-code generation turns
// into fields. Also the generator's two field-name functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Engine {
class Node;
}

namespace Corvane::UI {

struct MarkContext {
    Engine::Ref<Engine::Node> node;
    std::string fieldName;
    std::string fieldType;
};

class IScriptCreatorContext {
public:
    virtual ~IScriptCreatorContext() = default;
    virtual const std::string& name() const = 0;  // the carrying node's name
    virtual std::vector<MarkContext>& GetMarks() = 0;
    virtual std::vector<Engine::Ref<Engine::Node>>& GetTemplates() = 0;
    // Takes base's two lists (as copies: the lists are authored fields of their own).
    virtual void Read(IScriptCreatorContext& base) = 0;
};

// The two lists and their operations, for the components that carry them.
class ScriptCreatorLists : public IScriptCreatorContext {
public:
    std::vector<Engine::Ref<Engine::Node>> Templates;
    std::vector<MarkContext> marks;

    std::vector<MarkContext>& GetMarks() override { return marks; }
    std::vector<Engine::Ref<Engine::Node>>& GetTemplates() override { return Templates; }
    void Read(IScriptCreatorContext& base) override {
        marks = base.GetMarks();
        Templates = base.GetTemplates();
    }

protected:
    static const std::string& NameOf(const Engine::Component& carrier);  // its node's name
};

// The lists as a component of their own, for widget nodes; UIPanel carries the same on panels.
class ScriptCreatorContext : public Engine::Component, public ScriptCreatorLists {
public:
    const std::string& name() const override { return NameOf(*this); }
    const std::type_info* OnePerNodeKind() const override { return &typeid(ScriptCreatorContext); }

    // ---- the code generator's names
    // True for "^[_a-zA-Z][_a-zA-Z0-9]*$"; false for an empty source.
    static bool IsLegalFieldName(std::string_view src);
    // Blanks become "_", every character outside [_a-zA-Z0-9] is dropped, and "_" goes in front
    // when the first kept character is a digit. May be empty.
    static std::string ToValidFiledName(std::string_view src);
};

}  // namespace Corvane::UI
