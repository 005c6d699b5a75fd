#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>

#include "Directory.h"

// Looks texts up exactly as the window does and writes one tab-separated UTF-8 line per text:
// verdict, number text, operator, region, date, site link, SMS link, logo number.
class BatchLookup {
  public:
    explicit BatchLookup(directory::Directory& directory) : m_directory(directory) {}

    // One text, as UTF-8; characters the directory's code page lacks become '?'.
    void LookUp(std::string_view utf8Text, std::ostream& out);
    // One text per line (LF or CR LF); reads and answers line by line, in constant memory.
    void LookUpLines(std::istream& in, std::ostream& out);

  private:
    directory::Directory& m_directory;
    std::string m_line;
    std::string m_row;
};
