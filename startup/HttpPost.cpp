#include "startup/HttpPost.h"

#include "core/Game.h"

namespace AOT {

std::shared_ptr<HttpPost> HttpPost::New(std::string url, std::optional<FormFields> formFields) {
    auto post = std::make_shared<HttpPost>(Key{}, std::move(url), std::move(formFields));
    post->self_ = post;
    Corvane::Game::BindUpdate(Corvane::Game::Action::Bind<&HttpPost::Done>(post.get()));
    return post;
}

HttpPost::HttpPost(Key, std::string url, std::optional<FormFields> formFields)
    : formFields(std::move(formFields)), url_(std::move(url)) {}

HttpPost::~HttpPost() = default;

void HttpPost::Done() {
    if (!request) {
        request = Engine::WebRequest::Post(url_, formFields ? *formFields : FormFields{});
        request->SetTimeout(timeout);
        request->SetMaxLength(maxLength);
        request->Send();
    }
    if (!request->isDone()) return;
    if (request->result() == Engine::WebRequestResult::Success) {
        text_ = request->TakeText();
        if (!request->error().empty()) error_ = request->error();
        succeed_ = true;
        return Finish();
    }
    if (++_retry < retryCount) {
        request.reset();  // the next dispatch sends a new attempt
        return;
    }
    error_ = request->error();
    succeed_ = false;
    Finish();
}

void HttpPost::Finish() {
    std::shared_ptr<HttpPost> keep = std::move(self_);  // freed last, when this call returns
    Corvane::Game::UnBindUpdate(Corvane::Game::Action::Bind<&HttpPost::Done>(this));
    SetComplete();
    request.reset();
}

}  // namespace AOT
