/*
 * Describes the panel table to the type registry and indexes it by path. The map stores positions
 * in datas, so ListToMap has to run again after datas changes; until its first run GetData finds
 * nothing.
 */
#include "ui/PanelCollection.h"

#include <stdexcept>

#include "engine/data/TypeRegistry.h"

namespace Corvane::UI {

using Data = PanelCollection::Data;

[[maybe_unused]] static const bool dataRegistered = Engine::TypeRegistry::AddRegistrar([] {
    Engine::TypeBuilder<Data> type("PanelCollection.Data");
    type.Field("path", &Data::path)
        .Field("isResourcePath", &Data::isResourcePath)
        .Field("layer", &Data::layer)
        .Field("fullScreen", &Data::fullScreen);
});
ENGINE_TYPE(PanelCollection, void) { type.Field("datas", &PanelCollection::datas); }

void PanelCollection::ListToMap() {
    map.clear();
    for (size_t i = 0; i < datas.size(); ++i) {
        const std::string& path = datas[i].path;
        // With the paths "a", "b", "a", emplace refuses the entry at index 2 and the whole map is
        // dropped.
        if (path.empty() || !map.emplace(path, i).second) {
            // The message below can still use path, which refers to datas and not to the map.
            map.clear();
            throw std::invalid_argument(path.empty() ? "A panel entry has no path"
                                                     : "The panel path " + path + " is listed twice");
        }
    }
}

const Data* PanelCollection::GetData(std::string_view path) const {
    auto it = map.find(path);
    return it == map.end() ? nullptr : &datas[it->second];
}

}  // namespace Corvane::UI
