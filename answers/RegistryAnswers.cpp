#include "RegistryAnswers.h"

#include <algorithm>
#include <thread>
#include <unordered_map>
#include <utility>

#include "AnswerWriter.h"
#include "NumberInText.h"
#include "TimeZones.h"

using directory::Verdict;

namespace {

// The number the digits (ten of them) write.
std::uint64_t numberOf(std::string_view digits) {
    std::uint64_t n = 0;
    for (const char d : digits) {
        n = n * 10 + static_cast<std::uint64_t>(d - '0');
    }
    return n;
}

int codeOf(std::string_view national) {
    return (national[0] - '0') * 100 + (national[1] - '0') * 10 + (national[2] - '0');
}

}  // namespace

class RegistryAnswers::Reader final : public Answerer {
  public:
    Reader(const RegistryAnswers& source, Format format)
        : m_source(source), m_writer(registryAnswers(format)) {}

    void header(std::string& out) const override { m_writer.header(out); }

    void answerTo(std::string_view utf8Text, std::string& out) override {
        write(answer(utf8Text), out);
    }

    Answer answer(std::string_view utf8Text) override {
        m_finder.findAll(utf8Text, m_found);
        if (m_found.empty()) {
            return {};
        }
        // One answer to a text: the last number written in it.
        return answerFor(m_found.back().digits(), m_values);
    }

    std::span<const Answer> answers(std::string_view utf8Text) override {
        m_finder.findAll(utf8Text, m_found);
        m_all.clear();
        if (m_found.empty()) {
            m_all.emplace_back();
            return m_all;
        }
        if (m_allValues.size() < m_found.size()) {
            m_allValues.resize(m_found.size());
        }
        for (std::size_t k = 0; k < m_found.size(); ++k) {
            m_all.push_back(answerFor(m_found[k].digits(), m_allValues[k]));
        }
        return m_all;
    }

    void allAnswersTo(std::string_view utf8Text, std::size_t line, std::string& out) override {
        for (const Answer& a : answers(utf8Text)) {
            write(a, out);
            m_writer.withLine(line, out);
        }
    }

    void headerWithLine(std::string& out) const override { m_writer.header(out, true); }

  private:
    using Values = std::array<std::string_view, kRegistryColumns.size()>;

    // The answer for a number (ten digits), its values kept in `values`.
    Answer answerFor(std::string_view number, Values& values) const {
        const std::string_view kind = plan::kindName(plan::kindOfCode(codeOf(number)));
        const int row = m_source.m_index.firstRow(numberOf(number));
        if (row < 0) {
            values = {};
            values[4] = kind;
            // Nothing known of the block but what the code tells: the line ends at the kind.
            return {Verdict::NotFound, number, std::span(values).first(5)};
        }
        const auto at = static_cast<std::size_t>(row);
        const registry::Row& r = m_source.m_registry->rows()[at];
        // The row's texts are the registry's, the kind's and the zone's names constants.
        values = {r.operatorName,
                  r.region,
                  r.territory,
                  r.taxNumber,
                  kind,
                  m_source.m_zones[m_source.m_zoneOfRow[at]],
                  m_source.m_registry->rows()[m_source.m_nameRow[at]].operatorName};
        return {Verdict::Found, number, values, row, true};
    }

    void write(const Answer& a, std::string& out) {
        m_writer.line(a.verdict, a.number, a.values, out,
                      a.verdict != Verdict::Found || plainRow(a.row, a.values));
    }

    // Whether the row's texts go into this format's lines as they stand: asked the first time
    // the row answers, for a row answers again and again.
    bool plainRow(int answered, std::span<const std::string_view> values) {
        const auto row = static_cast<std::size_t>(answered);
        if (m_plain.empty()) {
            m_plain.resize(m_source.rows(), kUnknown);
        }
        if (m_plain[row] == kUnknown) {
            const bool plain = std::all_of(values.begin(), values.end(),
                                           [&](std::string_view v) { return m_writer.isPlain(v); });
            m_plain[row] = plain ? kPlain : kEscaped;
        }
        return m_plain[row] == kPlain;
    }

    static constexpr std::uint8_t kUnknown = 0;
    static constexpr std::uint8_t kPlain = 1;
    static constexpr std::uint8_t kEscaped = 2;

    const RegistryAnswers& m_source;
    AnswerWriter m_writer;
    std::vector<std::uint8_t> m_plain;
    plan::NumberFinder m_finder;
    // The numbers of the last text; the answers' numbers point into them.
    std::vector<plan::NumberFound> m_found;
    Values m_values;
    std::vector<Values> m_allValues;
    std::vector<Answer> m_all;
};

RegistryAnswers::RegistryAnswers(std::shared_ptr<const registry::Registry> registry)
    : m_registry(std::move(registry)), m_index(indexReadingZones()) {}

RangeIndex RegistryAnswers::indexReadingZones() {
    // Each is a pass over every row: side by side they take half the time on a large registry,
    // where it is most of what is left of the load once the files are read.
    constexpr std::size_t kWorthAThread = 20000;
    std::jthread zones;
    if (m_registry->rows().size() >= kWorthAThread) {
        zones = std::jthread([this] {
            readZones();
            readNames();
        });
    } else {
        readZones();
        readNames();
    }
    const std::span<const registry::Row> rows = m_registry->rows();
    return RangeIndex(rows.size(), [&](std::size_t i) {
        return RangeIndex::Bounds{numberOf(rows[i].from), numberOf(rows[i].to) + 1};
    });
}

