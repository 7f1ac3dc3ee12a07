// LocalizationPref.h - the stored language choice and the recorders that keep it. The package
// never touches storage itself: whoever starts it supplies a recorder (the start-up's stores
// the record through Prefs under "LocalizationPrefRecorder").
//
// Sections: the record (LocalizationPref) - the recorder contract - the mixed recorder.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace LumoLocalization {

// ---- the record ----
// Stored as the compact JSON {"language":"..."}; an empty language stands for none chosen.
struct LocalizationPref {
    std::string language;
};

// ---- the recorder contract ----
class ILocalizationPrefRecorder {
public:
    virtual ~ILocalizationPrefRecorder() = default;
    virtual LocalizationPref Read() = 0;  // the stored record, or a new one when nothing is stored
    virtual void Write(const LocalizationPref& pref) = 0;
};

// ---- the mixed recorder ----
// Reads from the first recorder ever added; writes go to every recorder in the order added.
class MixedRecorder : public ILocalizationPrefRecorder {
public:
    void Add(std::shared_ptr<ILocalizationPrefRecorder> recorder);  // the same recorder twice: once
    LocalizationPref Read() override;                               // a new record when there is none
    void Write(const LocalizationPref& pref) override;

private:
    std::vector<std::shared_ptr<ILocalizationPrefRecorder>> recorders;
};

}  // namespace LumoLocalization
