#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "Directory.h"
#include "RangeIndex.h"

// Looks texts up by the window's rules and writes one tab-separated UTF-8 line per text:
// verdict, number text, operator, region, date, site link, SMS link, logo number. The number
// is read from the text exactly as the window reads it; the range and link searches are
// answered from an index built once from the loaded tables, with the window's verdicts.
class BatchLookup {
  public:
    // The directory's tables must be loaded; they are not to change afterwards.
    explicit BatchLookup(directory::Directory& directory);

    // One text, as UTF-8; characters the directory's code page lacks become '?'.
    void LookUp(std::string_view utf8Text, std::ostream& out);
    // One text per line (LF or CR LF); reads and answers line by line, in constant memory.
    // Answers are written in blocks, and always before waiting for more input.
    void LookUpLines(std::istream& in, std::ostream& out);

  private:
    void answer(std::string_view utf8Text);
    const std::string& foundTail(int row);
    void flush(std::ostream& out);

    directory::Directory& m_directory;
    RangeIndex m_index;
    // Per range row, what follows the number on a Found line, made when first needed.
    std::vector<std::string> m_foundTails;
    std::string m_line;
    std::string m_text;
    std::string m_row;
    std::string m_out;
};
