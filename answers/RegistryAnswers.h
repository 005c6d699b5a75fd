#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Answers.h"
#include "Kinds.h"
#include "Log.h"
#include "RangeIndex.h"
#include "Registry.h"
#include "RegistryFiles.h"
#include "Status.h"

// What the loaded rows cover: how many of each kind, and how many keep no single clock.
struct Coverage {
    std::array<std::size_t, plan::kKindCount> kinds{};
    std::size_t withoutZone = 0;
};

// The answers of the official registry's rows: verdict, number, operator, region, territory,
// tax number, the number's kind and its block's time zone. Any Russian number is found in the
// text by the numbering plan's rule (NumberInText.h); the first row in row order that holds
// it answers. The kind comes from the number's code alone, found or not.
class RegistryAnswers final : public AnswerSource {
  public:
    explicit RegistryAnswers(std::shared_ptr<const registry::Registry> registry);

    std::unique_ptr<Answerer> answerer(Format format) const override;
    std::size_t rows() const override { return m_registry->rows().size(); }
    std::span<const std::string_view> columns() const override;

    const Coverage& coverage() const { return m_coverage; }

  private:
    class Reader;

    // The index of the rows, built while another thread reads their zones, coverage and
    // operators' names.
    RangeIndex indexReadingZones();
    void readZones();
    void readNames();

    std::shared_ptr<const registry::Registry> m_registry;
    // The zones the rows keep, the first empty, and per row its zone's place among them: a few
    // dozen zones over hundreds of thousands of rows.
    std::vector<std::string_view> m_zones;
    std::vector<std::uint16_t> m_zoneOfRow;
    Coverage m_coverage;
    // Per row, the row whose operator is its operator's one name.
    std::vector<std::uint32_t> m_nameRow;
    RangeIndex m_index;
};

// "16629 rows: 16629 mobile, 0 geographic, 0 freephone, 0 non-geographic; 12 without a single
// time zone".
std::string coverageLine(const Coverage& coverage);

// Registry files loaded and ready to answer.
struct LoadedRegistry {
    std::shared_ptr<const RegistryAnswers> answers;
    std::vector<registry::LoadedFile> files;
};

// Reads the files (their rows skipped and their sums said on `log`), then says on `log` what
// they cover. Fails when a file cannot be used.
Result<LoadedRegistry> loadRegistry(const std::vector<std::string>& files, const Log& log,
                                    registry::Streams streams = registry::Streams::Read);
// The same from the files' bytes read before (RegistryFiles.h).
Result<LoadedRegistry> loadRegistry(const std::vector<registry::FileContents>& files,
                                    const Log& log);
