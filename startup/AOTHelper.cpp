#include "startup/AOTHelper.h"

#include <stdexcept>
#include <utility>

#include "core/Prefs.h"
#include "startup/AOTDefine.h"

namespace AOT {

void AOTHelper::SetDefaultPref() {
    const AOTDefine& g = *AOTDefine::G;
    Corvane::Prefs::SetCompress(g.PrefCompress);
    Corvane::Prefs::SetKey(g.PrefId);
}

std::shared_ptr<HttpPost> AOTHelper::Post(const std::string& url, std::optional<HttpPost::FormFields> formFields) {
    if (!AOTDefine::G) throw std::logic_error("AOTHelper.Post needs the start-up configuration (AOTDefine.G is not set)");
    return HttpPost::New(AOTDefine::G->GateUrl + "/" + url, std::move(formFields));
}

std::shared_ptr<HttpPost> AOTHelper::PostWithoutBaseUrl(std::string url, std::optional<HttpPost::FormFields> formFields) {
    return HttpPost::New(std::move(url), std::move(formFields));
}

}  // namespace AOT
