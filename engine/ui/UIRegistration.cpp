// Every toolkit component with its serialized fields, so templates and scenes carry them.
#include "engine/data/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Raycaster.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Engine {

// Describe is a static member, so it can name the private fields that this body couldn't reach.
ENGINE_TYPE(RectTransform, Component) { RectTransform::Describe(type); }
ENGINE_TYPE(Canvas, Component) { Canvas::Describe(type); }
ENGINE_TYPE(CanvasScaler, Component) { CanvasScaler::Describe(type); }
ENGINE_TYPE(CanvasGroup, Component) { CanvasGroup::Describe(type); }
// Image and Text name Graphic as their base, and Text's Describe lists just its own three fields.
ENGINE_TYPE(Graphic, Component) { Graphic::Describe(type); }
ENGINE_TYPE(Image, Graphic) { Image::Describe(type); }
ENGINE_TYPE(Text, Graphic) { Text::Describe(type); }
ENGINE_TYPE(Selectable, Component) { Selectable::Describe(type); }
// The empty body still registers the type, with Selectable as its base, but adds no fields.
ENGINE_TYPE(Button, Selectable) {}
ENGINE_TYPE(Toggle, Selectable) { Toggle::Describe(type); }
ENGINE_TYPE(Slider, Selectable) { Slider::Describe(type); }
ENGINE_TYPE(TextInput, Selectable) { TextInput::Describe(type); }
ENGINE_TYPE(BaseRaycaster, Component) {}
// hits_ is scratch space kept between casts, so it isn't listed as a field.
ENGINE_TYPE(GraphicRaycaster, BaseRaycaster) {}

}  // namespace Engine
