// LocalizationTemplate: the localized component that instantiates a per-language template
// object as a child of its node. A language without a template keeps the instance it has; one
// with a template replaces it. At most one per node.
//
// Tables come from downloaded bundles, so a template whose instance would, through localized
// templates inside it, instantiate the same template again stops at the repeat: that inner
// actor instantiates nothing.
#pragma once

#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/data/Template.h"
#include "localization/LocalizationActor.h"
#include "localization/LocalizationBehavior.h"

namespace LumoLocalization {

class LocalizationTemplate : public LocalizationBehavior {
public:
    class TemplateActor : public LocalizationMapActor<LocalizationBehavior, Engine::Ref<Engine::Template>> {
    public:
        using LocalizationMapActor::Execute;
        TemplateActor() : LocalizationMapActor(true) {}
        Engine::Ref<Engine::Template> GetDefault() const override { return {}; }

        // Enables the actor and runs it.
        void Create() {
            enable(true);
            Execute();
        }
        // The instance created last; none once it is destroyed.
        Engine::Node* ins() const { return ins_.Get(); }

    protected:
        void Execute(const std::string& language, LocalizationBehavior& component) override;

    private:
        // Whether a localized template above node is instantiating tmpl right now, or holds an
        // instance of tmpl that node lies in.
        static bool Repeats(const Engine::Template& tmpl, const Engine::Node& node);

        Engine::Ref<Engine::Node> ins_;
        Engine::Ref<Engine::Template> insTemplate_;           // what ins_ was made from
        const Engine::Template* instantiating_ = nullptr;  // during its Instantiate only
    };

    TemplateActor template_;  // stored as "template"

    const std::type_info* OnePerNodeKind() const override { return &typeid(LocalizationTemplate); }

protected:
    std::vector<ILocalizationActor*> GetActors() override { return {&template_}; }
};

}  // namespace LumoLocalization
