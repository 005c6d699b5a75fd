/*
 * Collects answers as small entries that refer by offset into one shared string of numbers and by
 * id to a list of values. An answer with a row finds its list by row number, any other by its
 * values. A new list is appended to m_lists as m_columns views, so its id is its position there.
 */
#include "BatchAnswers.h"

#include <cstring>

BatchAnswers::BatchAnswers(std::size_t columns) : m_columns(columns) {}

void BatchAnswers::answer(Answerer& answerer, std::span<const std::string_view> texts,
                          Numbers numbers) {
    m_entries.reserve(m_entries.size() + texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto text = static_cast<std::uint32_t>(i);
        if (numbers == Numbers::All) {
            for (const Answer& each : answerer.answers(texts[i])) {
                add(each, text);
            }
        } else {
            add(answerer.answer(texts[i]), text);
        }
    }
}

// The answer's views last until the answerer answers again: kept at once.
void BatchAnswers::add(const Answer& answer, std::uint32_t text) {
    Entry entry;
    entry.verdict = answer.verdict;
    entry.text = text;
    // An offset rather than a view, since appending may reallocate m_numbers; it is taken before
    // the append, so it marks where this number starts.
    entry.numberAt = static_cast<std::uint32_t>(m_numbers.size());
    entry.numberSize = static_cast<std::uint32_t>(answer.number.size());
    m_numbers.append(answer.number);
    entry.values = answer.row >= 0 ? listOfRow(answer) : foundOrKept(answer.values);
    m_entries.push_back(entry);
}

void BatchAnswers::clearEntries() {
    m_entries.clear();
    m_numbers.clear();
}

std::uint32_t BatchAnswers::listOfRow(const Answer& answer) {
    const auto [at, added] = m_rowLists.try_emplace(answer.row, kNone);
    std::uint32_t& list = at->second;
    if (added) {
        // Not looked up by its values: a row answers with its own, and hashing every new row's
        // values cost a sixth of a batch that meets many rows.
        if (answer.lasting) {
            list = static_cast<std::uint32_t>(lists());
            for (std::size_t i = 0; i < m_columns; ++i) {
                // Missing values are padded with empty views, because values(id) finds a list at
                // id * m_columns.
                m_lists.push_back(i < answer.values.size() ? answer.values[i] : std::string_view());
            }
            m_lasting.push_back(true);
        } else {
            writeKey(answer.values);
            // The key is copied into the deque, whose elements stay put as it grows; m_key itself
            // is overwritten by the next writeKey.
            list = kept(m_rowKeys.emplace_back(m_key));
        }
    }
    return list;
}

std::uint32_t BatchAnswers::foundOrKept(std::span<const std::string_view> values) {
    writeKey(values);
    // The id is worked out before the list exists; kept then appends exactly that list, so the two
    // agree.
    const auto [at, added] = m_ids.try_emplace(m_key, static_cast<std::uint32_t>(lists()));
    if (added) {
        kept(at->first);
    }
    return at->second;
}

void BatchAnswers::writeKey(std::span<const std::string_view> values) {
    m_key.clear();
    for (std::size_t i = 0; i < m_columns; ++i) {
        const std::string_view value = i < values.size() ? values[i] : std::string_view();
        const auto size = static_cast<std::uint32_t>(value.size());
        // The lengths keep different splits apart: "ab", "c" and "a", "bc" would otherwise give
        // the same key.
        m_key.append(reinterpret_cast<const char*>(&size), sizeof size).append(value);
    }
}

std::uint32_t BatchAnswers::kept(const std::string& key) {
    const auto id = static_cast<std::uint32_t>(lists());
    std::size_t offset = 0;
    for (std::size_t i = 0; i < m_columns; ++i) {
        std::uint32_t size = 0;
        // Copied bytewise, as a length may lie unaligned: after "ab" the next one starts at offset
        // 6.
        std::memcpy(&size, key.data() + offset, sizeof size);
        offset += sizeof size;
        m_lists.push_back(std::string_view(key).substr(offset, size));
        offset += size;
    }
    m_lasting.push_back(false);
    return id;
}
