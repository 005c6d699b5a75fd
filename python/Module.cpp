// The extension module sotoskop._sotoskop: the answer sources (the built-in directory, registry
// files) for Python. What Python imports is the package around it, python/sotoskop.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "AnswerObject.h"
#include "BatchAnswers.h"
#include "BuiltinLists.h"
#include "DirectoryAnswers.h"
#include "LargeArenas.h"
#include "LargePages.h"
#include "Log.h"
#include "RegistryAnswers.h"
#include "RegistryFiles.h"
#include "SharedSource.h"
#include "TextViews.h"

namespace py = pybind11;

namespace {

// Texts read, answered and made into Python objects so many at a time: the interpreter lock
// is let go while each block is answered, and a block's memory stays small.
constexpr std::size_t kBlock = std::size_t{1} << 16;

// What the module makes once and keeps for the life of the interpreter (never freed: freeing
// after the interpreter has gone would crash).
struct Shared {
    PyTypeObject* answerType = nullptr;
    PyObject* registryError = nullptr;
    PyObject* registryWarning = nullptr;
    PyObject* empty = nullptr;
    std::vector<PyObject*> verdicts;
};
Shared* shared = nullptr;

[[noreturn]] void thrown() {
    throw py::error_already_set();
}

PyObject* checked(PyObject* object) {
    if (object == nullptr) {
        thrown();
    }
    return object;
}

// A text the answers hold, which the module wrote as UTF-8; any byte that is not is kept as
// os.fsdecode keeps it.
PyObject* textObject(std::string_view text) {
    if (text.empty()) {
        return Py_NewRef(shared->empty);
    }
    return checked(
        PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "surrogateescape"));
}

