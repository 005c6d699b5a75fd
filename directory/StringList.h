#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace directory {

// An ordered set of text lists, each reached by its position. A list is kept as lines:
// CR LF, a lone CR or a lone LF ends a line, a NUL ends the text, and a break at the very
// end adds no empty line.
class StringList {
  public:
    struct Item {
        int Ident = 0;
        std::vector<std::string> Lines;
    };

    void Add(int ident, std::string_view text);
    int Count() const { return static_cast<int>(m_items.size()); }
    // nullptr when there is no list at that position.
    const Item* At(int position) const;

    static std::vector<std::string> SplitLines(std::string_view text);

  private:
    std::vector<Item> m_items;
};

}  // namespace directory
