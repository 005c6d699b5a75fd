/*
 * Turns registry files, a folder holding a set of them, or a pickled state into a Source for
 * Python. Each way ends in loadRegistry, run on contents already in memory with the interpreter
 * lock released, and then in made, which raises RegistryError or builds the object. The object
 * keeps those contents beside the answers, so state can write them into a pickle and fromState can
 * load from them again without reading the paths.
 */
#include "RegistrySource.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Log.h"
#include "RegistryDir.h"

namespace py = pybind11;

namespace {

// The first item of a pickled state. fromState refuses any other number, so a change to the layout
// that state writes needs a new one here.
constexpr int kStateVersion = 1;

// Where the module keeps RegistryError and RegistryWarning.
py::object moduleAttribute(const char* name) {
    return py::module_::import("sotoskop._sotoskop").attr(name);
}

// A path as the file system takes it: str, bytes or os.PathLike.
std::string fileSystemPath(py::handle path) {
    PyObject* given = PyOS_FSPath(path.ptr());
    if (given == nullptr) {
        throw py::error_already_set();
    }
    // Takes over the reference PyOS_FSPath returned, so it is dropped on every way out; given
    // stays usable until bytes is reassigned below.
    py::object bytes = py::reinterpret_steal<py::object>(given);
    if (PyUnicode_Check(given)) {
        PyObject* encoded = PyUnicode_EncodeFSDefault(given);
        if (encoded == nullptr) {
            throw py::error_already_set();
        }
        bytes = py::reinterpret_steal<py::object>(encoded);
    }
    // The size is passed along, so a zero byte inside the path does not cut it short here.
    return std::string(PyBytes_AS_STRING(bytes.ptr()),
                       static_cast<std::size_t>(PyBytes_GET_SIZE(bytes.ptr())));
}

// Decodes with the file system's encoding and error handler, the reverse of fileSystemPath, so on
// POSIX a message naming a path with undecodable bytes still becomes a str.
py::str fileSystemText(std::string_view text) {
    PyObject* decoded =
        PyUnicode_DecodeFSDefaultAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
    if (decoded == nullptr) {
        throw py::error_already_set();
    }
    return py::reinterpret_steal<py::str>(decoded);
}

// A single path is tested for first because str and bytes are themselves iterable: "a.csv" would
// otherwise be taken as five paths, one a character. Anything else must be iterable, and an empty
// iterable is a ValueError.
std::vector<std::string> fileSystemPaths(py::handle paths) {
    if (PyUnicode_Check(paths.ptr()) || PyBytes_Check(paths.ptr()) ||
        py::hasattr(paths, "__fspath__")) {
        return {fileSystemPath(paths)};
    }
    std::vector<std::string> all;
    for (const py::handle path : paths) {
        all.push_back(fileSystemPath(path));
    }
    if (all.empty()) {
        throw py::value_error("no registry file given");
    }
    return all;
}

}  // namespace

// The contents must be the ones loaded was made from, since a pickle is written from them alone.
RegistrySource::RegistrySource(LoadedRegistry loaded, std::vector<registry::FileContents> contents)
    : Source(loaded.answers), m_files(std::move(loaded.files)), m_contents(std::move(contents)) {}

// Paths become plain strings before the lock is released, and log lines become Python objects
// after it is taken back. Warnings go out before made is called, so skipped rows are reported even
// when the load as a whole fails.
std::unique_ptr<RegistrySource> RegistrySource::load(py::handle paths) {
    const std::vector<std::string> files = fileSystemPaths(paths);
    std::vector<std::pair<std::string, Log::Kind>> said;
    const Log log("sotoskop", [&said](std::string_view line, Log::Kind kind) {
        // Copies the line without its one trailing newline, so nothing depends on the view once
        // the callback returns: the 9 characters of "a:3: bad\n" are kept as the first 8.
        said.emplace_back(line.substr(0, line.size() - (line.ends_with('\n') ? 1 : 0)), kind);
    });
    std::vector<registry::FileContents> contents;
    // Filled inside the block below but used after it, hence an optional that starts empty.
    std::optional<Result<LoadedRegistry>> loaded;
    {
        // Nothing in this block may touch a Python object, the log's callback included. The lock
        // is back at the closing brace, also when an exception leaves the block.
        py::gil_scoped_release unlocked;
        for (const std::string& file : files) {
            contents.push_back(registry::readFileContents(file));
        }
        loaded.emplace(loadRegistry(contents, log));
    }
    const py::object logger = py::module_::import("logging").attr("getLogger")("sotoskop");
    const py::object warn = py::module_::import("warnings").attr("warn");
    const py::object warning = moduleAttribute("RegistryWarning");
    for (const auto& [line, kind] : said) {
        if (kind == Log::Kind::Row) {
            // A warnings filter that turns warnings into errors makes this call throw, which ends
            // the load before a source is made.
            warn(fileSystemText(line), warning, 1);
        } else {
            logger.attr("info")(fileSystemText(line));
        }
    }
    return made(std::move(*loaded), std::move(contents));
}

std::unique_ptr<RegistrySource> RegistrySource::made(Result<LoadedRegistry> loaded,
                                                     std::vector<registry::FileContents> contents) {
    if (!loaded) {
        // PyErr_SetObject takes its own references, so both temporaries may go at the end of the
        // statement.
        PyErr_SetObject(moduleAttribute("RegistryError").ptr(),
                        fileSystemText(loaded.status().message()).ptr());
        throw py::error_already_set();
    }
    // Spelt with new because the constructor is private, where std::make_unique could not call it.
    return std::unique_ptr<RegistrySource>(
        new RegistrySource(std::move(*loaded), std::move(contents)));
}

