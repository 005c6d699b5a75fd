#pragma once

#include <memory>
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
        // Views into the list's text, which the item and its copies keep alive together.
        std::vector<std::string_view> lines;
        std::shared_ptr<const void> text;
    };

    // Keeps a copy of the text.
    void add(int ident, std::string_view text);
    // Keeps the text where it is, for as long as the owner lives: the owner must hold it and
    // never change it.
    void add(int ident, std::string_view text, std::shared_ptr<const void> owner);
    int count() const { return static_cast<int>(m_items.size()); }
    // nullptr when there is no list at that position.
    const Item* at(int position) const;

    // Views into the given text.
    static std::vector<std::string_view> splitLines(std::string_view text);

  private:
    std::vector<Item> m_items;
};

}  // namespace directory
