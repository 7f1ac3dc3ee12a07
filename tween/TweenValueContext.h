// TweenContext<T, Target>: the tween of one value. It reads T from a target through a getter,
// computes the value for the elapsed time with its evaluator and the calculator of T, and
// writes it back through a setter when it changed. Modes, the delay, loops and loop ends live
// here; the step state sits in one Line, which a running tween keeps in its run-list record
// when it fits. What few tweens set (shake, punch and jump settings, the source blend, curves,
// points) lives in options made on first use.
//
// Sections: enums - the line and the accessors - the context (configuration, setters, sample,
// step, endings).
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <span>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Console.h"
#include "engine/core/TypeName.h"
#include "tween/ArrayBuffer.h"
#include "tween/CalculatorRegistry.h"
#include "tween/ContextPool.h"
#include "tween/Ease.h"
#include "tween/TweenContextBase.h"
#include "tween/TweenScheduler.h"
#include "tween/ValueCalculator.h"

namespace LumoTween {

enum class LoopType : int32_t { Restart = 0, PingPong = 1, Add = 2 };

// ---- the line and the accessors ----
// The state a step touches: the head (the step kind, which names the accessors, and mirrors
// of the context's use and ease), the target, the working start and end, and the clock. kFast
// in the head's flags marks a tween whose next step may run from the line alone (see
// TweenContext::FastEligible).
template <class T, class Target>
struct TweenLine {
    using Getter = T (*)(Target);
    using Setter = void (*)(Target, T);
    static constexpr uint8_t kFast = 1;

    RecordHead head;
    Target target{};
    T from{}, to{};  // the working start and end of this loop
    float time = 0;
    float duration = 0;
};

// A step's accessors: the pointers of its kind, called through them.
template <class T, class Target>
struct PointerAccess {
    explicit PointerAccess(const StepKind& k)
        : getter(reinterpret_cast<typename TweenLine<T, Target>::Getter>(k.getter)),
          setter(reinterpret_cast<typename TweenLine<T, Target>::Setter>(k.setter)) {}
    T Get(Target t) const { return getter(t); }
    void Set(Target t, const T& v) const { setter(t, v); }

    typename TweenLine<T, Target>::Getter getter;
    typename TweenLine<T, Target>::Setter setter;
};

// Captureless accessors (lambdas, or empty function objects whose call is the function they
// convert to): a step of their own kind calls them directly.
template <class F, class Fn>
concept StatelessAccessor = std::is_class_v<F> && std::is_empty_v<F> && std::is_default_constructible_v<F> &&
                            std::is_convertible_v<F, Fn>;

template <class T, class Target, class G, class S>
struct InlineAccess {
    explicit InlineAccess(const StepKind&) {}
    T Get(Target t) const { return G{}(t); }
    void Set(Target t, const T& v) const { S{}(t, v); }
};

// The progress of time within a loop of duration; a zero duration is over at once.
inline float LoopProgress(float time, float duration) {
    if (duration == 0) return 1;
    return ClampPercent(time / duration);
}

// ---- the context ----
template <class T, class Target>
class TweenContext final : public TweenContext<> {
public:
    using Line = TweenLine<T, Target>;
    using Getter = typename Line::Getter;
    using Setter = typename Line::Setter;
    // Whether the step state lives in the run list's record while the tween runs.
    static constexpr bool kInlineLine = sizeof(Line) <= RunRecord::kBytes && alignof(Line) <= 8 &&
                                        std::is_trivially_copyable_v<Line> && std::is_standard_layout_v<Line>;

    TweenContext() { Rekind(); }
    using TweenContextBase::OnRewind;  // the callback adder beside the rewind step

