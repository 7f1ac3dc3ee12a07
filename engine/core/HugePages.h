// A hint that a large block be backed by huge pages where the system offers them, so walking it
// at random costs fewer page-table misses and filling it fewer page faults.
#pragma once

#include <cstddef>
#include <cstdint>

#include <sys/mman.h>

namespace Engine {

// Advises the 2 MiB pages wholly inside [data, data + bytes); a block smaller than two of them is left alone.
inline void AdviseHugePages(const void* data, size_t bytes) {
#ifdef MADV_HUGEPAGE
  constexpr uintptr_t Huge = uintptr_t(2) << 20;
  if (bytes < 2 * Huge) return;
  const auto start = reinterpret_cast<uintptr_t>(data);
  const uintptr_t first = (start + Huge - 1) & ~(Huge - 1), last = (start + bytes) & ~(Huge - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace Engine
