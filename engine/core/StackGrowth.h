// StackGrowth: recursion that the thread's call stack does not limit. MaybeGrowStack(f) runs f at
// once while the running stack has room left, and otherwise on a fresh stack segment of the same
// thread, freed when f returns. Recursive code (the JSON codec, node tree writes) then goes as
// deep as its own bounds allow, on any thread and under sanitizers with their larger frames.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace Engine {

// ---- sizes ----
constexpr size_t StackRedZone = 256 << 10;  // room one recursive step may use before it asks again
constexpr size_t StackSegmentSize = 8 << 20;  // each fresh segment; pages are committed as used

// ---- running ----
// Whether the stack this call runs on has `bytes` left below it; true when its bounds are unknown.
bool StackHasRoom(size_t bytes);
// fn(arg) on a fresh segment; an exception from it is thrown again here, on the caller's stack.
// std::bad_alloc when no segment can be mapped.
void RunOnNewStack(void (*fn)(void*), void* arg);

template <class F>
void MaybeGrowStack(F&& f) {
    if (StackHasRoom(StackRedZone)) {
        f();
        return;
    }
    using Fn = std::remove_reference_t<F>;
    RunOnNewStack([](void* p) { (*static_cast<Fn*>(p))(); },
                  const_cast<void*>(static_cast<const void*>(std::addressof(f))));
}

}  // namespace Engine