    // ---- configuration (each returns the context)
    TweenContext& Config(Target target, const T& start, const T& end, float duration, Getter getter, Setter setter, bool snap) {
        Line& s = L();
        s.target = target;
        _mode = TweenType::Normal;
        this->start = start;
        this->end = end;
        s.from = start;
        s.to = end;
        s.duration = duration;
        getter_ = getter;
        setter_ = setter;
        step_ = &TweenScheduler::StepOf<TweenContext, PointerAccess<T, Target>>;
        this->snap = snap;
        Rekind();
        Changed();
        return *this;
    }
    // After Config with the pointers of getter and setter: the per-frame step calls them
    // directly.
    template <class G, class S>
        requires StatelessAccessor<G, Getter> && StatelessAccessor<S, Setter>
    TweenContext& InlineAccessors() {
        step_ = &TweenScheduler::StepOf<TweenContext, InlineAccess<T, Target, G, S>>;
        Rekind();
        return *this;
    }
    TweenContext& ShakeConfig(Target target, const T& start, const T& end, float duration, Getter getter, Setter setter,
                              bool snap, const T& strength, int32_t frequency, float dampingRatio) {
        Config(target, start, end, duration, getter, setter, snap);
        Shape& sh = Opt().shape;
        sh.frequency = frequency;
        _mode = TweenType::Shake;
        sh.dampingRatio = dampingRatio;
        sh.strength = strength;
        return *this;
    }
    TweenContext& PunchConfig(Target target, const T& start, const T& end, float duration, Getter getter, Setter setter,
                              bool snap, const T& strength, int32_t frequency, float dampingRatio) {
        ShakeConfig(target, start, end, duration, getter, setter, snap, strength, frequency, dampingRatio);
        _mode = TweenType::Punch;
        return *this;
    }
    TweenContext& JumpConfig(Target target, const T& start, const T& end, float duration, Getter getter, Setter setter,
                             bool snap, const T& strength, int32_t jumpCount, float jumpDamping) {
        Config(target, start, end, duration, getter, setter, snap);
        Shape& sh = Opt().shape;
        sh.jumpCount = jumpCount;
        sh.jumpDamping = jumpDamping;
        _mode = TweenType::Jump;
        sh.strength = strength;
        return *this;
    }
    // Fewer than 3 points writes "At Least 3 point" and configures all the same. The points
    // are copied: the caller's array may not outlive the call.
    TweenContext& BezierConfig(Target target, float duration, Getter getter, Setter setter, bool snap, std::span<const T> points) {
        return PathConfig(TweenType::Bezier, target, duration, getter, setter, snap, points);
    }
    TweenContext& ArrayConfig(Target target, float duration, Getter getter, Setter setter, bool snap, std::span<const T> points) {
        return PathConfig(TweenType::Array, target, duration, getter, setter, snap, points);
    }
    TweenContext& WaitConfig(float duration) {
        _mode = TweenType::WaitTime;
        L().duration = duration;
        Changed();
        return *this;
    }

    // ---- setters: plain writes, seen from the next step or sample
    void SetSourceDelta(float delta) {
        if (delta != 0 || options_) Opt().sourceDelta = delta;
        Changed();
    }
    // An ease is kept in the line's head; other evaluators among the options.
    void SetEvaluator(Evaluator e) {
        L().head.ease = LineEase(e);
        if (!e.isEase() || options_) Opt().evaluator = std::move(e);
        Changed();
    }
    void SetSnap(bool value) { snap = value; Changed(); }
    void SetDelay(float value) { delay = value <= 0.00002f ? 0.0002f : value; }
    void SetLoop(LoopType type, int32_t loops) { loopType = type; this->loops = loops; Changed(); }
    void SetDuration(float duration) { L().duration = duration; }
    void SetFrequency(int32_t value) { Opt().shape.frequency = value; }
    void SetStrength(const T& value) { Opt().shape.strength = value; }
    void SetDampingRatio(float value) { Opt().shape.dampingRatio = value; }
    void SetJumpDamping(float value) { Opt().shape.jumpDamping = value; }
    void SetJumpCount(int32_t value) { Opt().shape.jumpCount = value; }

    // ---- reads
    float time() const override { return L().time; }
    float GetPercent() const override { return LoopProgress(L().time, L().duration); }
    const char* TypeName() const override {
        static const std::string name = Engine::TypeName::Full(typeid(TweenContext));
        return name.c_str();
    }
    TweenType mode() const { return _mode; }
    Target target() const { return L().target; }
    float duration() const { return L().duration; }
    float delayTime() const { return delay; }
    int32_t loopCount() const { return _loop; }
    const T& workingStart() const { return L().from; }
    const T& workingEnd() const { return L().to; }
    const ArrayBuffer<T>* pointBuffer() const { return options_ ? options_->_points.get() : nullptr; }

