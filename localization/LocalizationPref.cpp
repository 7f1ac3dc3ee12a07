/*
 * Registers the stored language record and fans reads and writes out over a list of shared
 * recorders.
 */
#include "localization/LocalizationPref.h"

#include <algorithm>

#include "engine/data/TypeRegistry.h"

namespace LumoLocalization {

ENGINE_TYPE(LocalizationPref, void) { type.Field("language", &LocalizationPref::language); }

void MixedRecorder::Add(std::shared_ptr<ILocalizationPrefRecorder> recorder) {
    // Duplicates are found by pointer, so two separate recorder objects both stay.
    if (!recorder || std::find(recorders.begin(), recorders.end(), recorder) != recorders.end()) return;
    recorders.push_back(std::move(recorder));
}

LocalizationPref MixedRecorder::Read() { return recorders.empty() ? LocalizationPref() : recorders.front()->Read(); }

void MixedRecorder::Write(const LocalizationPref& pref) {
    // By index, reading the length again: a recorder may add another while it writes.
    for (size_t i = 0; i < recorders.size(); ++i) {
        // The copy keeps the recorder alive and reachable even if an Add during Write reallocates
        // the vector.
        std::shared_ptr<ILocalizationPrefRecorder> recorder = recorders[i];
        recorder->Write(pref);
    }
}

}  // namespace LumoLocalization