PyObject* digitsObject(std::string_view digits) {
    if (digits.empty()) {
        return Py_NewRef(shared->empty);
    }
    if (!std::all_of(digits.begin(), digits.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return textObject(digits);
    }
    PyObject* text = checked(PyUnicode_New(static_cast<Py_ssize_t>(digits.size()), 127));
    std::copy(digits.begin(), digits.end(), static_cast<char*>(PyUnicode_DATA(text)));
    return text;
}

// Borrowed.
PyObject* verdictText(directory::Verdict verdict) {
    return shared->verdicts[static_cast<std::size_t>(verdict)];
}

// The number as a str: the text itself where the text is the number and nothing more, as
// lists of bare numbers hold, rather than a copy of it.
PyObject* numberObject(PyObject* text, std::string_view digits) {
    if (!digits.empty() && PyUnicode_CheckExact(text) && PyUnicode_IS_COMPACT_ASCII(text) &&
        static_cast<std::size_t>(PyUnicode_GET_LENGTH(text)) == digits.size() &&
        std::string_view(static_cast<const char*>(PyUnicode_DATA(text)), digits.size()) == digits) {
        return Py_NewRef(text);
    }
    return digitsObject(digits);
}

PyObject* verdictObject(directory::Verdict verdict) {
    return Py_NewRef(verdictText(verdict));
}

// The Python objects of one call's lists of values: each list made when first answered, and
// each distinct text one object, shared by every answer that carries it.
class ValueObjects {
  public:
    explicit ValueObjects(std::size_t columns) : m_columns(columns) {}
    ~ValueObjects() {
        for (auto& [text, object] : m_texts) {
            Py_DECREF(object);
        }
    }
    ValueObjects(const ValueObjects&) = delete;
    ValueObjects& operator=(const ValueObjects&) = delete;

    // The objects of list `id` of the batch, borrowed.
    PyObject* const* list(const BatchAnswers& batch, std::uint32_t id) {
        if (m_made.size() <= id) {
            m_made.resize(batch.lists(), false);
            m_objects.resize(batch.lists() * m_columns, nullptr);
        }
        PyObject** objects = m_objects.data() + std::size_t{id} * m_columns;
        if (!m_made[id]) {
            const std::span<const std::string_view> values = batch.values(id);
            const bool lasting = batch.lasting(id);
            for (std::size_t i = 0; i < m_columns; ++i) {
                objects[i] = lasting ? keptText(values[i]) : text(values[i]);
            }
            m_made[id] = true;
        }
        return objects;
    }

  private:
    // Views into the batch's lists, which must outlive this.
    PyObject* text(std::string_view value) {
        auto [at, added] = m_texts.try_emplace(value, nullptr);
        if (added) {
            at->second = textObject(value);
        }
        return at->second;
    }

    // A text that lasts as long as the source, where a text found again is mostly the same
    // one: a registry's texts are kept once each, and a long territory costs less to find by
    // where it is than by what it says. Borrowed from m_texts, which owns every object.
    PyObject* keptText(std::string_view value) {
        auto [at, added] = m_kept.try_emplace(Place{value.data(), value.size()}, nullptr);
        if (added) {
            at->second = text(value);
        }
        return at->second;
    }

    struct Place {
        const char* data;
        std::size_t size;
        bool operator==(const Place&) const = default;
    };
    struct PlaceHash {
        std::size_t operator()(const Place& p) const {
            return std::hash<const char*>()(p.data) ^ p.size;
        }
    };

    std::size_t m_columns;
    std::vector<bool> m_made;
    std::vector<PyObject*> m_objects;
    std::unordered_map<std::string_view, PyObject*> m_texts;
    std::unordered_map<Place, PyObject*, PlaceHash> m_kept;
};

// The rows of one call's answers (their fields but the number), each added to the call's
// table when first answered: one for each verdict and list of values.
class AnswerRows {
  public:
    AnswerRows(PyObject* names, std::size_t columns)
        : m_table(py::reinterpret_steal<py::object>(checked(answer_object::makeTable(names)))),
          m_objects(columns) {}

    PyObject* table() const { return m_table.ptr(); }

    std::uint32_t row(const BatchAnswers& batch, const BatchAnswers::Entry& entry) {
        const std::size_t verdicts = shared->verdicts.size();
        const std::size_t at =
            std::size_t{entry.values} * verdicts + static_cast<std::size_t>(entry.verdict);
        if (m_rows.size() <= at) {
            m_rows.resize(batch.lists() * verdicts, kNone);
        }
        if (m_rows[at] == kNone) {
            m_rows[at] = answer_object::addRow(m_table.ptr(), verdictText(entry.verdict),
                                               m_objects.list(batch, entry.values));
        }
        return m_rows[at];
    }

  private:
    static constexpr std::uint32_t kNone = ~std::uint32_t{0};

    py::object m_table;
    ValueObjects m_objects;
    std::vector<std::uint32_t> m_rows;
};

// The items of a sequence or any iterable, held where no other thread can change them while
// the lock is let go: a tuple as it is, anything else copied into a list of our own.
py::object heldItems(py::handle texts) {
    if (PyUnicode_Check(texts.ptr()) || PyBytes_Check(texts.ptr())) {
        throw py::type_error("expected many texts, got one; lookup() answers one text");
    }
    if (PyTuple_CheckExact(texts.ptr())) {
        return py::reinterpret_borrow<py::object>(texts);
    }
    return py::reinterpret_steal<py::object>(checked(PySequence_List(texts.ptr())));
}

// One answer source for Python: the built-in directory or registry files.
class Source {
  public:
    explicit Source(std::shared_ptr<const AnswerSource> source) : m_shared(std::move(source)) {
        std::vector<std::string_view> names = {"verdict", "number"};
        const std::span<const std::string_view> columns = m_shared.source().columns();
        names.insert(names.end(), columns.begin(), columns.end());
        m_names = py::tuple(names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            PyObject* name = checked(PyUnicode_FromStringAndSize(
                names[i].data(), static_cast<Py_ssize_t>(names[i].size())));
            PyUnicode_InternInPlace(&name);
            PyTuple_SET_ITEM(m_names.ptr(), static_cast<Py_ssize_t>(i), name);
        }
    }
    virtual ~Source() = default;

    py::object lookup(py::handle text) const {
        TextViews views;
        PyObject* item = text.ptr();
        if (!views.read({&item, 1}, 0)) {
            thrown();
        }
        const std::size_t values = m_shared.source().columns().size();
        std::vector<PyObject*> fields;
        fields.reserve(values);
        const py::object table =
            py::reinterpret_steal<py::object>(checked(answer_object::makeTable(m_names.ptr())));
        std::uint32_t row = 0;
        std::string number;
        {
            const SharedSource::Borrowed answerer = m_shared.borrow();
            Answer answer;
            {
                py::gil_scoped_release unlocked;
                answer = answerer->answer(views.views()[0]);
            }
            // Made before the answerer goes back, while its views hold.
            number = answer.number;
            try {
                for (std::size_t i = 0; i < values; ++i) {
                    fields.push_back(i < answer.values.size() ? textObject(answer.values[i])
                                                              : Py_NewRef(shared->empty));
                }
                row =
                    answer_object::addRow(table.ptr(), verdictText(answer.verdict), fields.data());
            } catch (...) {
                for (PyObject* field : fields) {
                    Py_DECREF(field);
                }
                throw;
            }
            for (PyObject* field : fields) {
                Py_DECREF(field);
            }
        }
        return py::reinterpret_steal<py::object>(
            checked(answer_object::make(shared->answerType, table.ptr(), row, number)));
    }

    // What an answer, and a number's str, take of the interpreter's memory.
    static constexpr std::size_t kAnswerBytes = 32;
    static constexpr std::size_t kNumberBytes = 64;

    py::list lookupMany(py::handle texts) const {
        const py::object items = heldItems(texts);
        const std::size_t count = static_cast<std::size_t>(PySequence_Fast_GET_SIZE(items.ptr()));
        py::list answers(count);
        const LargeArenas arenas(count * kAnswerBytes);
        BatchAnswers batch = newBatch();
        AnswerRows rows(m_names.ptr(), m_shared.source().columns().size());
        answerAll(items, batch, [&](std::size_t first) {
            std::size_t at = first;
            for (const BatchAnswers::Entry& entry : batch.entries()) {
                PyList_SET_ITEM(
                    answers.ptr(), static_cast<Py_ssize_t>(at++),
                    checked(answer_object::make(shared->answerType, rows.table(),
                                                rows.row(batch, entry), batch.number(entry))));
            }
        });
        return answers;
    }

    // The answers as columns: an array of objects, one row per column, one column per text.
    py::array frameColumns(py::handle texts, py::handle missing) const {
        const py::object items = heldItems(texts);
        const auto count = static_cast<std::size_t>(PySequence_Fast_GET_SIZE(items.ptr()));
        const std::size_t width = static_cast<std::size_t>(PyTuple_GET_SIZE(m_names.ptr()));
        // Made with every item null, which numpy takes for None.
        py::array columns(py::dtype("O"),
                          std::vector<py::ssize_t>{static_cast<py::ssize_t>(width),
                                                   static_cast<py::ssize_t>(count)});
        PyObject** cells = static_cast<PyObject**>(columns.mutable_data());
        // Fresh from the system and filled whole: its pages placed at once, and large.
        const std::size_t bytes = width * count * sizeof(PyObject*);
        text::adviseLargePages(cells, bytes);
        text::placePagesNow(cells, bytes);
        const LargeArenas arenas(count * kNumberBytes);
        BatchAnswers batch = newBatch();
        ValueObjects objects(width - 2);
        PyObject* const* given = PySequence_Fast_ITEMS(items.ptr());
        answerAll(
            items, batch,
            [&](std::size_t first) {
                std::size_t at = first;
                for (const BatchAnswers::Entry& entry : batch.entries()) {
                    cells[at] = verdictObject(entry.verdict);
                    cells[count + at] = numberObject(given[at], batch.number(entry));
                    PyObject* const* values = objects.list(batch, entry.values);
                    for (std::size_t i = 2; i < width; ++i) {
                        cells[i * count + at] = Py_NewRef(values[i - 2]);
                    }
                    ++at;
                }
            },
            missing.is_none() ? nullptr : missing.ptr());
        return columns;
    }

    py::tuple columns() const { return m_names; }
    std::size_t rows() const { return m_shared.source().rows(); }

  private:
    BatchAnswers newBatch() const {
        return BatchAnswers(m_shared.source().columns().size(), m_shared.source().rows());
    }

    // Every item answered a block at a time into `batch`: read with the lock, answered
    // without it, then handed to take(place of the block's first item) with the lock again.
    // `missing`, where not null, is read as an empty text.
    template <typename Take>
    void answerAll(const py::object& items, BatchAnswers& batch, Take&& take,
                   PyObject* missing = nullptr) const {
        PyObject* const* all = PySequence_Fast_ITEMS(items.ptr());
        const auto count = static_cast<std::size_t>(PySequence_Fast_GET_SIZE(items.ptr()));
        TextViews views;
        const SharedSource::Borrowed answerer = m_shared.borrow();
        for (std::size_t first = 0; first < count; first += kBlock) {
            if (!views.read({all + first, std::min(kBlock, count - first)}, first, missing)) {
                thrown();
            }
            batch.clearEntries();
            {
                py::gil_scoped_release unlocked;
                batch.answer(*answerer, views.views());
            }
            take(first);
        }
    }

    SharedSource m_shared;
    py::tuple m_names;
};

std::shared_ptr<const DirectoryAnswers> builtinDirectory() {
    // Loaded once for the process: every Directory shares the same read-only tables.
    static const std::shared_ptr<const DirectoryAnswers> answers =
        std::make_shared<const DirectoryAnswers>(
            directory::Tables::loaded(directory::builtinLists()));
    return answers;
}

class DirectorySource : public Source {
  public:
    DirectorySource() : Source(builtinDirectory()) {}
};

// A path as the file system takes it: str, bytes or os.PathLike.
std::string fileSystemPath(py::handle path) {
    const py::object text = py::reinterpret_steal<py::object>(checked(PyOS_FSPath(path.ptr())));
    py::object bytes = text;
    if (PyUnicode_Check(text.ptr())) {
        bytes = py::reinterpret_steal<py::object>(checked(PyUnicode_EncodeFSDefault(text.ptr())));
    }
    return std::string(PyBytes_AS_STRING(bytes.ptr()),
                       static_cast<std::size_t>(PyBytes_GET_SIZE(bytes.ptr())));
}

py::str fileSystemText(std::string_view text) {
    return py::reinterpret_steal<py::str>(checked(
        PyUnicode_DecodeFSDefaultAndSize(text.data(), static_cast<Py_ssize_t>(text.size()))));
}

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

class RegistrySource : public Source {
  public:
    // Reads the files: each row skipped becomes a warning, a file that cannot be used a
    // RegistryError.
    static std::unique_ptr<RegistrySource> load(py::handle paths) {
        const std::vector<std::string> files = fileSystemPaths(paths);
        std::vector<std::pair<std::string, Log::Kind>> said;
        const Log log("sotoskop", [&said](std::string_view line, Log::Kind kind) {
            said.emplace_back(line.substr(0, line.size() - (line.ends_with('\n') ? 1 : 0)), kind);
        });
        std::vector<registry::FileContents> contents;
        std::optional<Result<LoadedRegistry>> loaded;
        {
            py::gil_scoped_release unlocked;
            for (const std::string& file : files) {
                contents.push_back(registry::readFileContents(file));
            }
            loaded.emplace(loadRegistry(contents, log));
        }
        const py::object logger = py::module_::import("logging").attr("getLogger")("sotoskop");
        const py::object warn = py::module_::import("warnings").attr("warn");
        for (const auto& [line, kind] : said) {
            if (kind == Log::Kind::Row) {
                warn(fileSystemText(line), py::handle(shared->registryWarning), 1);
            } else {
                logger.attr("info")(fileSystemText(line));
            }
        }
        return made(std::move(*loaded), std::move(contents));
    }

    // The files as they were read, for pickling: their names, when they were written and
    // their bytes.
    py::tuple state() const {
        py::list files;
        for (const registry::FileContents& file : m_contents) {
            files.append(py::make_tuple(py::bytes(file.path), file.modified,
                                        py::bytes(std::string_view(file.bytes.bytes))));
        }
        return py::make_tuple(kStateVersion, py::tuple(files));
    }

    static std::unique_ptr<RegistrySource> fromState(const py::tuple& state) {
        if (state.size() != 2 || state[0].cast<int>() != kStateVersion) {
            throw py::value_error("not a pickled sotoskop.Registry of this version");
        }
        std::vector<registry::FileContents> contents;
        for (const py::handle file : state[1]) {
            const py::tuple fields = py::reinterpret_borrow<py::tuple>(file);
            registry::FileContents kept;
            kept.path = fields[0].cast<std::string>();
            kept.modified = fields[1].cast<std::int64_t>();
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
        return made(std::move(*loaded), std::move(contents));
    }

    py::list files() const {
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

  private:
    static constexpr int kStateVersion = 1;

    // A source of what was loaded, or a RegistryError with the loading's "FILE: reason".
    static std::unique_ptr<RegistrySource> made(Result<LoadedRegistry> loaded,
                                                std::vector<registry::FileContents> contents) {
        if (!loaded) {
            PyErr_SetObject(shared->registryError, fileSystemText(loaded.status().message()).ptr());
            thrown();
        }
        return std::unique_ptr<RegistrySource>(
            new RegistrySource(std::move(*loaded), std::move(contents)));
    }

    RegistrySource(LoadedRegistry loaded, std::vector<registry::FileContents> contents)
        : Source(loaded.answers),
          m_files(std::move(loaded.files)),
          m_contents(std::move(contents)) {}

    std::vector<registry::LoadedFile> m_files;
    std::vector<registry::FileContents> m_contents;
};

py::object remadeAnswer(const py::tuple& names, const py::tuple& values) {
    if (names.size() != values.size() || names.size() < 2) {
        throw py::value_error("an answer has as many values as names, at least two");
    }
    // Names as the module's own are: str, interned, so that attributes are found by identity.
    py::tuple interned(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        PyObject* name = names[i].ptr();
        if (!PyUnicode_CheckExact(name) || !PyUnicode_CheckExact(values[i].ptr())) {
            throw py::type_error("an answer's names and values are str");
        }
        Py_INCREF(name);
        PyUnicode_InternInPlace(&name);
        PyTuple_SET_ITEM(interned.ptr(), static_cast<Py_ssize_t>(i), name);
    }
    const py::object table =
        py::reinterpret_steal<py::object>(checked(answer_object::makeTable(interned.ptr())));
    const std::uint32_t row = answer_object::addRow(table.ptr(), values[0].ptr(),
                                                    &PySequence_Fast_ITEMS(values.ptr())[2]);
    return py::reinterpret_steal<py::object>(
        checked(answer_object::make(shared->answerType, table.ptr(), row, {}, values[1].ptr())));
}

// A new exception class, `base`'s or Exception's, kept as the module's attribute `name`.
PyObject* addException(py::module_& m, const char* name, const char* doc, PyObject* base) {
    PyObject* type = checked(
        PyErr_NewExceptionWithDoc((std::string("sotoskop.") + name).c_str(), doc, base, nullptr));
    m.attr(name) = py::handle(type);
    return type;
}

}  // namespace

PYBIND11_MODULE(_sotoskop, m) {
    m.doc() = "The answer sources of sotoskop, in C++; import sotoskop instead.";

    shared = new Shared;
    shared->answerType = answer_object::makeType();
    if (shared->answerType == nullptr) {
        thrown();
    }
    m.attr("Answer") = py::handle(reinterpret_cast<PyObject*>(shared->answerType));
    shared->registryError = addException(
        m, "RegistryError",
        "A registry file that cannot be used: missing, unreadable, not text, or without a "
        "single row. The message names the file and says why.",
        nullptr);
    shared->registryWarning = addException(
        m, "RegistryWarning",
        "A row of a registry file that was skipped, or read in the other encoding than the "
        "rest of its file: 'FILE:LINE: reason'.",
        PyExc_UserWarning);
    shared->empty = checked(PyUnicode_FromStringAndSize("", 0));
    for (const directory::Verdict verdict :
         {directory::Verdict::Found, directory::Verdict::NotFound, directory::Verdict::NoNumber,
          directory::Verdict::Credits}) {
        const std::string_view name = directory::verdictName(verdict);
        PyObject* text =
            checked(PyUnicode_FromStringAndSize(name.data(), static_cast<Py_ssize_t>(name.size())));
        PyUnicode_InternInPlace(&text);
        shared->verdicts.push_back(text);
    }

    py::class_<Source>(m, "Source",
                       "Where answers come from: the built-in directory or registry files. "
                       "Safe to share between threads, which answer side by side.")
        .def("lookup", &Source::lookup, py::arg("text"),
             "The answer to one text (str or bytes), as an Answer.")
        .def("lookup_many", &Source::lookupMany, py::arg("texts"),
             "The answers to many texts (any iterable of str or bytes; None and NaN count as "
             "empty texts), as a list of Answer, in order. The interpreter lock is let go "
             "while they are answered.")
        .def("_frame_columns", &Source::frameColumns, py::arg("texts"),
             py::arg("missing") = py::none())
        .def_property_readonly("columns", &Source::columns,
                               "The names of the answers' fields, as CSV's header names them.")
        .def_property_readonly("rows", &Source::rows, "How many rows the answers come from.");

    py::class_<DirectorySource, Source>(m, "Directory",
                                        "The built-in directory of 2010: the 9xx mobile blocks "
                                        "with their operators, regions and dates.")
        .def(py::init<>())
        .def(py::pickle([](const DirectorySource&) { return py::tuple(); },
                        [](const py::tuple&) { return std::make_unique<DirectorySource>(); }))
        .def("__repr__", [](const DirectorySource& source) {
            return "<sotoskop.Directory: " + std::to_string(source.rows()) + " rows>";
        });

    py::class_<RegistrySource, Source>(
        m, "Registry",
        "Registry(paths): the regulator's registry files (ABC-3xx.csv, ABC-4xx.csv, "
        "ABC-8xx.csv, DEF-9xx.csv), one path or a list; where blocks overlap, the first row "
        "wins, files in the order given. Each row skipped is a RegistryWarning; a file that "
        "cannot be used raises RegistryError. Pickled, it carries the files' bytes as they "
        "were read, so it answers from the same rows wherever it is unpickled.")
        .def(py::init(&RegistrySource::load), py::arg("paths"))
        .def(py::pickle([](const RegistrySource& source) { return source.state(); },
                        [](const py::tuple& state) { return RegistrySource::fromState(state); }))
        .def_property_readonly("files", &RegistrySource::files,
                               "The files read: path, modified (seconds since 1970) and rows.")
        .def("__repr__", [](const RegistrySource& source) {
            return "<sotoskop.Registry: " + std::to_string(source.rows()) + " rows>";
        });

    m.def("_answer", &remadeAnswer, "Remakes a pickled Answer.");
}
