// The contracts around widget pools: a pool a view can clear without knowing its item type, and
// the notice an item view may take when it goes back to its pool.
#pragma once

namespace Corvane::UI {

class IWidgetPool {
public:
    virtual ~IWidgetPool() = default;
    virtual void Clear() = 0;
};

class IPoolAbleWidget {
public:
    virtual ~IPoolAbleWidget() = default;
    virtual void OnSet() = 0;  // the item is going back to its pool
};

}  // namespace Corvane::UI
