#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Answers.h"

// The answers to many texts, kept small until they become Python objects: each answer's
// verdict and number, and which list of values it has. A list of values (a registry row with
// its kind and zone, say) answers many texts and is kept once, so that each distinct text
// becomes one Python object however many answers carry it. Made without the interpreter lock.
class BatchAnswers {
  public:
    // `columns`: how many values an answer has (the source's columns after the number).
    explicit BatchAnswers(std::size_t columns);

    struct Entry {
        directory::Verdict verdict = directory::Verdict::NoNumber;
        std::uint32_t numberAt = 0;
        std::uint32_t numberSize = 0;
        // Which list of values: values(id).
        std::uint32_t values = 0;
        // The place of the entry's text among the texts answered by the same call.
        std::uint32_t text = 0;
    };

    // Answers the texts after the entries held: one entry a text, or with Numbers::All one for
    // each number of each text (one NoNumber entry for a text that holds none).
    void answer(Answerer& answerer, std::span<const std::string_view> texts,
                Numbers numbers = Numbers::Last);
    // Drops the entries; the lists of values stay, under the same ids.
    void clearEntries();

    std::span<const Entry> entries() const { return m_entries; }
    std::string_view number(const Entry& entry) const {
        return std::string_view(m_numbers).substr(entry.numberAt, entry.numberSize);
    }
    // One list of values, as many as the columns: empty where the answer has none.
    std::span<const std::string_view> values(std::uint32_t id) const {
        return std::span(m_lists).subspan(id * m_columns, m_columns);
    }
    std::size_t lists() const { return m_lists.size() / m_columns; }
    // Whether list `id`'s texts last as long as the source (Answer::lasting): texts kept once
    // there are then told apart by where they are, without reading them.
    bool lasting(std::uint32_t id) const { return m_lasting[id]; }

  private:
    void add(const Answer& answer, std::uint32_t text);
    std::uint32_t listOfRow(const Answer& answer);
    // The list by its values: found, or kept as a new one.
    std::uint32_t foundOrKept(std::span<const std::string_view> values);
    // The values into m_key, each after its length.
    void writeKey(std::span<const std::string_view> values);
    // A new list of the values in `key`, which must stay where it is.
    std::uint32_t kept(const std::string& key);

    std::size_t m_columns;
    std::vector<Entry> m_entries;
    std::string m_numbers;
    // Each list that is no row's once, by its values, each written after its length, and
    // the rows' lists whose texts do not last; the views in m_lists point into these keys,
    // which stay where they are, or into the source.
    std::unordered_map<std::string, std::uint32_t> m_ids;
    std::deque<std::string> m_rowKeys;
    std::vector<std::string_view> m_lists;
    std::vector<bool> m_lasting;
    std::string m_key;
    // The list of each row that has answered: a found answer's values follow from its row, so
    // most lists are known without a look at their texts. A map, not a table of every row: a
    // call of one text then costs nothing for the rows it does not meet.
    std::unordered_map<int, std::uint32_t> m_rowLists;
    static constexpr std::uint32_t kNone = ~std::uint32_t{0};
};
