// An operation that completes once every member has. Its error is the last member error seen
// after Done; members that were already done when given are counted without looking at them.
// Make groups with std::make_shared: each waiting member holds the group until it completes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "assets/Operation.h"

namespace LumoAsset {

template <class T>
class GroupOperation : public Operation {
public:
    // Takes the members; an empty list completes the group at once. Members must not be none.
    void Done(std::span<const std::shared_ptr<T>> ops) {
        if (!ops.empty()) {
            _count = int32_t(ops.size());
            std::shared_ptr<GroupOperation> self =
                std::static_pointer_cast<GroupOperation>(shared_from_this());
            ids_.assign(ops.size(), 0);
            for (size_t i = 0; i < ops.size(); ++i) {
                if (ops[i]->isDone()) {
                    ++_index;
                    continue;
                }
                ids_[i] = ops[i]->AddCompleted([self, i](Operation& member) { self->OnMemberCompleted(member, i); });
            }
        }
        CheckComplete();
    }
    void Done(const std::vector<std::shared_ptr<T>>& ops) { Done(std::span<const std::shared_ptr<T>>(ops)); }

    int32_t count() const { return _count; }
    float progress() const override {
        if (isDone()) return 1;
        return _count == 0 ? 0.f : float(_index) / float(_count);
    }
    void CheckComplete() {
        if (_index >= _count) InvokeComplete();
    }
    void InvokeComplete() override {
        if (isDone()) return;
        BeforeInvokeComplete();
        Operation::InvokeComplete();
    }

protected:
    virtual void BeforeInvokeComplete() {}

private:
    void OnMemberCompleted(Operation& member, size_t i) {
        ++_index;
        member.RemoveCompleted(ids_[i]);
        if (member.isErr()) SetErr(member.error());
        CheckComplete();
    }

    std::vector<HandlerId> ids_;  // per member, to unsubscribe
    int32_t _count = 0;
    int32_t _index = 0;
};

}  // namespace LumoAsset
