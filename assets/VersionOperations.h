// The two version fetches that initialisation uses and game code may run alone: the server's
// version list and one version's data. Both start at once and complete once, with the decoded
// record or with an error (a failed download, or bytes that do not decode).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "assets/DownLoader.h"
#include "assets/Operation.h"
#include "assets/VersionData.h"

namespace LumoAsset {

class LoadRemoteVersionsOperation : public Operation {
public:
    static std::shared_ptr<LoadRemoteVersionsOperation> Start();

    // The decoded list; none until success.
    const VersionCollectionData* Versions() const { return remote ? &*remote : nullptr; }
    float progress() const override;  // 1 when done, else the download's

private:
    void Done();

    std::shared_ptr<BytesDownLoader> downloader;
    std::optional<VersionCollectionData> remote;
};

class LoadVersionDataOperation : public Operation {
public:
    static std::shared_ptr<LoadVersionDataOperation> Start(std::string version);

    const VersionData* GetVersion() const { return version ? &*version : nullptr; }  // none until success
    float progress() const override;

private:
    void Done(std::string name);

    std::optional<VersionData> version;
    std::shared_ptr<BytesDownLoader> _downloader;
};

}  // namespace LumoAsset
