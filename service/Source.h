#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Answers.h"
#include "Log.h"
#include "RegistryFiles.h"
#include "Status.h"

namespace service {

// What the service answers from: the built-in directory, or a set of registry files, with
// what /health says of it. Made whole before it answers anything and never changed after, so
// every thread reads it without a lock; a reload makes a new one and the old one lives on
// until its last request ends.
class Source {
  public:
    static std::shared_ptr<const Source> builtIn(std::shared_ptr<const AnswerSource> answers);
    // The files, read by the batch tool's rules with its messages on `log`; `streams` says
    // whether a pipe or a device is read too, which may wait for its writer.
    static Result<std::shared_ptr<const Source>> fromFiles(
        const std::vector<std::string>& files, const Log& log,
        registry::Streams streams = registry::Streams::Read);

    const AnswerSource& answers() const { return *m_answers; }
    bool isBuiltIn() const { return m_files.empty(); }
    std::size_t rows() const { return m_answers->rows(); }
    // The body of /health.
    const std::string& health() const { return m_health; }
    const std::vector<registry::LoadedFile>& files() const { return m_files; }
    // The same rows, with /health telling why the files read last were not taken.
    std::shared_ptr<const Source> withRefusal(std::string_view reason) const;

  private:
    Source() = default;

    std::shared_ptr<const AnswerSource> m_answers;
    std::vector<registry::LoadedFile> m_files;
    std::string m_health;
};

}  // namespace service
