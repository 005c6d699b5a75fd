#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <future>
#include <iostream>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#include "BuiltinLists.h"
#include "CommandLine.h"
#include "DescriptorOutput.h"
#include "DirectoryAnswers.h"
#include "LinePump.h"
#include "Log.h"
#include "RegistryAnswers.h"
#include "RegistryDir.h"
#include "RegistryFiles.h"
#include "Server.h"
#include "Source.h"
#include "Tables.h"
#include "Update.h"

// sotoskop-lookup: the answers of the window's directory, or of the official registry, for
// scripts and for other programs over HTTP. Exit status: 0 when all went well, 1 when the
// answers could not all be written or the service could not listen, 2 for a command line it
// cannot follow or files it cannot use; --update answers 0 for a new set, 3 for nothing new and
// 1 for a failure.

namespace {

constexpr int kFailed = 1;
constexpr int kUsageOrFiles = 2;
constexpr int kNothingNew = 3;

// The files a command names, or those of its folder's set in use.
Result<std::vector<std::string>> registryFiles(const std::vector<std::string>& files,
                                               const std::string& dir, const Log& log) {
    if (dir.empty()) {
        return files;
    }
    Result<std::vector<std::string>> set = registry::currentSetFiles(dir);
    if (!set) {
        log.say(set.status().message());
    }
    return set;
}

std::shared_ptr<const AnswerSource> builtInAnswers() {
    return std::make_shared<const DirectoryAnswers>(
        directory::Tables::loaded(directory::builtinLists()));
}

// What went to standard output, all of it; or the failure said, for whoever reads the
// messages.
int finish(std::ostream& out, const DescriptorOutput& output, std::string_view what,
           const Log& log) {
    out.flush();
    if (out && output.error() == 0) {
        return 0;
    }
    log.say("writing " + std::string(what) + ": " + std::strerror(output.error()));
    return kFailed;
}

// Kept until the process ends, which gives all its memory back at once: freeing a registry's
// hundreds of thousands of rows and texts one by one would only delay the exit.
void keepUntilExit(std::shared_ptr<const AnswerSource> source) {
    static auto* const kept = new std::vector<std::shared_ptr<const AnswerSource>>();
    kept->push_back(std::move(source));
}

int lookUp(const LookupCommand& command, const Log& log) {
    std::shared_ptr<const AnswerSource> source;
    const Result<std::vector<std::string>> files =
        registryFiles(command.registryFiles, command.registryDir, log);
    if (!files) {
        return kUsageOrFiles;
    }
    if (files->empty()) {
        source = builtInAnswers();
    } else {
        Result<LoadedRegistry> loaded = loadRegistry(*files, log);
        if (!loaded) {
            return kUsageOrFiles;
        }
        source = std::move(loaded->answers);
        keepUntilExit(source);
    }
    const std::unique_ptr<Answerer> answerer = source->answerer(command.format);
    DescriptorOutput output(STDOUT_FILENO);
    std::ostream out(&output);
    const Numbers numbers = command.all ? Numbers::All : Numbers::Last;
    if (command.texts.empty()) {
        answerLines(*answerer, std::cin, out, numbers);
    } else {
        const std::vector<std::string_view> texts(command.texts.begin(), command.texts.end());
        answerTexts(*answerer, texts, out, numbers);
    }
    return finish(out, output, "the answers", log);
}

// A descriptor of 0 to 2 left closed by whoever started the service would be the next one
// opened, a socket say, and standard error's messages would go into it.
void fillStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) < 0) {
            const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
            if (null >= 0 && null != fd) {
                ::dup2(null, fd);
                ::close(null);
            }
        }
    }
}

// The registry files as the service starts, read on a thread of their own while this one
// takes the held signals: SIGTERM or SIGINT ends the start, a SIGHUP is kept for the service.
// Files are opened as a reload opens them: a pipe, which might never end, is refused.
Result<std::shared_ptr<const service::Source>> loadFirst(const std::vector<std::string>& files,
                                                         const Log& log) {
    std::packaged_task<Result<std::shared_ptr<const service::Source>>()> load(
        [&] { return service::Source::fromFiles(files, log, registry::Streams::Refuse); });
    std::future<Result<std::shared_ptr<const service::Source>>> loaded = load.get_future();
    std::thread loader(std::move(load));
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : {SIGHUP, SIGTERM, SIGINT}) {
        sigaddset(&held, signal);
    }
    bool reload = false;
    while (loaded.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        const timespec tick{0, 50'000'000};
        const int signal = sigtimedwait(&held, nullptr, &tick);
        if (signal == SIGTERM || signal == SIGINT) {
            // The load may be waiting for a file, or deep in one: it is left, not waited for.
            log.say("stopped before the registry files were loaded");
            std::_Exit(kUsageOrFiles);
        }
        reload = reload || signal == SIGHUP;
    }
    loader.join();
    if (reload) {
        ::kill(::getpid(), SIGHUP);  // held until the service takes its signals
    }
    return loaded.get();
}

int serve(const ServeCommand& command, const Log& log) {
    fillStandardDescriptors();
    service::holdSignals();
    const Result<std::vector<std::string>> files =
        registryFiles(command.options.registryFiles, command.options.registryDir, log);
    if (!files) {
        return kUsageOrFiles;
    }
    Result<std::shared_ptr<const service::Source>> source =
        files->empty() ? service::Source::builtIn(builtInAnswers()) : loadFirst(*files, log);
    if (!source) {
        return kUsageOrFiles;
    }
    if (const Status served = service::serve(command.options, std::move(*source), log); !served) {
        log.say(served.message());
        return kFailed;
    }
    return 0;
}

int updateSet(const UpdateCommand& command, const Log& log) {
    update::UpdateOptions options = command.options;
    options.userAgent = "sotoskop-lookup/" + versionLine().substr(versionLine().rfind(' ') + 1);
    options.terminal = isatty(STDERR_FILENO) == 1;
    switch (update::runUpdate(options, log)) {
        case update::UpdateOutcome::Updated:
            return 0;
        case update::UpdateOutcome::NothingNew:
            return kNothingNew;
        case update::UpdateOutcome::Failed:
            break;
    }
    return kFailed;
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const Log log = Log::standardError("sotoskop-lookup");
    const Result<Command> command = readCommandLine(argc, argv);
    if (!command) {
        log.say(command.status().message());
        std::cerr << kUsage;
        return kUsageOrFiles;
    }
    const bool help = std::holds_alternative<ShowHelp>(*command);
    if (help || std::holds_alternative<ShowVersion>(*command)) {
        DescriptorOutput output(STDOUT_FILENO);
        std::ostream out(&output);
        if (help) {
            out << kUsage;
        } else {
            out << versionLine() << '\n';
        }
        return finish(out, output, help ? "the help" : "the version", log);
    }
    if (const auto* serveCommand = std::get_if<ServeCommand>(&*command)) {
        return serve(*serveCommand, log);
    }
    if (const auto* updateCommand = std::get_if<UpdateCommand>(&*command)) {
        return updateSet(*updateCommand, log);
    }
    return lookUp(std::get<LookupCommand>(*command), log);
}
