#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "AnswerWriter.h"
#include "Directory.h"
#include "RangeIndex.h"
#include "Registry.h"

// Looks texts up and writes one UTF-8 line per text, from one of two sources.
//
// The built-in directory, by the window's rules: verdict, number text, operator, region, date,
// site link, SMS link, logo number. The number is read from the text exactly as the window
// reads it; the range and link searches are answered from an index built once from the
// loaded tables, with the window's verdicts.
//
// Rows of the official registry: verdict, number, operator, region, territory, tax number.
// The number is read with the window's number pattern from the text with its parentheses
// dropped, without the credits rule; the first row in row order that holds it answers.
class BatchLookup {
  public:
    // The directory's tables must be loaded; they are not to change afterwards.
    explicit BatchLookup(directory::Directory& directory, Format format = Format::Tsv);
    // The rows must outlive the lookup, unchanged.
    explicit BatchLookup(const std::vector<registry::Row>& rows, Format format = Format::Tsv);
    // The same with the rows' index made beforehand, shared by lookups on other threads.
    BatchLookup(const std::vector<registry::Row>& rows, std::shared_ptr<const RangeIndex> index,
                Format format);

    // One text, as UTF-8; characters the directory's code page lacks become '?'.
    void lookUp(std::string_view utf8Text, std::ostream& out);
    // One text per line (LF or CR LF); reads and answers line by line, in constant memory.
    // Answers are written in blocks, and always before waiting for more input.
    void lookUpLines(std::istream& in, std::ostream& out);

    // The answer to one text, appended to `out`, for callers that do their own output.
    void answerTo(std::string_view utf8Text, std::string& out);
    // What opens an answer in this format: the CSV header row, or nothing.
    void header(std::string& out) const { m_writer.header(out); }

  private:
    void answerFromDirectory(std::string& out);
    void answerFromRegistry(std::string_view utf8Text, std::string& out);
    std::string_view directoryTail(int row);
    void flush(std::ostream& out);

    directory::Directory* m_directory = nullptr;
    const std::vector<registry::Row>* m_rows = nullptr;
    // The registry's own engine: there is no directory then.
    std::unique_ptr<directory::PerlRegEx> m_regex;
    AnswerWriter m_writer;
    std::shared_ptr<const RangeIndex> m_index;
    std::vector<int> m_linkRows;
    // Per built-in row, what follows the number on a Found line, made when first needed
    // (from the code page): where it lies in m_tails, and its size.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_tailPlaces;
    std::string m_tails;
    std::string m_line;
    std::string m_text;
    std::string m_phone;
    std::string m_out;
};
