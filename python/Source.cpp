#include "Source.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "BatchObjects.h"
#include "TextViews.h"

namespace py = pybind11;

namespace {

// Texts read, answered and made into Python objects so many at a time: the interpreter lock is
// let go while each block is answered, and a block's memory stays small.
constexpr std::size_t kBlock = std::size_t{1} << 16;

// Whether `texts` is an instance of `module`.`name`, where that module is loaded: a frame of a
// library not imported cannot be what was given.
bool isInstanceOf(py::handle texts, const char* module, const char* name) {
    PyObject* loaded = PyImport_GetModule(py::str(module).ptr());
    if (loaded == nullptr) {
        PyErr_Clear();
        return false;
    }
    const py::object held = py::reinterpret_steal<py::object>(loaded);
    return py::hasattr(held, name) && py::isinstance(texts, held.attr(name));
}

// Containers that iterate, but not over texts: a frame gives its column names, a dict its
// keys, a set its texts in no order, one text its characters. Answered, each would be a
// confident wrong answer.
void refuseWhatIsNoTexts(py::handle texts) {
    PyObject* given = texts.ptr();
    if (PyUnicode_Check(given) || PyBytes_Check(given)) {
        throw py::type_error("expected many texts, got one; lookup() answers one text");
    }
    if (isInstanceOf(texts, "pandas", "DataFrame") ||
        isInstanceOf(texts, "dask.dataframe", "DataFrame")) {
        throw py::type_error(
            "expected many texts, got a DataFrame, whose items are its column names; pass its "
            "column of texts, df[\"phone\"]");
    }
    if (PyDict_Check(given)) {
        throw py::type_error(
            "expected many texts, got a dict, whose items are its keys; pass its values, "
            "list(d.values()), or a pandas.Series(d) with lookup_frame");
    }
    if (PyAnySet_Check(given)) {
        throw py::type_error(
            "expected many texts, got a set, whose order is no order of the answers; pass a "
            "list, sorted(s) or list(s)");
    }
}

// The items of a sequence or any iterable, held where no other thread can change them while
// the lock is let go: a tuple as it is, anything else copied into a list of our own.
py::object heldItems(py::handle texts) {
    refuseWhatIsNoTexts(texts);
    if (PyTuple_CheckExact(texts.ptr())) {
        return py::reinterpret_borrow<py::object>(texts);
    }
    PyObject* list = PySequence_List(texts.ptr());
    if (list == nullptr) {
        throw py::error_already_set();
    }
    return py::reinterpret_steal<py::object>(list);
}

std::span<PyObject* const> itemsOf(const py::object& items) {
    return {PySequence_Fast_ITEMS(items.ptr()),
            static_cast<std::size_t>(PySequence_Fast_GET_SIZE(items.ptr()))};
}

}  // namespace

Source::Source(std::shared_ptr<const AnswerSource> source)
    : m_shared(std::move(source)), m_answerType(py::module_::import("sotoskop._sotoskop")) {
    std::vector<std::string_view> names = {"verdict", "number"};
    const std::span<const std::string_view> columns = m_shared.source().columns();
    names.insert(names.end(), columns.begin(), columns.end());
    m_names = py::tuple(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        PyObject* name = py::str(names[i].data(), names[i].size()).release().ptr();
        PyUnicode_InternInPlace(&name);
        m_names[i] = py::reinterpret_steal<py::str>(name);
    }
}

py::object Source::lookup(py::handle text) const {
    return answers(py::make_tuple(text), Numbers::Last)[0];
}

py::list Source::lookupMany(py::handle texts) const {
    return answers(heldItems(texts), Numbers::Last);
}

py::list Source::lookupAll(py::handle text) const {
    return answers(py::make_tuple(text), Numbers::All);
}

template <typename Take>
void Source::answerAll(const py::object& items, Numbers numbers, Take&& take,
                       py::handle missing) const {
    const std::span<PyObject* const> all = itemsOf(items);
    BatchAnswers batch(m_shared.source().columns().size());
    TextViews views;
    const SharedSource::Borrowed answerer = m_shared.borrow();
    for (std::size_t first = 0; first < all.size(); first += kBlock) {
        views.read(all.subspan(first, std::min(kBlock, all.size() - first)), first, missing);
        batch.clearEntries();
        {
            py::gil_scoped_release unlocked;
            batch.answer(*answerer, views.views(), numbers);
        }
        take(batch, first);
    }
}

py::object Source::answerObject(BatchObjects& objects, const BatchAnswers& batch,
                                const BatchAnswers::Entry& entry) const {
    const std::string_view number = batch.number(entry);
    const auto fields = py::reinterpret_borrow<py::tuple>(objects.row(batch, entry));
    if (!number.empty()) {
        return m_answerType.make(fields, number);
    }
    py::object& shared = objects.numberless(batch, entry);
    if (!shared) {
        shared = m_answerType.make(fields, number);
    }
    return shared;
}

py::list Source::answers(const py::object& items, Numbers numbers) const {
    BatchObjects objects(m_names);
    if (numbers == Numbers::All) {
        // As many answers as numbers, which are known only once read.
        py::list answers;
        answerAll(items, numbers, [&](const BatchAnswers& batch, std::size_t) {
            for (const BatchAnswers::Entry& entry : batch.entries()) {
                answers.append(answerObject(objects, batch, entry));
            }
        });
        return answers;
    }
    py::list answers(itemsOf(items).size());
    answerAll(items, numbers, [&](const BatchAnswers& batch, std::size_t first) {
        for (const BatchAnswers::Entry& entry : batch.entries()) {
            answers[first + entry.text] = answerObject(objects, batch, entry);
        }
    });
    return answers;
}

