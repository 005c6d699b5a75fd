#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace registry {

// One block of numbers as the registry lists it: the first and the last number of the block,
// both inclusive, as ten-digit texts (the code and the seven-digit bound), and the texts that
// describe it, in UTF-8 as read. The last two are empty in a file of six columns.
struct Row {
    std::string from;
    std::string to;
    std::string operatorName;
    std::string region;
    std::string territory;
    std::string taxNumber;

    friend bool operator==(const Row&, const Row&) = default;
};

// A record that was skipped, by the physical line (from 1) on which it starts.
struct Problem {
    std::size_t line = 0;
    std::string reason;

    friend bool operator==(const Problem&, const Problem&) = default;
};

enum class Status {
    Loaded,      // at least one row was read
    CannotOpen,  // the file could not be opened or read
    NotText,     // binary data: a picture, a spreadsheet, UTF-16
    BadHeader,   // a header without the columns the rows need
    NoRows,      // text, but not one row could be read
};

// What reading one file gave. Rows are appended only when the status is Loaded.
struct FileReport {
    Status status = Status::NoRows;
    // Why the file was refused, for any status but Loaded.
    std::string error;
    std::vector<Problem> skipped;
    std::size_t loaded = 0;
    // Loaded rows whose code is not 900 to 999, which no mobile number can fall into.
    std::size_t outsideMobile = 0;
    bool header = false;
    bool cp1251 = false;
};

// Reads the semicolon-separated registry from its bytes (UTF-8 with or without a byte-order
// mark, or Windows-1251) and appends its rows to `rows` in file order.
FileReport ReadRegistry(std::string_view bytes, std::vector<Row>& rows);

// The same from a file.
FileReport ReadRegistryFile(const std::string& path, std::vector<Row>& rows);

}  // namespace registry
