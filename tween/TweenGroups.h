// Tween groups: TweenSequence plays its children one after another, TweenParallel all at once;
// both repeat their pass a set number of times or endlessly. A group holds factories, not
// tweens: every pass calls them anew and follows the children through their callbacks (it has
// no clock of its own). A group acts on a child only while that child has not been handed out
// again, and the callbacks it put on a child do nothing once the group is recycled.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Callback.h"
#include "tween/TweenContextBase.h"

namespace LumoTween {

using TweenFactory = Engine::Callback<ITweenContext<>()>;

class TweenGroup : public TweenContextBase {
public:
    using TweenContextBase::OnRewind;

    ITweenGroup group() { return ITweenGroup(this); }
    void NewContext(TweenFactory factory);  // none is ignored
    void SetLoops(int32_t loops);           // -1 endless; 0 and other negatives act as 1
    int32_t loopsDone() const { return _loops; }

    void SetTimeScale(float scale) override;
    void Pause() override;
    void UnPause() override;

protected:
    void Reset() override;
    bool Start(std::exception_ptr& error) override;
    virtual void OnceLoop() = 0;
    // The children that follow the group's pause and time scale.
    virtual void ForEachChild(void (*f)(TweenContextBase&, float), float arg) = 0;
    // The child that factory i made, or none (nothing returned, or already back in its pool).
    // False when the factory ended, reran or recycled this group. Factories it adds to the
    // group are called in the same pass.
    bool Make(std::size_t i, ITweenContext<>& child);
    // A callback for a child that reaches this group only while it is the same hand-out.
    template <class G, class... A>
    auto ForGroup(void (G::*member)(A...)) {
        return [h = group(), member](A... a) {
            if (TweenContextBase* g = h.Get()) (static_cast<G*>(g)->*member)(a...);
        };
    }
    std::vector<TweenFactory> list;
    int32_t _loops = 0;
    int32_t loops = 1;
};

class TweenSequence final : public TweenGroup {
public:
    float GetPercent() const override;  // with no current child: 1 when done, else 0
    const char* TypeName() const override { return "LumoTween::TweenSequence"; }

protected:
    void Reset() override;
    void StopChildren() override;
    void OnRewind() override;
    void OnceLoop() override;
    void ForEachChild(void (*f)(TweenContextBase&, float), float arg) override;
    bool ReturnToPool() override;

private:
    void RunNext(ITweenContext<>);
    void Tick(ITweenContext<>, float time, float delta);

    std::size_t _queue = 0;  // the next factory of this pass
    std::vector<ITweenContext<>> _runed;
    ITweenContext<> inner;
};

class TweenParallel final : public TweenGroup {
public:
    float GetPercent() const override;  // the least of the listed children, 0 with none
    const char* TypeName() const override { return "LumoTween::TweenParallel"; }

protected:
    void Reset() override;
    void StopChildren() override;
    void OnRewind() override;
    void OnceLoop() override;
    void ForEachChild(void (*f)(TweenContextBase&, float), float arg) override;
    bool ReturnToPool() override;

private:
    void OnContextEnd(ITweenContext<> child, std::size_t at);  // at: its entry in contexts
    void Tick(ITweenContext<>, float time, float delta);

    std::vector<ITweenContext<>> contexts;  // none for a child of this pass that ended
    float _time = -1, _delta = -1;
};

}  // namespace LumoTween