std::unique_ptr<RegistrySource> RegistrySource::fromDir(py::handle dir) {
    const Result<std::vector<std::string>> files = registry::currentSetFiles(fileSystemPath(dir));
    if (!files) {
        PyErr_SetObject(moduleAttribute("RegistryError").ptr(),
                        fileSystemText(files.status().message()).ptr());
        throw py::error_already_set();
    }
    py::list paths;
    for (const std::string& file : *files) {
        // Bytes pass through fileSystemPath unchanged, so the names need no decoding. An empty
        // list would end in load's ValueError, not in a RegistryError.
        paths.append(py::bytes(file));
    }
    return load(paths);
}

// The layout is (version, ((path, modified, contents), ...)), with path and contents as bytes;
// fromState checks for exactly this shape, so the two change together.
py::tuple RegistrySource::state() const {
    py::list files;
    for (const registry::FileContents& file : m_contents) {
        files.append(py::make_tuple(py::bytes(file.path), file.modified,
                                    py::bytes(std::string_view(file.bytes.bytes))));
    }
    return py::make_tuple(kStateVersion, py::tuple(files));
}

std::unique_ptr<RegistrySource> RegistrySource::fromState(const py::tuple& state) {
    // Checked as the constructor checks its paths: a state is data that anyone can write.
    const auto refused = [](const char* why) {
        return py::value_error(std::string("not a pickled sotoskop.Registry of this version: ") +
                               why);
    };
    // The size is tested before an item is touched, and the type before the cast. The exact check
    // turns away True, which Python holds equal to 1, and comparing as Python integers lets a
    // number of any size be refused without overflow.
    if (state.size() != 2 || !PyLong_CheckExact(state[0].ptr()) ||
        state[0].cast<py::int_>().not_equal(py::int_(kStateVersion))) {
        throw refused("another version");
    }
    if (!PyTuple_Check(state[1].ptr())) {
        throw refused("its files are no tuple");
    }
    const auto files = state[1].cast<py::tuple>();
    if (files.empty()) {
        throw py::value_error("no registry file given");
    }
    std::vector<registry::FileContents> contents;
    for (const py::handle file : files) {
        // The tuple and its size come first because the PyTuple_GET_ITEM macros check neither.
        if (!PyTuple_Check(file.ptr()) || PyTuple_GET_SIZE(file.ptr()) != 3 ||
            !PyBytes_Check(PyTuple_GET_ITEM(file.ptr(), 0)) ||
            !PyLong_Check(PyTuple_GET_ITEM(file.ptr(), 1)) ||
            !PyBytes_Check(PyTuple_GET_ITEM(file.ptr(), 2))) {
            throw refused("a file is not (path bytes, modified int, contents bytes)");
        }
        const auto fields = py::reinterpret_borrow<py::tuple>(file);
        registry::FileContents kept;
        kept.path = fields[0].cast<std::string>();
        int overflow = 0;
        // An integer that does not fit gives -1 and a nonzero overflow without raising; a real -1
        // leaves overflow at 0, so overflow is tested and not the value. 2**63 is the first
        // positive number refused.
        kept.modified = PyLong_AsLongLongAndOverflow(fields[1].ptr(), &overflow);
        if (overflow != 0) {
            throw refused("a file's time is out of range");
        }
        kept.bytes.bytes = fields[2].cast<std::string>();
        contents.push_back(std::move(kept));
    }
    std::optional<Result<LoadedRegistry>> loaded;
    {
        py::gil_scoped_release unlocked;
        // What the files held was said when they were first read.
        const Log quiet("sotoskop", [](std::string_view, Log::Kind) {});
        loaded.emplace(loadRegistry(contents, quiet));
    }
    // Bytes that do not load raise RegistryError here, just as they do when read from files.
    return made(std::move(*loaded), std::move(contents));
}

// Built anew at each access, so changing the returned list or its dicts leaves the source as it
// was.
py::list RegistrySource::files() const {
    py::list files;
    for (const registry::LoadedFile& file : m_files) {
        py::dict entry;
        entry["path"] = fileSystemText(file.path);
        entry["modified"] = file.modified;
        entry["rows"] = file.rows;
        files.append(entry);
    }
    return files;
}

// lookup_all is bound here and not in Source::bind, so Directory does not offer it although the
// method itself belongs to Source.
void RegistrySource::bind(py::module_& module) {
    py::class_<RegistrySource, Source>(
        module, "Registry",
        "Registry(paths): the regulator's registry files (ABC-3xx.csv, ABC-4xx.csv, "
        "ABC-8xx.csv, DEF-9xx.csv), one path or a list; where blocks overlap, the first row "
        "wins, files in the order given. Each row skipped is a RegistryWarning; a file that "
        "cannot be used raises RegistryError. Pickled, it carries the files' bytes as they "
        "were read, so it answers from the same rows wherever it is unpickled.")
        .def(py::init(&RegistrySource::load), py::arg("paths"))
        .def_static("from_dir", &RegistrySource::fromDir, py::arg("dir"),
                    "The registry files of the set in use in dir, which sotoskop-lookup "
                    "--update keeps (the folder dir/current names, resolved once).")
        .def(py::pickle([](const RegistrySource& source) { return source.state(); },
                        [](const py::tuple& state) { return RegistrySource::fromState(state); }))
        .def("lookup_all", &Source::lookupAll, py::arg("text"),
             "Every number of one text (str or bytes), an Answer each, in the order written; "
             "one NoNumber answer where it holds none.")
        .def_property_readonly("files", &RegistrySource::files,
                               "The files read: path, modified (seconds since 1970) and rows.")
        .def("__repr__", [](const RegistrySource& source) {
            return "<sotoskop.Registry: " + std::to_string(source.rows()) + " rows>";
        });
}
