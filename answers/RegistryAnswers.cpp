#include "RegistryAnswers.h"

#include <algorithm>
#include <string>

#include "AnswerWriter.h"
#include "Cp1251.h"
#include "NumberOrder.h"
#include "NumberReader.h"
#include "PerlRegEx.h"

using directory::Verdict;

class RegistryAnswers::Reader final : public Answerer {
  public:
    Reader(const RegistryAnswers& source, Format format)
        : m_source(source), m_writer(registryAnswers(format)) {}

    void header(std::string& out) const override { m_writer.header(out); }

    void answerTo(std::string_view utf8Text, std::string& out) override {
        text::cp1251FromUtf8(utf8Text, m_text);
        std::erase_if(m_text, [](char c) { return c == '(' || c == ')'; });
        m_phone.clear();
        // A failed extraction leaves no number.
        swallow(m_regex.RegexExtract(directory::patterns::kNumber,
                                     directory::patterns::kNumberReplacement, m_text, m_phone));
        if (!directory::isNumberText(m_phone)) {
            m_writer.line(Verdict::NoNumber, {}, std::string_view(), out);
            return;
        }
        const int row = m_source.m_index.firstRow(directory::numberIndex(m_phone));
        if (row < 0) {
            m_writer.line(Verdict::NotFound, m_phone, std::string_view(), out);
            return;
        }
        // Written afresh each time, not kept: the memory stays the same however many rows the
        // texts reach, and the texts are UTF-8 already.
        const registry::Row& r = m_source.m_registry->rows()[static_cast<std::size_t>(row)];
        const std::string_view values[] = {r.operatorName, r.region, r.territory, r.taxNumber};
        m_writer.line(Verdict::Found, m_phone, values, out);
    }

  private:
    const RegistryAnswers& m_source;
    directory::PerlRegEx m_regex;
    AnswerWriter m_writer;
    std::string m_text;
    std::string m_phone;
};

RegistryAnswers::RegistryAnswers(std::shared_ptr<const registry::Registry> registry)
    : m_registry(std::move(registry)), m_index(rowBounds(m_registry->rows())) {}

std::unique_ptr<Answerer> RegistryAnswers::answerer(Format format) const {
    return std::make_unique<Reader>(*this, format);
}

std::vector<RangeIndex::Bounds> rowBounds(const std::vector<registry::Row>& rows) {
    std::vector<RangeIndex::Bounds> bounds;
    bounds.reserve(rows.size());
    for (const registry::Row& row : rows) {
        bounds.push_back(boundsOf(row.from, row.to));
    }
    return bounds;
}
