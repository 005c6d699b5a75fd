#pragma once

#include <memory>
#include <vector>

#include "Answers.h"
#include "RangeIndex.h"
#include "Registry.h"

// The answers of the official registry's rows: verdict, number, operator, region, territory,
// tax number. The number is read with the window's number pattern from the text with its
// parentheses dropped, without the credits rule; the first row in row order that holds it
// answers.
class RegistryAnswers final : public AnswerSource {
  public:
    explicit RegistryAnswers(std::shared_ptr<const registry::Registry> registry);

    std::unique_ptr<Answerer> answerer(Format format) const override;
    std::size_t rows() const override { return m_registry->rows().size(); }

  private:
    class Reader;

    std::shared_ptr<const registry::Registry> m_registry;
    RangeIndex m_index;
};

// The bounds of registry rows.
std::vector<RangeIndex::Bounds> rowBounds(const std::vector<registry::Row>& rows);
