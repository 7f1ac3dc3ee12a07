// Loading a hot-update module (a shared object) from bytes in memory: the bytes go into an
// anonymous memory file, the dynamic loader opens it through /proc/self/fd, and the module's
// entry function registers its types. Loaded modules stay for the life of the process.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace Engine {

struct ModuleLoadResult {
    bool ok = false;
    std::string error;  // set when !ok
};

// Loads the module and runs its entry function (see ModuleEntry.h). A module without the entry
// function, or whose entry function throws, fails the load but stays mapped, since it may have
// registered types when it was opened or before throwing.
ModuleLoadResult LoadAssembly(std::span<const std::uint8_t> bytes);

}  // namespace Engine