    // The value for _time within the loop, written when it differs from the target's. False
    // when user code it ran (evaluator, getter, setter) ended or recycled this context.
    bool Sample(float _time) {
        if (_mode == TweenType::WaitTime) return true;
        if constexpr (!Tweenable<T>) {
            CalculatorRegistry::Get<T>();  // reports the type at every attempt
            return true;
        } else {
            if (!_calc && !(_calc = CalculatorRegistry::Get<T>())) return true;
            const uint32_t u = use();
            const float duration = L().duration;
            const float p = LoopProgress(_time, duration);
            const Options* o = options_.get();
            const float e = o && !o->evaluator.isEase() ? o->evaluator.Evaluate(p, _time, duration)
                                                        : EaseEvaluator::Evaluate(Ease(L().head.ease), _time, duration);
            if (use() != u) return false;
            const T src = getter_ ? getter_(L().target) : T{};
            if (use() != u) return false;
            return Write(p, e, src, u);
        }
    }

    // The rest of a step within the loop once its getter has read src, for the ease e of the
    // time in duration, as the full step does it: for a step from the line whose getter
    // changed a setting that the step reads.
    void FinishStep(float duration, float e, const T& src, float deltaTime) {
        const uint32_t u = use();
        if (Write(LoopProgress(L().time, duration), e, src, u)) EndStep(LoopsLeft(), deltaTime);
    }

    // The points of a Bezier or array tween loaded into the buffer in their order, as a run
    // does: the samplers call it after configuring.
    void LoadPoints() {
        Options& o = Opt();
        if (!o._points) o._points = ArrayBufferPool<T>::Get();
        o._points->Read(o.points);
    }

    // Whether the next step may run from the line alone: a plain running from-to tween with
    // an ease at time scale 1, past its delay and first sample, with no tick callback and
    // loops to go.
    bool FastEligible() const {
        const Options* o = options_.get();
        return valid() && !paused() && !isDone() && !canceled() && _mode == TweenType::Normal && !snap &&
               (!o || (o->sourceDelta == 0 && o->evaluator.isEase())) && timeScale() == 1 && !_wait_delay_flag &&
               _set2Start_called && getter_ && setter_ && !HasTick() && _calc != nullptr && LoopsLeft();
    }
    // After a full step: marks the line when the next step may run from it alone.
    void RefreshFast() {
        if (FastEligible()) L().head.flags |= Line::kFast;
    }

    // A step within the loop from the line alone, for a line of ease E, through the accessors
    // of the line's kind: what Update does for a fast-eligible tween, with no virtual call and
    // no allocation. False, having changed nothing, when the tween needs its full step (it is
    // not marked, its ease is another, or the loop ends in this step). lineAt() gives the line
    // again after the getter, which may have moved it, ended the tween or given it other
    // accessors; a getter that changed a setting the step reads (its loops, say) leaves the
    // rest of the step to rest(duration, e, src), which does it as the full step does
    // (FinishStep).
    template <Ease E, class LineAt, class Access, class Rest>
    [[gnu::always_inline]] static bool FastStep(LineAt&& lineAt, float delta, const Access& access, Rest&& rest) {
        Line& s = lineAt();
        if (!(s.head.flags & Line::kFast) || s.head.ease != uint8_t(E)) return false;
        const float d = s.duration;
        const float t = s.time + delta;
        if (!(t < d)) return false;
        s.time = t;
        const float e = EaseCurve<E>(t, d);
        const RecordHead was = s.head;
        const T src = access.Get(s.target);
        Line& now = lineAt();
        // Any change the step must see clears the mark (a new use of the context too).
        if (!(now.head.flags & Line::kFast)) [[unlikely]] {
            if (now.head.use == was.use) rest(d, e, src);  // else the getter ended or recycled this tween
            return true;
        }
        const T v = ValueCalculator<T>::Calculate(TweenType::Normal, now.from, now.to, e, src, 1, false, T{}, 0, 0, 0, 0, nullptr);
        if (now.head.kind == was.kind) {
            if (!ExactlyEqual(v, src)) access.Set(now.target, v);
            return true;
        }
        const PointerAccess<T, Target> other(StepKindAt(now.head.kind));
        if (other.getter && ExactlyEqual(v, src)) return true;
        if (other.setter) other.Set(now.target, v);
        return true;
    }

