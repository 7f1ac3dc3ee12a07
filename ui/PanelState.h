// A panel's state as the UI module sets it, and the sides a panel fits into the safe area.
#pragma once

#include <cstdint>

namespace Corvane::UI {

enum class PanelState : int32_t { None = 0, OnLoad = 1, OnShow = 2, OnHide = 3, OnClose = 4 };

// Flags; no flag has the value 1 or 2. A new panel adapts all four sides (60).
enum class AdaptType : int32_t { Top = 4, Left = 8, Right = 16, Bottom = 32 };
constexpr AdaptType operator|(AdaptType a, AdaptType b) { return AdaptType(int32_t(a) | int32_t(b)); }
constexpr bool HasFlag(AdaptType set, AdaptType flag) { return (int32_t(set) & int32_t(flag)) != 0; }

}  // namespace Corvane::UI
