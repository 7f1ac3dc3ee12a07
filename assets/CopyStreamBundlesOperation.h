// Copies the bundles packaged with the application into the local folder, so bundle loading
// finds them as local files. The packaged folder lists its files with a version
// ("StreamBundleList.buffer.bytes"); the copy of that list in the local folder names the set
// copied last, and the files are copied again only when its version differs or it is missing
// or broken. Packaged files are read through web requests (GetStreamingFileUrl), as the
// packaged folder may sit inside the application archive.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "assets/DownLoader.h"
#include "assets/GroupOperation.h"
#include "assets/VersionData.h"

namespace LumoAsset {

class CopyStreamBundlesOperation : public GroupOperation<DownLoader> {
public:
    // Starts at once; with NeedCopyStreamBundles off it is done when this returns. Its error is
    // why the local folder cannot be made (done at once), that of the packaged list's fetch or
    // decoding, or of the last failed copy.
    static std::shared_ptr<CopyStreamBundlesOperation> Start(std::string srcPath, std::string targetPath);

    std::string srcPath;      // the packaged bundle folder
    std::string destPath;     // the local folder
    std::string tarFilePath;  // the local list
    std::string srcFilePath;  // the packaged list
    std::optional<StreamBundlesData> remote;  // the packaged list once read

protected:
    // Writes the packaged list as the local one, only when it was read and every copy succeeded.
    void BeforeInvokeComplete() override;

private:
    void Copy();
    void Fetched(const BytesDownLoader& down, bool full);
    void FullCopy();
    std::shared_ptr<CopyStreamBundlesOperation> self();
};

}  // namespace LumoAsset
