// AOTHelper: the start-up's helpers. The nested classes have headers of their own:
//   AOTLogger                          AOTLogger.h         the console sink of Log
//   AOTLocalizationAudioPrefRecorder   AOTPrefRecorder.h   preferences and clip loading
//   AOTAssetsSetting                   AOTAssetsSetting.h  asset settings over the packaged folder
#pragma once

namespace AOT {

class AOTHelper {
public:
    class AOTLogger;
    class AOTLocalizationAudioPrefRecorder;
    class AOTAssetsSetting;

    // Prefs' compression from AOTDefine::G->PrefCompress, then G->PrefId as the default record
    // key, which loads that record. G must be set.
    static void SetDefaultPref();
};

}  // namespace AOT