    // Asks memory for the line's target ahead of its step (a pointer target only).
    static void Prefetch(const Line& s) {
        if constexpr (std::is_pointer_v<Target> && !std::is_function_v<std::remove_pointer_t<Target>>)
            __builtin_prefetch(s.target, 1);
    }
    Line& L() { return *home_.line; }
    const Line& L() const { return *home_.line; }
    static Line& LineIn(RunRecord& record) { return *std::launder(reinterpret_cast<Line*>(record.bytes)); }
    // Moves the line to storage outside the context (a run list's dense record), or back
    // home for none; the storage must hold it until it moves again.
    void MoveLine(Line* to) {
        if (!to) to = &home_.parked;
        if (to == home_.line) return;
        *to = *home_.line;
        home_.line = to;
    }

protected:
    bool MoveNext(float delta) override {
        const uint32_t u = use();
        float t = L().time + timeScale() * delta;
        if (!_set2Start_called && getter_) {
            if (!Sample(0)) return false;
            _set2Start_called = true;
        }
        if (_wait_delay_flag) {
            L().time = t;
            if (!(t >= delay)) return LoopsLeft();
            L().time = 0;
            t = 0;
            _wait_delay_flag = false;
        }
        if (t >= L().duration) {
            L().time = L().duration;
            if (!Sample(L().duration)) return false;
            OnLoopEnd();
            ++_loop;
            L().time = 0;
        } else {
            L().time = t;
            if (!Sample(t)) return false;
        }
        return use() == u && LoopsLeft();
    }

    void OnRun() override {
        _wait_delay_flag = true;
        _loop = 0;
        _set2Start_called = false;
        L().from = start;
        L().to = end;
        if (options_ && options_->_points) ArrayBufferPool<T>::Set(std::move(options_->_points));
        if (_mode == TweenType::Bezier || _mode == TweenType::Array) LoadPoints();
        Changed();
    }

    void OnRewind() override {
        if (_mode == TweenType::Bezier || _mode == TweenType::Array) {
            if (Options* o = options_.get(); o && o->_points && !o->_points->IsSameArray(o->points)) o->_points->Read(o->points);
        } else {
            L().from = start;
            L().to = end;
        }
        L().time = 0;
        Sample(0);
    }

    void Reset() override {
        TweenContext<>::Reset();
        OnRun();
        SetEvaluator(EaseEvaluator::Default);
        if (options_) options_->sourceDelta = 0;
        delay = 0.0002f;
        loops = 1;
        loopType = LoopType::Restart;
        _set2Start_called = false;
    }

    void SetTime(float value) override { L().time = value; }
    bool ReturnToPool() override { return ContextPool<TweenContext>::Shared().Set(this); }

    // ---- the scheduler's hooks
    void PlaceLine(RunRecord* record) override {
        if constexpr (kInlineLine) {
            MoveLine(record ? new (record->bytes) Line : nullptr);
        } else if (record) {
            new (record->bytes) RecordHead(L().head);
        }
    }
    void LineMovedTo(RunRecord* record) override {
        if constexpr (kInlineLine) home_.line = &LineIn(*record);
    }
    void Changed() override {
        RecordHead& h = L().head;
        h.use = uint16_t(use());
        h.flags &= uint8_t(~Line::kFast);
    }

private:
    // The end of a sample once the getter read src (for the eased e of the linear p): the value
    // written when it differs. False when the setter ended or recycled this context.
    bool Write(float p, float e, const T& src, uint32_t u) {
        const Options* o = options_.get();  // after the getter, which may have set an option
        const float sourceDelta = o ? o->sourceDelta : 0;
        const float srcPercent = (1 - sourceDelta) + p * sourceDelta;
        const Shape& sh = o ? o->shape : kNoShape;
        Line& line = L();
        const T v = ValueCalculator<T>::Calculate(_mode, line.from, line.to, e, src, srcPercent, snap, sh.strength, sh.frequency,
                                                  sh.dampingRatio, sh.jumpCount, sh.jumpDamping, o ? o->_points.get() : nullptr);
        if (getter_ && ExactlyEqual(v, src)) return true;
        if (setter_) setter_(line.target, v);
        return use() == u;
    }

