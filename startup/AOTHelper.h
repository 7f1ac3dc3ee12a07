// AOTHelper: the start-up's helpers. The nested classes have headers of their own:
//   AOTLogger                          AOTLogger.h         the console sink of Log
//   AOTLocalizationAudioPrefRecorder   AOTPrefRecorder.h   preferences and clip loading
//   AOTAssetsSetting                   AOTAssetsSetting.h  asset settings over the packaged folder
//   SDKAsyncOperationAwaiter<T>        SDKAsyncOperationAwaiter.h  co_await of a post
#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <string>

#include "core/Awaiter.h"
#include "startup/HttpPost.h"

namespace AOT {

class AOTHelper {
public:
    class AOTLogger;
    class AOTLocalizationAudioPrefRecorder;
    class AOTAssetsSetting;
    template <class T>
    class SDKAsyncOperationAwaiter;

    // Prefs' compression from AOTDefine::G->PrefCompress, then G->PrefId as the default record
    // key, which loads that record. G must be set.
    static void SetDefaultPref();

    // ---- posts for game code
    // To AOTDefine::G->GateUrl + "/" + url; std::logic_error while G is none.
    static std::shared_ptr<HttpPost> Post(const std::string& url, std::optional<HttpPost::FormFields> formFields);
    // To url as it is.
    static std::shared_ptr<HttpPost> PostWithoutBaseUrl(std::string url, std::optional<HttpPost::FormFields> formFields);

    // The awaiter of an operation (SDKAsyncOperationAwaiter.h); std::invalid_argument for none.
    template <class T>
        requires std::derived_from<T, AOTAsyncOperation>
    static std::unique_ptr<Corvane::IAwaiter<std::shared_ptr<T>>> GetAwaiter(std::shared_ptr<T> operation);
};

}  // namespace AOT
