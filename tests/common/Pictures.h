// Where tests leave the pictures they draw: "ui-pictures" under the build folder (the system's
// temporary folder when run outside CTest), made when missing (a folder that cannot be made
// shows as the picture's write failing).
#pragma once

#include <cstdlib>
#include <filesystem>

#include "engine/io/Files.h"

namespace Testing {

inline std::filesystem::path PictureFolder() {
    const char* build = std::getenv("CORVANE_BINARY_DIR");
    const std::filesystem::path root = build != nullptr ? std::filesystem::path(build) : std::filesystem::temp_directory_path();
    const std::filesystem::path folder = root / "ui-pictures";
    (void)Engine::Files::CreateDirectories(folder.string());
    return folder;
}

}  // namespace Testing
