#pragma once

#include <span>
#include <string_view>

namespace page {

// One file of the service's page, as built into the program.
struct File {
    // Its name, which is also the relative URL the page asks for it by.
    std::string_view name;
    std::string_view bytes;
};

// The page (index.html, with its {{value}}, {{answer}} and {{share}} to fill), its style, its
// script and its icon.
std::span<const File> files();

}  // namespace page
