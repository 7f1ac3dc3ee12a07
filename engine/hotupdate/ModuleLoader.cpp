#include "engine/hotupdate/ModuleLoader.h"

#include "engine/hotupdate/ModuleEntry.h"

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <vector>

namespace Engine {

namespace {

struct LoadedModule {
    void* handle;
    int fd;
};

// The memory file of a loaded module stays open: the loader knows modules by path, and a
// reused descriptor number would make it hand back an older module for new bytes.
std::vector<LoadedModule>& Modules() {
    static std::vector<LoadedModule> modules;
    return modules;
}

ModuleLoadResult Fail(std::string text) {
    ModuleLoadResult r;
    r.error = std::move(text);
    return r;
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

ModuleLoadResult LoadAssembly(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return Fail("module bytes are empty");

    const int fd = ::memfd_create("corvane-module", MFD_CLOEXEC);
    if (fd < 0) return Fail(std::string("memfd_create failed: ") + std::strerror(errno));
    if (!WriteAll(fd, bytes)) {
        const int err = errno;
        ::close(fd);
        return Fail(std::string("cannot write module bytes: ") + std::strerror(err));
    }

    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        ::close(fd);
        return Fail(std::string("not a loadable module: ") + (why ? why : "unknown error"));
    }

    // Kept mapped from here on, even when refused: its load-time registrations point into it.
    Modules().push_back({handle, fd});
    auto entry = reinterpret_cast<ModuleMain>(::dlsym(handle, kModuleEntryName));
    if (!entry) return Fail(std::string("module has no entry function ") + kModuleEntryName);

    ModuleContext context;
    try {
        entry(context);
    } catch (const std::exception& e) {
        return Fail(std::string("module entry function failed: ") + e.what());
    } catch (...) {
        return Fail("module entry function failed");
    }
    ModuleLoadResult ok;
    ok.ok = true;
    return ok;
}

}  // namespace Engine
