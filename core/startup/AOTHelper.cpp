/*
 * Applies AOTDefine's preference settings to Prefs.
 */
#include "core/startup/AOTHelper.h"

#include "core/Prefs.h"
#include "core/startup/AOTDefine.h"

namespace AOT {

void AOTHelper::SetDefaultPref() {
    const AOTDefine& g = *AOTDefine::G;
    // Set before the key, because SetKey loads its record immediately.
    Corvane::Prefs::SetCompress(g.PrefCompress);
    Corvane::Prefs::SetKey(g.PrefId);
}

}  // namespace AOT
