/*
 * Starts an asynchronous load for each path and gathers the handles as members of one group
 * operation. An unknown path is replaced by a member that has already failed, so the group can
 * still complete. The paths and handles are kept as parallel lists, which FindAsset searches and
 * Release gives back.
 */
#include "assets/AssetsGroupOperation.h"

#include "assets/Assets.h"
#include "assets/AssetsInternal.h"

namespace LumoAsset {

namespace {
// A member that is done with an error from the start.
class FailedMember : public Operation {
public:
    // Completes inside the constructor, so the error has to be set before InvokeComplete.
    explicit FailedMember(std::string err) {
        error(std::move(err));
        InvokeComplete();
    }
    float progress() const override { return 1; }
};
}  // namespace

std::shared_ptr<AssetsGroupOperation> AssetsGroupOperation::Start(const std::vector<std::string>* paths) {
    auto group = std::make_shared<AssetsGroupOperation>();
    std::vector<std::shared_ptr<Operation>> members;
    if (paths != nullptr) {
        group->paths_ = *paths;
        group->assets_.reserve(paths->size());
        members.reserve(paths->size());
        for (const std::string& path : *paths) {
            std::shared_ptr<AssetHandle> handle = AssetsInternal::LoadAsset(path, false, true, "Object");
            // Pushed even when null, so that assets_[i] keeps belonging to paths_[i].
            group->assets_.push_back(handle);
            if (handle != nullptr) {
                members.push_back(handle);
            } else {
                std::string err = "Not Found Asset: " + path;
                group->error(err);  // already logged by the registry
                members.push_back(std::make_shared<FailedMember>(std::move(err)));
            }
        }
    }
    group->Done(members);
    return group;
}

std::shared_ptr<AssetHandle> AssetsGroupOperation::FindAsset(std::string_view path) const {
    // Resolves the given path to the manifest's own spelling first, then compares that with the
    // stored paths.
    std::shared_ptr<AssetData> data = AssetsInternal::GetAssetData(path);
    if (data == nullptr) return nullptr;
    for (size_t i = 0; i < paths_.size() && i < assets_.size(); ++i)
        if (paths_[i] == data->path) return assets_[i];
    return nullptr;
}

void AssetsGroupOperation::Release() {
    if (released_) return;
    // Set before the handles are released, so a call that comes back in during the loop does
    // nothing.
    released_ = true;
    std::vector<std::shared_ptr<AssetHandle>> held = std::move(assets_);
    assets_.clear();
    for (const std::shared_ptr<AssetHandle>& handle : held)
        if (handle != nullptr) Assets::Release(handle);
}

}  // namespace LumoAsset
