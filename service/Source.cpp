#include "Source.h"

#include <ctime>

#include "BuiltinLists.h"

namespace service {

namespace {

constexpr std::size_t kSourcesKept = 2;

// An instant in UTC as JSON texts usually write it: "2026-12-16T11:00:00Z".
std::string isoTime(std::int64_t secondsSince1970) {
    const std::time_t t = static_cast<std::time_t>(secondsSince1970);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return std::string(text, n);
}

}  // namespace

std::shared_ptr<const Source> Source::builtIn() {
    std::shared_ptr<Source> source(new Source());
    source->m_lists = directory::builtinLists();
    directory::Directory directory;
    directory.LoadRanges(source->m_lists);
    source->m_rows = static_cast<std::size_t>(directory.rangeCount());
    source->m_health =
        R"({"status":"ok","source":"built-in","rows":)" + std::to_string(source->m_rows) + "}\n";
    return source;
}

std::shared_ptr<const Source> Source::fromFiles(const std::vector<std::string>& files,
                                                std::ostream& log) {
    std::shared_ptr<Source> source(new Source());
    source->m_registry = std::make_unique<registry::Registry>();
    if (!loadRegistryFiles(files, *source->m_registry, log, &source->m_files)) {
        return nullptr;
    }
    const std::vector<registry::Row>& rows = source->m_registry->rows();
    source->m_index = std::make_shared<const RangeIndex>(rowBounds(rows));
    source->m_rows = rows.size();

    std::string& h = source->m_health;
    h = R"({"status":"ok","source":"registry","rows":)" + std::to_string(source->m_rows) +
        R"(,"loaded":")" + isoTime(std::time(nullptr)) + R"(","files":[)";
    for (const LoadedFile& file : source->m_files) {
        h += &file == &source->m_files.front() ? "{" : ",{";
        h += R"("path":)";
        appendJsonString(file.path, h);
        h += R"(,"modified":")" + isoTime(file.modified) + R"(","rows":)" +
             std::to_string(file.rows) + "}";
    }
    h += "]}\n";
    return source;
}

Lookups::Lookups() = default;
Lookups::~Lookups() = default;

BatchLookup& Lookups::get(const std::shared_ptr<const Source>& source, Format format) {
    auto entry = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
        return e.key == source.get() && !e.alive.expired();
    });
    if (entry == m_entries.end()) {
        std::erase_if(m_entries, [](const Entry& e) { return e.alive.expired(); });
        if (m_entries.size() == kSourcesKept) {
            m_entries.pop_back();
        }
        entry = m_entries.insert(m_entries.begin(), Entry{source.get(), source, {}});
    } else if (entry != m_entries.begin()) {
        std::rotate(m_entries.begin(), entry, entry + 1);
        entry = m_entries.begin();
    }
    std::unique_ptr<BatchLookup>& lookup = entry->byFormat[static_cast<std::size_t>(format)];
    if (lookup == nullptr) {
        if (source->isBuiltIn()) {
            if (m_directory == nullptr) {
                m_directory = std::make_unique<directory::Directory>();
                m_directory->LoadRanges(source->m_lists);
                m_directory->LoadLinks(source->m_lists);
            }
            lookup = std::make_unique<BatchLookup>(*m_directory, format);
        } else {
            lookup =
                std::make_unique<BatchLookup>(source->m_registry->rows(), source->m_index, format);
        }
    }
    return *lookup;
}

}  // namespace service
