// HttpPost: a POST to one address, polled once per frame from the launcher's update event,
// with up to three attempts. The fields travel as request headers over an empty form body, so
// a redirect is followed only within the address's origin; any other fails the attempt.
// A post keeps itself alive until it finishes, so the caller may drop it at any time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/Json.h"
#include "engine/data/JsonCodec.h"
#include "engine/web/WebRequest.h"
#include "startup/AOTAsyncOperation.h"

namespace AOT {

class HttpPost : public AOTAsyncOperation, public std::enable_shared_from_this<HttpPost> {
public:
    using FormFields = std::vector<std::pair<std::string, std::string>>;  // sent in this order

    static constexpr int timeout = 10;    // seconds per attempt
    static constexpr int retryCount = 3;  // attempts in all
    static constexpr int64_t maxLength = int64_t(64) << 20;  // bytes of an answer; a longer one fails the attempt

    // Binds the request step to the per-frame event; the first attempt is sent by the next
    // dispatch. `formFields` none: no extra headers.
    static std::shared_ptr<HttpPost> New(std::string url, std::optional<FormFields> formFields);

    ~HttpPost() override;

    // ---- outcome; none until set
    const std::optional<std::string>& text() const { return text_; }
    const std::optional<std::string>& error() const { return error_; }
    bool succeed() const { return succeed_; }
    const std::string& url() const { return url_; }

    // `text` read as a registered T through the JSON codec; none without text or when it does
    // not decode.
    template <class T>
    std::unique_ptr<T> GetObjFromJson() const;

private:
    struct Key {
        explicit Key() = default;
    };

public:
    HttpPost(Key, std::string url, std::optional<FormFields> formFields);

private:
    void Done();  // the request step, once per frame until the post finishes
    void Finish();

    int _retry = 0;
    std::unique_ptr<Engine::WebRequest> request;
    std::optional<FormFields> formFields;
    std::string url_;
    std::optional<std::string> text_;
    std::optional<std::string> error_;
    bool succeed_ = false;
    std::shared_ptr<HttpPost> self_;  // held from creation until the post finishes
};

template <class T>
std::unique_ptr<T> HttpPost::GetObjFromJson() const {
    if (!text_) return nullptr;
    try {
        auto obj = std::make_unique<T>();
        Engine::FromJson(Engine::ParseJson(*text_), *obj);
        return obj;
    } catch (const Engine::JsonError&) {
        return nullptr;
    }
}

}  // namespace AOT