    static uint8_t LineEase(const Evaluator& e) {
        uint32_t v = uint32_t(e.ease());
        return uint8_t(v <= uint32_t(Ease::InOutCirc) ? v : uint32_t(Ease::OutQuad));
    }

    bool LoopsLeft() const { return loops == -1 || _loop < loops; }

    // The line's kind from the step and the accessors. A listed tween that does not keep its
    // line in its record keeps the kind it was listed with: its step is of the same class.
    void Rekind() {
        L().head.kind = KindOf({step_, reinterpret_cast<void (*)()>(getter_), reinterpret_cast<void (*)()>(setter_)});
    }

    TweenContext& PathConfig(TweenType mode, Target target, float duration, Getter getter, Setter setter, bool snap,
                             std::span<const T> pts) {
        if (pts.size() < 3) Engine::Console::Error("At Least 3 point");
        Config(target, T{}, T{}, duration, getter, setter, snap);
        _mode = mode;
        Opt().points.assign(pts.begin(), pts.end());
        return *this;
    }

    void OnLoopEnd() {
        if constexpr (Tweenable<T>) {
            using C = typename CalculatorOf<T>::type;
            Line& s = L();
            if (_mode == TweenType::Bezier || _mode == TweenType::Array) {
                if (!options_ || !options_->_points) return;
                ArrayBuffer<T>& buf = *options_->_points;
                const std::vector<T>& points = options_->points;
                if (loopType == LoopType::PingPong) {
                    buf.Read(points, buf.IsSameArray(points));
                } else if (loopType == LoopType::Add && buf.Length() > 0) {
                    const T d = C::Minus(buf[buf.Length() - 1], buf[0]);
                    for (int32_t i = 0; i < buf.Length(); ++i) buf[i] = C::Add(buf[i], d);
                }
            } else if (loopType == LoopType::PingPong) {
                std::swap(s.from, s.to);
            } else if (loopType == LoopType::Add) {
                const T d = C::Minus(s.to, s.from);
                s.from = s.to;
                s.to = C::Add(s.to, d);
            }
        }
    }

    inline static const ValueCalculator<T>* _calc = nullptr;

    Getter getter_ = nullptr;
    Setter setter_ = nullptr;
    StepFn step_ = &TweenScheduler::StepOf<TweenContext, PointerAccess<T, Target>>;

    // ---- what few tweens set: made on first use and kept across pooling, as fields are
    struct Shape {  // of shakes, punches and jumps
        T strength{};
        int32_t frequency = 0;
        float dampingRatio = 0;
        int32_t jumpCount = 0;
        float jumpDamping = 0;
    };
    struct Options {
        Shape shape;
        float sourceDelta = 0;
        Evaluator evaluator;  // read when it is not an ease
        std::vector<T> points;
        std::shared_ptr<ArrayBuffer<T>> _points;
    };
    inline static const Shape kNoShape{};
    Options& Opt() {
        if (!options_) options_ = std::make_unique<Options>();
        return *options_;
    }

    TweenType _mode = TweenType::Normal;
    T start{}, end{};
    float delay = 0.0002f;
    int32_t loops = 1;
    LoopType loopType = LoopType::Restart;
    int32_t _loop = 0;
    bool snap = false;
    bool _wait_delay_flag = false;
    bool _set2Start_called = false;
    std::unique_ptr<Options> options_;

    // The line and where it is now.
    struct Home {
        Line parked;
        Line* line = &parked;
        Home() = default;
        Home(const Home&) = delete;
    } home_;
};

}  // namespace LumoTween
