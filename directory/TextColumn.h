#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

#include "TextPool.h"

namespace directory {

// One text of a column, read as a FixedText reads.
class TextRef {
  public:
    explicit TextRef(std::string_view text) : m_text(text) {}

    std::string_view view() const { return m_text; }
    bool empty() const { return m_text.empty(); }
    std::size_t size() const { return m_text.size(); }

    friend bool operator==(TextRef a, std::string_view b) { return a.m_text == b; }

  private:
    std::string_view m_text;
};

// A column of texts of at most N characters, one per row, read like an array of FixedText<N>,
// with each distinct text stored once. Operator and region names repeat down thousands of
// rows and are short beside their width: in fixed slots the two columns took 800 KB, nearly
// all of it blank, and the start paid for touching every page of it.
template <std::size_t N, std::size_t Rows>
class TextColumn {
  public:
    TextColumn() = default;
    // The rows point into the column's own texts.
    TextColumn(const TextColumn&) = delete;
    TextColumn& operator=(const TextColumn&) = delete;

    // One row, read and written in place as a FixedText is.
    class Row {
      public:
        std::string_view view() const { return std::as_const(m_column)[m_row].view(); }
        bool empty() const { return view().empty(); }
        void assign(std::string_view value) { m_column.assign(m_row, value); }

      private:
        friend TextColumn;
        Row(TextColumn& column, std::size_t row) : m_column(column), m_row(row) {}

        TextColumn& m_column;
        std::size_t m_row;
    };

    // Empty for a row never assigned.
    TextRef operator[](std::size_t row) const { return TextRef(m_rows[row]); }
    Row operator[](std::size_t row) { return Row(*this, row); }

    // A longer value keeps its first N characters.
    void assign(std::size_t row, std::string_view value) {
        value = value.substr(0, N);
        // Lists run in groups of one operator and region: the row above usually has the text
        // already, and a reload usually finds it in the row itself.
        for (const std::size_t at : {row, row - 1}) {
            if (at < Rows && m_rows[at] == value) {
                m_rows[row] = m_rows[at];
                return;
            }
        }
        // A column loaded again and again with other lists would otherwise keep every text it
        // ever held.
        if (m_texts.size() >= 2 * Rows) {
            dropUnused();
        }
        m_rows[row] = m_texts.keep(value);
    }

    // How many distinct texts the column holds.
    std::size_t textCount() const { return m_texts.size(); }

  private:
    void dropUnused() {
        text::TextPool used;
        for (std::string_view& row : m_rows) {
            row = used.keep(row);
        }
        m_texts = std::move(used);
    }

    std::array<std::string_view, Rows> m_rows{};
    text::TextPool m_texts;
};

}  // namespace directory
