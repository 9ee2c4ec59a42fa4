#pragma once

#include <string>
#include <string_view>

namespace corvane::platform {

// UTF-8 <-> UTF-16. Invalid UTF-8 bytes become U+FFFD; a lone surrogate is encoded as is.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace corvane::platform
