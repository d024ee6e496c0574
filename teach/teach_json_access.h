// Checked access to the members of a parsed teach file: a missing member or a value of the
// wrong JSON type fails with a message that says where in the document it is.
#pragma once

#include "teach/kvp_exception.h"

#include <rapidjson/document.h>

#include <string>
#include <string_view>

namespace pendant::teach {

inline const rapidjson::Value& require_member(const rapidjson::Value& object, std::string_view key,
                                              const std::string& where) {
    if (!object.IsObject()) throw TeachFileError(where + " is not a JSON object");
    const auto found = object.FindMember(rapidjson::StringRef(key.data(), key.size()));
    if (found == object.MemberEnd()) throw TeachFileError(where + " lacks the member \"" + std::string(key) + "\"");
    return found->value;
}

inline const rapidjson::Value& require_array_member(const rapidjson::Value& object, std::string_view key,
                                                    const std::string& where) {
    const rapidjson::Value& value = require_member(object, key, where);
    if (!value.IsArray()) {
        throw TeachFileError(where + ": member \"" + std::string(key) + "\" is not a JSON array");
    }
    return value;
}

}  // namespace pendant::teach
