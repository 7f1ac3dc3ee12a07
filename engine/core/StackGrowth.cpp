/*
 * Measures the room left on the running stack and runs a function on a separately mapped segment
 * of the same thread. Both halves share a thread-local low bound: StackHasRoom compares the
 * current frame with it, and RunOnNewStack points it at the segment during the run, so nested
 * checks measure the segment and can lead to a further one. Entry is the segment's first frame and
 * hands an exception back through the job.
 */
#include "engine/core/StackGrowth.h"

#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <exception>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#define ENGINE_ASAN 1
#endif

namespace Engine {

namespace {

struct StackBounds {
    bool known = false;
    const char* low = nullptr;  // the lowest address the running stack may use; none: unknown
};
thread_local StackBounds t_stack;

// Asks pthread once per thread; a failed query is remembered too, as null, which StackHasRoom
// takes as room.
const char* Low() {
    if (!t_stack.known) {
        t_stack.known = true;
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void* addr = nullptr;
            size_t size = 0;
            if (pthread_attr_getstack(&attr, &addr, &size) == 0) t_stack.low = static_cast<const char*>(addr);
            pthread_attr_destroy(&attr);
        }
    }
    return t_stack.low;
}

struct Job {
    void (*fn)(void*);
    void* arg;
    std::exception_ptr error;
    ucontext_t back;
    const void* callerBottom = nullptr;  // the caller's stack, as the address sanitizer knows it
    size_t callerSize = 0;
};
thread_local Job* t_job = nullptr;

// The segment's first frame. Returning switches back to the caller (uc_link).
void Entry() {
    // Read before fn runs, since a nested RunOnNewStack overwrites t_job.
    Job* job = t_job;
#ifdef ENGINE_ASAN
    __sanitizer_finish_switch_fiber(nullptr, &job->callerBottom, &job->callerSize);
#endif
    try {
        job->fn(job->arg);
    } catch (...) {
        // Unwinding cannot cross to the caller's stack, so the exception travels in the job.
        job->error = std::current_exception();
    }
#ifdef ENGINE_ASAN
    __sanitizer_start_switch_fiber(nullptr, job->callerBottom, job->callerSize);
#endif
}

}  // namespace

bool StackHasRoom(size_t bytes) {
    const char* low = Low();
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    // With 0x50000 bytes left, a request for 0x40000 passes and one for 0x50000 does not.
    return low == nullptr || here < low || size_t(here - low) > bytes;
}

void RunOnNewStack(void (*fn)(void*), void* arg) {
    const size_t guard = size_t(sysconf(_SC_PAGESIZE));  // an overflow faults instead of writing past
    const size_t mapped = StackSegmentSize + guard;
    void* base = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK,
                      -1, 0);
    if (base == MAP_FAILED) throw std::bad_alloc();
    mprotect(base, guard, PROT_NONE);
    char* low = static_cast<char*>(base) + guard;

    Job job{fn, arg, nullptr, {}};
    ucontext_t segment;
    getcontext(&segment);
    segment.uc_stack.ss_sp = low;
    segment.uc_stack.ss_size = StackSegmentSize;
    segment.uc_link = &job.back;
    makecontext(&segment, Entry, 0);

    // Must come before the bound is replaced: a first Low() call made later would overwrite the
    // segment's bound with the thread's.
    const char* callerLow = Low();
    t_stack.low = low;
    t_job = &job;
#ifdef ENGINE_ASAN
    void* fake = nullptr;
    __sanitizer_start_switch_fiber(&fake, low, StackSegmentSize);
#endif
    swapcontext(&job.back, &segment);
#ifdef ENGINE_ASAN
    __sanitizer_finish_switch_fiber(fake, nullptr, nullptr);
    ASAN_UNPOISON_MEMORY_REGION(low, StackSegmentSize);  // frames left by an exception
#endif
    t_stack.low = callerLow;
    munmap(base, mapped);
    // Thrown last, so the bound is restored and the segment unmapped on failure too.
    if (job.error) std::rethrow_exception(job.error);
}

}  // namespace Engine
