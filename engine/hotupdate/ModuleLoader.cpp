#include "engine/hotupdate/ModuleLoader.h"

#include "engine/hotupdate/ModuleEntry.h"

#include <dlfcn.h>
#include <link.h>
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

bool Within(std::span<const std::uint8_t> bytes, std::uint64_t offset, std::uint64_t length) {
    return offset <= bytes.size() && length <= bytes.size() - offset;
}

// Why the bytes are not a whole shared object of this platform, or none. The loader maps the
// segments from the file as the headers give them: one that runs past the end would fault on use.
const char* NotWhole(std::span<const std::uint8_t> bytes) {
    ElfW(Ehdr) header;
    if (bytes.size() < sizeof header) return "shorter than an ELF header";
    std::memcpy(&header, bytes.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return "no ELF header";
    if (header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32)) return "not of this word size";
    if (header.e_type != ET_DYN) return "not a shared object";
    if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0) return "bad program headers";
    if (!Within(bytes, header.e_phoff, std::uint64_t(header.e_phnum) * sizeof(ElfW(Phdr))))
        return "program headers run past the end of the bytes";
    if (header.e_shnum != 0 && !Within(bytes, header.e_shoff, std::uint64_t(header.e_shnum) * header.e_shentsize))
        return "section headers run past the end of the bytes";
    for (std::uint16_t i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment;
        std::memcpy(&segment, bytes.data() + header.e_phoff + i * sizeof segment, sizeof segment);
        if (!Within(bytes, segment.p_offset, segment.p_filesz)) return "a segment runs past the end of the bytes";
        if (segment.p_type == PT_LOAD && segment.p_filesz > segment.p_memsz) return "a segment is larger on file than in memory";
    }
    return nullptr;
}

}  // namespace

ModuleLoadResult LoadAssembly(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return Fail("module bytes are empty");
    if (const char* why = NotWhole(bytes)) return Fail(std::string("not a loadable module: ") + why);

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
