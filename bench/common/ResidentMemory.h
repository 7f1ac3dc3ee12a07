// Resident bytes of the whole process, read from /proc, so a benchmark can report the memory that
// live objects take as the growth between two readings.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>

namespace Bench {
inline int64_t Resident() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return int64_t(resident) * sysconf(_SC_PAGESIZE);
}
}  // namespace Bench
