#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "BatchLookup.h"
#include "Registry.h"
#include "RegistryFiles.h"
#include "StringList.h"

namespace service {

// What the service answers from: the built-in directory, or a set of registry files. Made
// whole before it answers anything and never changed after, so every thread reads it without
// a lock; a reload makes a new one and the old one lives on until its last request ends.
class Source {
  public:
    static std::shared_ptr<const Source> builtIn();
    // The files, read by the batch tool's rules with its messages on `log`; nothing when a
    // file cannot be used.
    static std::shared_ptr<const Source> fromFiles(const std::vector<std::string>& files,
                                                   std::ostream& log);

    bool isBuiltIn() const { return m_registry == nullptr; }
    std::size_t rows() const { return m_rows; }
    // The body of /health.
    const std::string& health() const { return m_health; }
    const std::vector<LoadedFile>& files() const { return m_files; }

  private:
    friend class Lookups;
    Source() = default;

    // Built-in: the lists each thread's directory is loaded from.
    directory::StringList m_lists;
    // Registry: the rows and their index.
    std::unique_ptr<registry::Registry> m_registry;
    std::shared_ptr<const RangeIndex> m_index;
    std::vector<LoadedFile> m_files;
    std::size_t m_rows = 0;
    std::string m_health;
};

// One thread's lookups. The directory's reading of a number keeps state, so no lookup object
// is shared between threads; each is made when first asked for, for a source and a format.
class Lookups {
  public:
    Lookups();
    ~Lookups();
    Lookups(const Lookups&) = delete;
    Lookups& operator=(const Lookups&) = delete;

    // Valid until the next call: callers ask again after every wait.
    BatchLookup& get(const std::shared_ptr<const Source>& source, Format format);

  private:
    // Holds no source alive: a replaced source goes once its last request ends. Until it
    // has gone, no other can take its address.
    struct Entry {
        const Source* key = nullptr;
        std::weak_ptr<const Source> alive;
        std::array<std::unique_ptr<BatchLookup>, 3> byFormat;
    };

    // The built-in source's, made once.
    std::unique_ptr<directory::Directory> m_directory;
    // The sources in use, the latest first. A request keeps the source it began with; during
    // a reload there are two.
    std::vector<Entry> m_entries;
};

}  // namespace service
