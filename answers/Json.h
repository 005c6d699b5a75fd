#pragma once

#include <string>
#include <string_view>

// A JSON string of the text (UTF-8), quotes and all, appended to `out`.
void appendJsonString(std::string_view text, std::string& out);
