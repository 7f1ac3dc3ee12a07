/*
 * Defines the shared linear evaluator, constant-initialised, so other static initialisers may use
 * it.
 */
#include "tween/Ease.h"

namespace LumoTween {

const EaseEvaluator EaseEvaluator::Default{Ease::Linear};

}  // namespace LumoTween
