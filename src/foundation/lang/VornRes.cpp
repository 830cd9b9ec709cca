/*
 * Builds the text table with English selected and answers questions that need the key list or
 * particular texts.
 */
#include "foundation/lang/VornRes.h"

namespace vorn {

std::shared_ptr<VornRes> VornRes::fromResource(const ResourceLoader& loader) {
    auto res = std::make_shared<VornRes>(std::make_shared<const LangTables>(LangTables::loadResource(loader)));
    res->setLang("en");
    return res;
}

bool VornRes::saysDeclined(const std::optional<std::string>& text) const {
    // An absent text is ruled out first: it would equal the absent result for a key the table
    // lacks.
    return text && (get_reason_failure_not_accept_user() == text || get_link_other_cancelled() == text);
}

const std::vector<std::string_view>& VornRes::keys() {
#define VORN_RES_KEY_NAME(key) #key,
    static const std::vector<std::string_view> all{VORN_RES_KEYS(VORN_RES_KEY_NAME)};
#undef VORN_RES_KEY_NAME
    return all;
}

}  // namespace vorn
