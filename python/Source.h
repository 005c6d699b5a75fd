#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <memory>

#include "AnswerType.h"
#include "Answers.h"
#include "BatchAnswers.h"
#include "BatchObjects.h"
#include "SharedSource.h"

// sotoskop.Source: where answers come from, the built-in directory or registry files, as
// Python asks them: one text, many, or many as the columns of a frame. Texts are answered in
// blocks with the interpreter lock let go, so threads sharing a source answer side by side.
class Source {
  public:
    explicit Source(std::shared_ptr<const AnswerSource> source);
    virtual ~Source() = default;

    // The class sotoskop.Source, added to `module`.
    static void bind(pybind11::module_& module);

    pybind11::object lookup(pybind11::handle text) const;
    pybind11::list lookupMany(pybind11::handle texts) const;
    // Every number of one text, an answer each, in order; one NoNumber answer where it holds
    // none. Only a registry reads more than one number a text.
    pybind11::list lookupAll(pybind11::handle text) const;
    // The answers as columns: an array of objects, one row per field, one column per text.
    // `missing`, where not None, is one more object read as an empty text.
    pybind11::array frameColumns(pybind11::handle texts, pybind11::handle missing) const;
    // The same for every number of each text, and beside it the place of each answer's text.
    pybind11::tuple everyNumberColumns(pybind11::handle texts, pybind11::handle missing) const;

    pybind11::tuple columns() const { return m_names; }
    std::size_t rows() const { return m_shared.source().rows(); }

  private:
    // The answers to `items` (a tuple or list) as a list of Answer.
    pybind11::list answers(const pybind11::object& items, Numbers numbers) const;
    // `entry` made into an Answer.
    pybind11::object answerObject(BatchObjects& objects, const BatchAnswers& batch,
                                  const BatchAnswers::Entry& entry) const;
    // Every item answered a block at a time into `batch`: read with the lock, answered without
    // it, then handed to take(batch, place of the block's first item) with the lock again.
    template <typename Take>
    void answerAll(const pybind11::object& items, Numbers numbers, Take&& take,
                   pybind11::handle missing = pybind11::handle()) const;

    SharedSource m_shared;
    AnswerType m_answerType;
    // The answers' field names, interned: verdict, number, then the source's columns.
    pybind11::tuple m_names;
};
