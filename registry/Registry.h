#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "LargeTable.h"
#include "TextPool.h"

namespace registry {

struct FileBytes;

// One block of numbers as the registry lists it: the first and the last number of the block,
// both inclusive, as ten-digit texts (the code and the seven-digit bound), and the texts that
// describe it, in UTF-8 as read, held by the Registry the row belongs to. The last two are
// empty in a file of six columns.
struct Row {
    // A bound's ten digits, held in the row itself, so that rows move as plain bytes.
    class Bound {
      public:
        Bound() = default;
        Bound(std::string_view digits)  // rows are written as {"9160000000", ...}
            : m_size(static_cast<std::uint8_t>(std::min(digits.size(), kDigits))) {
            std::copy_n(digits.begin(), m_size, m_digits.begin());
        }
        Bound(const char* digits) : Bound(std::string_view(digits)) {}

        std::string_view view() const { return {m_digits.data(), m_size}; }
        operator std::string_view() const { return view(); }
        std::size_t size() const { return m_size; }

        friend bool operator==(const Bound& a, const Bound& b) { return a.view() == b.view(); }

      private:
        static constexpr std::size_t kDigits = 10;
        std::array<char, kDigits> m_digits{};
        std::uint8_t m_size = 0;
    };

    Bound from;
    Bound to;
    std::string_view operatorName;
    std::string_view region;
    std::string_view territory;
    std::string_view taxNumber;

    friend bool operator==(const Row&, const Row&) = default;
};

// Rows of a registry, in file order.
using Rows = std::vector<Row>;

// A record that was skipped or read with a remark, by the physical line (from 1) on which it
// starts.
struct Problem {
    std::size_t line = 0;
    std::string reason;

    friend bool operator==(const Problem&, const Problem&) = default;
};

// How reading one file ended.
enum class Outcome {
    Loaded,      // at least one row was read
    CannotOpen,  // the file could not be opened or read
    Changed,     // the file changed while it was read
    NotText,     // binary data (a picture, a spreadsheet, UTF-16), or far beyond a registry's size
    BadHeader,   // a header without the columns the rows need
    NoRows,      // text, but not one row could be read
};

// Whether a pipe or a device named as a registry file is read as a stream, or refused where
// nothing may wait for a writer.
enum class Streams { Read, Refuse };

// The size of the pieces a file is read in: a piece stays in a core's cache while it is read.
inline constexpr std::size_t kPieceSize = std::size_t{128} << 10;

// What reading one file gave. Rows are added only when the outcome is Loaded.
struct FileReport {
    Outcome outcome = Outcome::NoRows;
    // Why the file was refused, for any outcome but Loaded.
    std::string error;
    std::vector<Problem> skipped;
    // Lines read, but not as the rest of the file: in the other encoding.
    std::vector<Problem> remarks;
    std::size_t loaded = 0;
};

// The rows of the registry files read so far, in file order, and the texts they point to, each
// distinct text kept once. Moving a registry leaves its rows' texts where they are.
class Registry {
  public:
    // Reads the semicolon-separated registry from its bytes (UTF-8 with or without a
    // byte-order mark, or Windows-1251) and adds its rows after those read before. A bound of
    // fewer than seven digits is the number a spreadsheet left when it dropped the zeros in
    // front.
    FileReport read(std::string_view bytes);
    // The same from a file, or a stream such as a pipe unless streams are refused, read in
    // pieces of `pieceSize` (LineReader.h) with the same rows and messages.
    FileReport readFile(const std::string& path, Streams streams = Streams::Read,
                        std::size_t pieceSize = kPieceSize);
    // The same from a file's bytes read before: a file that could not be read is reported so.
    FileReport read(const FileBytes& file);

    // Its rows, in file order.
    std::span<const Row> rows() const { return m_rows; }

  private:
    // Room for this many rows in all.
    void reserveRows(std::size_t count);

    text::LargeTable<Row> m_rows;
    text::TextPool m_texts;
};

}  // namespace registry