void RegistryAnswers::readZones() {
    const std::span<const registry::Row> rows = m_registry->rows();
    m_zoneOfRow.reserve(rows.size());
    m_zones.emplace_back();  // no single zone
    // Texts are kept once each, so a region and territory pair is known by where its texts
    // lie; each pair is read once however many rows share it.
    struct PairHash {
        std::size_t operator()(const std::pair<const char*, const char*>& p) const {
            return std::hash<const char*>{}(p.first) * 31 + std::hash<const char*>{}(p.second);
        }
    };
    using Pair = std::pair<const char*, const char*>;
    std::unordered_map<Pair, std::uint16_t, PairHash> read;
    plan::ZoneReader zones;
    for (const registry::Row& row : rows) {
        const auto key = std::make_pair(row.region.data(), row.territory.data());
        auto it = read.find(key);
        if (it == read.end()) {
            const std::string_view zone = zones.zoneOfRow(row.region, row.territory);
            auto known = std::find(m_zones.begin(), m_zones.end(), zone);
            if (known == m_zones.end()) {
                known = m_zones.insert(known, zone);
            }
            it = read.emplace(key, static_cast<std::uint16_t>(known - m_zones.begin())).first;
        }
        m_zoneOfRow.push_back(it->second);
        ++m_coverage.kinds[static_cast<std::size_t>(plan::kindOfCode(codeOf(row.from)))];
        m_coverage.withoutZone += it->second == 0;
    }
}

void RegistryAnswers::readNames() {
    // One company writes its name several ways across rows ("ПАО \"МТС\"" beside its full
    // name); its tax number tells that they are one, and the spelling on most numbers wins,
    // the first met among equals. A row without a tax number keeps its own.
    struct Spelling {
        std::string_view name;
        std::uint64_t numbers = 0;
        std::uint32_t row = 0;
    };
    const std::span<const registry::Row> rows = m_registry->rows();
    std::unordered_map<std::string_view, std::vector<Spelling>> byTaxNumber;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const registry::Row& row = rows[i];
        if (row.taxNumber.empty()) {
            continue;
        }
        std::vector<Spelling>& spellings = byTaxNumber[row.taxNumber];
        auto it = std::find_if(spellings.begin(), spellings.end(),
                               [&](const Spelling& s) { return s.name == row.operatorName; });
        if (it == spellings.end()) {
            it = spellings.insert(it, Spelling{row.operatorName, 0, static_cast<std::uint32_t>(i)});
        }
        it->numbers += numberOf(row.to) - numberOf(row.from) + 1;
    }
    std::unordered_map<std::string_view, std::uint32_t> named;
    for (const auto& [taxNumber, spellings] : byTaxNumber) {
        const auto most = std::max_element(
            spellings.begin(), spellings.end(),
            [](const Spelling& a, const Spelling& b) { return a.numbers < b.numbers; });
        named.emplace(taxNumber, most->row);
    }
    m_nameRow.resize(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        m_nameRow[i] =
            rows[i].taxNumber.empty() ? static_cast<std::uint32_t>(i) : named[rows[i].taxNumber];
    }
}

std::unique_ptr<Answerer> RegistryAnswers::answerer(Format format) const {
    return std::make_unique<Reader>(*this, format);
}

std::span<const std::string_view> RegistryAnswers::columns() const {
    return kRegistryColumns;
}

namespace {

// The rows read, made ready to answer, with what they cover said on `log`.
Result<LoadedRegistry> answering(std::shared_ptr<registry::Registry> registry,
                                 Result<std::vector<registry::LoadedFile>> loaded, const Log& log) {
    if (!loaded) {
        return loaded.status();
    }
    auto answers = std::make_shared<const RegistryAnswers>(std::move(registry));
    log.say(coverageLine(answers->coverage()));
    return LoadedRegistry{std::move(answers), std::move(*loaded)};
}

}  // namespace

Result<LoadedRegistry> loadRegistry(const std::vector<std::string>& files, const Log& log,
                                    registry::Streams streams) {
    auto registry = std::make_shared<registry::Registry>();
    Result<std::vector<registry::LoadedFile>> loaded =
        registry::loadRegistryFiles(files, *registry, log, streams);
    return answering(std::move(registry), std::move(loaded), log);
}

Result<LoadedRegistry> loadRegistry(const std::vector<registry::FileContents>& files,
                                    const Log& log) {
    auto registry = std::make_shared<registry::Registry>();
    Result<std::vector<registry::LoadedFile>> loaded =
        registry::loadRegistryContents(files, *registry, log);
    return answering(std::move(registry), std::move(loaded), log);
}

std::string coverageLine(const Coverage& coverage) {
    std::size_t rows = 0;
    std::string kinds;
    for (const plan::Kind kind : {plan::Kind::Mobile, plan::Kind::Geographic, plan::Kind::Freephone,
                                  plan::Kind::NonGeographic}) {
        const std::size_t n = coverage.kinds[static_cast<std::size_t>(kind)];
        rows += n;
        kinds += (kinds.empty() ? "" : ", ") + std::to_string(n) + " " +
                 std::string(plan::kindName(kind));
    }
    return std::to_string(rows) + " rows: " + kinds + "; " + std::to_string(coverage.withoutZone) +
           " without a single time zone";
}
