#include "BatchLookup.h"

#include "Cp1251.h"

using directory::Verdict;

namespace {

std::string_view VerdictName(Verdict v) {
    switch (v) {
        case Verdict::Found:
            return "Found";
        case Verdict::NotFound:
            return "NotFound";
        case Verdict::NoNumber:
            return "NoNumber";
        case Verdict::Credits:
            return "Credits";
    }
    return "NoNumber";
}

}  // namespace

void BatchLookup::LookUp(std::string_view utf8Text, std::ostream& out) {
    const directory::LookupResult r = m_directory.LookupNumber(directory::Cp1251FromUtf8(utf8Text));
    const bool hasNumber = r.Outcome == Verdict::Found || r.Outcome == Verdict::NotFound;
    const bool found = r.Outcome == Verdict::Found;
    // Row assembled in the code page first: one conversion per line.
    m_row.assign(VerdictName(r.Outcome));
    const auto field = [this](std::string_view value) { m_row.append(1, '\t').append(value); };
    field(hasNumber ? std::string_view(m_directory.Phone) : std::string_view());
    field(found ? std::string_view(m_directory.FoundOpsos) : std::string_view());
    field(found ? std::string_view(m_directory.FoundRegion) : std::string_view());
    field(found ? std::string_view(m_directory.FoundDate) : std::string_view());
    field(r.Link1);
    field(r.Link2);
    field(r.LogoIndex);
    out << directory::Utf8FromCp1251(m_row) << '\n';
}

void BatchLookup::LookUpLines(std::istream& in, std::ostream& out) {
    while (std::getline(in, m_line)) {
        if (!m_line.empty() && m_line.back() == '\r') {
            m_line.pop_back();
        }
        LookUp(m_line, out);
    }
}
