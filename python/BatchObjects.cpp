#include "BatchObjects.h"

#include <utility>

namespace py = pybind11;

namespace {

// A text the answers hold, which the module wrote as UTF-8; any byte that is not is kept as
// os.fsdecode keeps it.
py::str decoded(std::string_view text) {
    PyObject* object =
        PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "surrogateescape");
    if (object == nullptr) {
        throw py::error_already_set();
    }
    return py::reinterpret_steal<py::str>(object);
}

}  // namespace

BatchObjects::BatchObjects(py::tuple names) : m_names(std::move(names)) {}

py::object BatchObjects::verdict(directory::Verdict verdict) {
    py::object& made = m_verdicts[static_cast<std::size_t>(verdict)];
    if (!made) {
        PyObject* name = decoded(directory::verdictName(verdict)).release().ptr();
        // The same object as every other call's, and as the name written in code.
        PyUnicode_InternInPlace(&name);
        made = py::reinterpret_steal<py::object>(name);
    }
    return made;
}

std::span<const py::object> BatchObjects::values(const BatchAnswers& batch, std::uint32_t id) {
    if (m_lists.size() <= id) {
        m_lists.resize(batch.lists());
    }
    std::vector<py::object>& objects = m_lists[id];
    if (objects.empty()) {
        const bool lasting = batch.lasting(id);
        for (const std::string_view value : batch.values(id)) {
            objects.push_back(lasting ? keptText(value) : text(value));
        }
    }
    return objects;
}

BatchObjects::Row& BatchObjects::rowOf(const BatchAnswers& batch,
                                       const BatchAnswers::Entry& entry) {
    const std::size_t at =
        std::size_t{entry.values} * m_verdicts.size() + static_cast<std::size_t>(entry.verdict);
    if (m_rows.size() <= at) {
        m_rows.resize(batch.lists() * m_verdicts.size());
    }
    return m_rows[at];
}

py::object& BatchObjects::numberless(const BatchAnswers& batch, const BatchAnswers::Entry& entry) {
    return rowOf(batch, entry).numberless;
}

py::object BatchObjects::row(const BatchAnswers& batch, const BatchAnswers::Entry& entry) {
    py::object& row = rowOf(batch, entry).fields;
    if (!row) {
        py::tuple fields(m_names.size() + 1);
        fields[0] = m_names;
        fields[1] = verdict(entry.verdict);
        fields[2] = py::str();
        const std::span<const py::object> objects = values(batch, entry.values);
        for (std::size_t i = 0; i < objects.size(); ++i) {
            fields[i + 3] = objects[i];
        }
        row = std::move(fields);
    }
    return row;
}

py::str BatchObjects::number(py::handle text, std::string_view digits) {
    PyObject* given = text.ptr();
    if (!digits.empty() && PyUnicode_CheckExact(given) && PyUnicode_IS_COMPACT_ASCII(given) &&
        static_cast<std::size_t>(PyUnicode_GET_LENGTH(given)) == digits.size() &&
        std::string_view(static_cast<const char*>(PyUnicode_DATA(given)), digits.size()) ==
            digits) {
        return py::reinterpret_borrow<py::str>(text);
    }
    return decoded(digits);
}

// Views into the batch's lists, which outlive this.
py::object BatchObjects::text(std::string_view value) {
    auto [at, added] = m_texts.try_emplace(value);
    if (added) {
        at->second = decoded(value);
    }
    return at->second;
}

// A text that lasts as long as the source, where a text found again is mostly the same one: a
// registry's texts are kept once each, and a long territory costs less to find by where it is
// than by what it says.
py::object BatchObjects::keptText(std::string_view value) {
    auto [at, added] = m_kept.try_emplace(Place{value.data(), value.size()});
    if (added) {
        at->second = text(value);
    }
    return at->second;
}
