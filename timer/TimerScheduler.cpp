/*
 * Advances the listed timers once per pass and stops timers and groups on request. While a timer
 * is steady its time lives in its TimerRecord, where a pass merely adds to it; Flush hands that
 * time back to the context before a full update, and Sync copies the context into the record again
 * afterwards. Passes and kills walk backwards, hold the first exception until the walk is over,
 * and share depth_ because a callback can start one inside another.
 */
#include "timer/TimerScheduler.h"

#include <algorithm>
#include <exception>

#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"

namespace LumoTimer {

namespace {

// Counts a kill or pass; the outermost one frees the awaits that ended meanwhile.
struct Depth {
    explicit Depth(int& d) : depth(d) { ++depth; }
    ~Depth() {
        if (--depth == 0) Engine::Task::FreeAbandoned();
    }
    int& depth;
};

void Keep(std::exception_ptr& first) {
    if (!first) first = std::current_exception();
}

}  // namespace

TimerScheduler::TimerScheduler() : timers(&Moved), groups(&MovedGroup) {}

// Normally empty already (the node stops everything when destroyed); nothing may stay listed
// with a scheduler that is gone.
TimerScheduler::~TimerScheduler() {
    // An exception leaving a destructor would terminate the process, so it is logged here instead.
    try {
        KillTimers();
    } catch (const std::exception& e) {
        Engine::Console::Exception(e.what());
    } catch (...) {
        Engine::Console::Exception("Unknown exception");
    }
}

void TimerScheduler::Moved(TimerContext* timer, std::size_t index) { timer->listIndex_ = uint32_t(index); }
void TimerScheduler::MovedGroup(TimerContextBase* group, std::size_t index) { group->listIndex_ = uint32_t(index); }

// ---- the pass ----

void TimerScheduler::Update() { Update(Engine::Time::deltaTime()); }

void TimerScheduler::Update(float delta) {
    std::exception_ptr error;
    {
        Depth depth(depth_);
        decltype(timers)::Walk walk(timers);
        TimerRecord* recs = timers.records();
        for (std::size_t i = timers.size(); i-- > 0;) {
            TimerRecord& r = recs[i];
            if (r.steady) {
                // With time 0.9, scale 2, delta 0.04 and due 1, t is 0.98 and is stored. On the
                // next pass t is 1.02 and is not stored: the full update starts from 0.98 and adds
                // the step itself, so storing it would count the step twice.
                const float t = r.time + r.scale * delta;  // the same steps as the full update
                if (t < r.due) {
                    r.time = t;
                    continue;
                }
            }
            if (TimerContext* timer = timers.item(i)) {
                Full(i, *timer, delta, error);
                recs = timers.records();  // callbacks may have started timers
            }
        }
    }
    // Raised outside the block, when the walk has ended and depth_ is back to its former value.
    if (error) std::rethrow_exception(error);
}

void TimerScheduler::Full(std::size_t i, TimerContext& timer, float delta, std::exception_ptr& error) {
    Flush(i, timer);
    // A callback may end this timer, and its pooled context may be handed out again at the same
    // address, so the pointer alone does not prove that this is still the same run.
    const uint32_t gen = timer.generation();
    try {
        timer.Update(delta);
    } catch (...) {
        Keep(error);
    }
    if (timers.item(i) == &timer && timer.generation() == gen) Sync(i, timer);
}

void TimerScheduler::Flush(std::size_t i, TimerContext& timer) {
    TimerRecord& r = timers.record(i);
    // Without steady the context has the newer time, and copying the record would turn it back.
    if (!r.steady) return;
    timer.time = r.time;
    r.steady = 0;
}

void TimerScheduler::Sync(std::size_t i, TimerContext& timer) {
    TimerRecord& r = timers.record(i);
    r.time = timer.time;
    r.scale = timer.timeScale_;
    // A second entry rules out the steady path before SteadyNow is asked. due then keeps its old
    // value, which does no harm because it is read only while steady is set.
    r.steady = timer.listCount_ == 1 && timer.SteadyNow(&r.due);
}

// ---- lists ----

void TimerScheduler::Run(TimerContext& timer) {
    timer.UnPause();
    if (timer.listCount_ > 0 && timer.scheduler_ == this) {
        // Listed twice: both entries take the full update, on the context's own time.
        Flush(timer.listIndex_, timer);
        timer.listCount_ += 1;
        timer.listIndex_ = uint32_t(timers.Add(&timer));
        return;
    }
    // Has to come before scheduler_ changes, since Unlist ignores a context that names another
    // scheduler.
    if (timer.listCount_ > 0) timer.scheduler_->Unlist(timer);
    timer.scheduler_ = this;
    timer.listCount_ = 1;
    timer.listIndex_ = uint32_t(timers.Add(&timer));
    Sync(timer.listIndex_, timer);
}

void TimerScheduler::AddGroup(TimerContextBase& group) {
    group.scheduler_ = this;
    group.listCount_ = 1;
    group.listIndex_ = uint32_t(groups.Add(&group));
}

void TimerScheduler::Unlist(TimerContextBase& context) {
    if (context.listCount_ == 0 || context.scheduler_ != this) return;
    if (auto* timer = dynamic_cast<TimerContext*>(&context)) {
        if (context.listCount_ == 1) {
            timers.Remove(context.listIndex_);
        } else {
            // listIndex_ names a single entry, so the others have to be searched for.
            for (std::size_t i = 0; i < timers.size(); ++i)
                if (timers.item(i) == timer) timers.Remove(i);
        }
    } else {
        groups.Remove(context.listIndex_);
    }
    context.listCount_ = 0;
    context.scheduler_ = nullptr;
}

void TimerScheduler::Refresh(TimerContext& timer) {
    if (timer.listCount_ != 1 || timer.scheduler_ != this) return;
    // Flush goes first: Sync alone would overwrite the record's time with the older one in the
    // context.
    Flush(timer.listIndex_, timer);
    Sync(timer.listIndex_, timer);
}

// ---- kills ----

void TimerScheduler::KillTimers() {
    Kill([](const TimerContextBase&) { return true; });
}

void TimerScheduler::KillTimers(const void* owner) {
    Kill([owner](const TimerContextBase& c) { return c.owner() == owner; });
}

void TimerScheduler::KillTimers(std::span<const void* const> owners) {
    Kill([owners](const TimerContextBase& c) { return std::find(owners.begin(), owners.end(), c.owner()) != owners.end(); });
}

namespace {

// Stops the matching entries of one list, from its last to its first.
template <class List, class Match>
void StopEach(List& list, Match& match, std::exception_ptr& error) {
    typename List::Walk walk(list);
    for (std::size_t i = list.size(); i-- > 0;) {
        auto* c = list.item(i);
        if (!c || !match(*c)) continue;
        // One failing Stop must not leave the remaining entries running.
        try {
            c->Stop();
        } catch (...) {
            Keep(error);
        }
    }
}

}  // namespace

template <class Match>
void TimerScheduler::Kill(Match match) {
    std::exception_ptr error;
    {
        Depth depth(depth_);
        StopEach(groups, match, error);
        StopEach(timers, match, error);
    }
    if (error) std::rethrow_exception(error);
}

// ---- the "Timer" node ----

namespace {
Engine::Ref<TimerScheduler_Runtime> ins;
}

TimerScheduler_Runtime* TimerScheduler_Runtime::Existing() { return ins.Get(); }

TimerScheduler_Runtime* TimerScheduler_Runtime::Instance() {
    // Checked before ins, so an existing runtime is not returned either while the application is
    // not playing; Existing has no such check.
    if (!Engine::Application::isPlaying()) return nullptr;
    if (TimerScheduler_Runtime* runtime = ins.Get()) return runtime;
    Engine::Node* node = Engine::Node::Create("Timer");
    Engine::Node::DontDestroyOnLoad(node);
    TimerScheduler_Runtime* runtime = node->AddComponent<TimerScheduler_Runtime>();
    ins = runtime;
    return runtime;
}

}  // namespace LumoTimer
