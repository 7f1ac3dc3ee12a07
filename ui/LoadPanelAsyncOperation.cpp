/*
 * Ends a load with the loader's panel, none included, and gives a handle's parent only while its
 * ticket is current.
 */
#include "ui/LoadPanelAsyncOperation.h"

#include "engine/ui/RectTransform.h"
#include "ui/UIPanel.h"

namespace Corvane::UI {

void LoadPanelAsyncOperation::SetValue(UIPanel* panel) {
    value = panel;
    _isDone = true;
}

Engine::RectTransform* LoadPanelAsyncOperationHandle::parent() const {
    auto op = op_.Lock();
    return op ? op->parent.Get() : nullptr;
}

}  // namespace Corvane::UI