py::array Source::frameColumns(py::handle texts, py::handle missing) const {
    const py::object items = heldItems(texts);
    const std::span<PyObject* const> given = itemsOf(items);
    const std::size_t count = given.size();
    const std::size_t width = m_names.size();
    // Made with every item null, which numpy takes for None.
    py::array columns(py::dtype("O"), std::vector<py::ssize_t>{static_cast<py::ssize_t>(width),
                                                               static_cast<py::ssize_t>(count)});
    PyObject** cells = static_cast<PyObject**>(columns.mutable_data());
    BatchObjects objects(m_names);
    // Per block, with the lock: the objects each distinct value needs, made once, and each
    // shared one's references taken at once for all its cells; then, without the lock, the
    // cells filled, as the array is ours alone until it is returned. What a thread beside
    // this waits for is then one small object per number and one per distinct value.
    std::vector<PyObject*> numbers;
    std::vector<std::uint32_t> uses;
    std::array<std::uint32_t, 4> verdictUses{};
    std::vector<PyObject*> verdicts(verdictUses.size());
    std::vector<std::span<const py::object>> lists;
    answerAll(
        items, Numbers::Last,
        [&](const BatchAnswers& batch, std::size_t first) {
            const std::span<const BatchAnswers::Entry> entries = batch.entries();
            numbers.clear();
            uses.assign(batch.lists(), 0);
            verdictUses.fill(0);
            std::size_t at = first;
            for (const BatchAnswers::Entry& entry : entries) {
                numbers.push_back(
                    BatchObjects::number(given[at++], batch.number(entry)).release().ptr());
                ++uses[entry.values];
                ++verdictUses[static_cast<std::size_t>(entry.verdict)];
            }
            lists.assign(uses.size(), {});
            for (std::size_t id = 0; id < uses.size(); ++id) {
                if (uses[id] != 0) {
                    lists[id] = objects.values(batch, static_cast<std::uint32_t>(id));
                    for (const py::object& value : lists[id]) {
                        Py_SET_REFCNT(value.ptr(), Py_REFCNT(value.ptr()) + uses[id]);
                    }
                }
            }
            for (std::size_t v = 0; v < verdictUses.size(); ++v) {
                if (verdictUses[v] != 0) {
                    PyObject* verdict = objects.verdict(static_cast<directory::Verdict>(v)).ptr();
                    Py_SET_REFCNT(verdict, Py_REFCNT(verdict) + verdictUses[v]);
                    verdicts[v] = verdict;
                }
            }
            py::gil_scoped_release unlocked;
            at = first;
            for (std::size_t k = 0; k < entries.size(); ++k, ++at) {
                const BatchAnswers::Entry& entry = entries[k];
                cells[at] = verdicts[static_cast<std::size_t>(entry.verdict)];
                cells[count + at] = numbers[k];
                const std::span<const py::object> values = lists[entry.values];
                for (std::size_t i = 0; i < values.size(); ++i) {
                    cells[(i + 2) * count + at] = values[i].ptr();
                }
            }
        },
        missing.is_none() ? py::handle() : missing);
    return columns;
}

py::tuple Source::everyNumberColumns(py::handle texts, py::handle missing) const {
    const py::object items = heldItems(texts);
    const std::span<PyObject* const> given = itemsOf(items);
    const std::size_t width = m_names.size();
    // Rows are known only once read: kept by field, then moved into the array.
    std::vector<std::vector<py::object>> fields(width);
    std::vector<std::int64_t> places;
    BatchObjects objects(m_names);
    answerAll(
        items, Numbers::All,
        [&](const BatchAnswers& batch, std::size_t first) {
            for (const BatchAnswers::Entry& entry : batch.entries()) {
                const std::size_t at = first + entry.text;
                places.push_back(static_cast<std::int64_t>(at));
                fields[0].push_back(objects.verdict(entry.verdict));
                fields[1].push_back(BatchObjects::number(given[at], batch.number(entry)));
                const std::span<const py::object> values = objects.values(batch, entry.values);
                for (std::size_t i = 0; i < values.size(); ++i) {
                    fields[i + 2].push_back(values[i]);
                }
            }
        },
        missing.is_none() ? py::handle() : missing);
    const std::size_t count = places.size();
    py::array columns(py::dtype("O"), std::vector<py::ssize_t>{static_cast<py::ssize_t>(width),
                                                               static_cast<py::ssize_t>(count)});
    PyObject** cells = static_cast<PyObject**>(columns.mutable_data());
    for (std::size_t field = 0; field < width; ++field) {
        for (std::size_t at = 0; at < count; ++at) {
            cells[field * count + at] = fields[field][at].release().ptr();
        }
    }
    return py::make_tuple(
        columns, py::array_t<std::int64_t>(static_cast<py::ssize_t>(count), places.data()));
}

void Source::bind(py::module_& module) {
    py::class_<Source>(module, "Source",
                       "Where answers come from: the built-in directory or registry files. "
                       "Safe to share between threads, which answer side by side.")
        .def("lookup", &Source::lookup, py::arg("text"),
             "The answer to one text (str or bytes), as an Answer.")
        .def("lookup_many", &Source::lookupMany, py::arg("texts"),
             "The answers to many texts (any iterable of str or bytes; integers and whole floats "
             "as their digits; None and NaN count as empty texts), as a list of Answer, in "
             "order. The interpreter lock is let go "
             "while they are answered.")
        .def("_frame_columns", &Source::frameColumns, py::arg("texts"),
             py::arg("missing") = py::none())
        .def("_every_number_columns", &Source::everyNumberColumns, py::arg("texts"),
             py::arg("missing") = py::none())
        .def_property_readonly("columns", &Source::columns,
                               "The names of the answers' fields, as CSV's header names them.")
        .def_property_readonly("rows", &Source::rows, "How many rows the answers come from.");
}
