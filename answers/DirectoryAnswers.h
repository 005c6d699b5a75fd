#pragma once

#include <memory>
#include <vector>

#include "Answers.h"
#include "RangeIndex.h"
#include "Tables.h"

// The built-in directory's answers, by the window's rules: verdict, number text, operator,
// region, date, site link, SMS link, logo number. The number is read from the text exactly as
// the window reads it; the range and link searches are answered from an index built once from
// the tables, with the window's verdicts.
class DirectoryAnswers final : public AnswerSource {
  public:
    explicit DirectoryAnswers(std::shared_ptr<const directory::Tables> tables);

    std::unique_ptr<Answerer> answerer(Format format) const override;
    std::size_t rows() const override;
    std::span<const std::string_view> columns() const override;

  private:
    class Reader;

    std::shared_ptr<const directory::Tables> m_tables;
    RangeIndex m_index;
    // For each range row, its first link row, or -1.
    std::vector<int> m_linkRows;
};

// The bounds of the range table's rows.
std::vector<RangeIndex::Bounds> rangeBounds(const directory::Tables& tables);

// For each range row, the first link row whose key is the row's operator and region, or -1;
// later link rows with the same key are never found.
std::vector<int> firstLinkRows(const directory::Tables& tables);
