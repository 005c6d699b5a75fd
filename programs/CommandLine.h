#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Format.h"
#include "Options.h"
#include "Status.h"
#include "Update.h"

// What the command line of sotoskop-lookup asks for, read into a value before anything runs.

// Answer texts from the arguments, or lines of standard input when there are none.
struct LookupCommand {
    // Both empty: the built-in directory answers.
    std::vector<std::string> registryFiles;
    // The files of this folder's set in use (--update keeps it).
    std::string registryDir;
    Format format = Format::Tsv;
    std::vector<std::string> texts;
    // Every number of each text, each answer with its line; else the last number alone.
    bool all = false;
};

// Answer over HTTP.
struct ServeCommand {
    service::ServerOptions options;
};

// Bring a folder's set of registry files up to date.
struct UpdateCommand {
    update::UpdateOptions options;
};

struct ShowHelp {};
struct ShowVersion {};

using Command = std::variant<LookupCommand, ServeCommand, UpdateCommand, ShowHelp, ShowVersion>;

// The command; or why the command line cannot be followed, as the usage error to show.
Result<Command> readCommandLine(int argc, char* const* argv);

// The help text.
extern const std::string_view kUsage;
// "sotoskop-lookup 3.0".
std::string versionLine();
