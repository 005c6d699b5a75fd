/*
 * Lends answerers from an idle list guarded by a mutex. A Borrowed puts its answerer back when
 * destroyed, through a plain pointer to the owner, so the SharedSource must outlive it.
 */
#include "SharedSource.h"

#include <utility>

SharedSource::SharedSource(std::shared_ptr<const AnswerSource> source)
    : m_source(std::move(source)) {}

SharedSource::Borrowed::Borrowed(const SharedSource& owner, std::unique_ptr<Answerer> answerer)
    : m_owner(&owner), m_answerer(std::move(answerer)) {}

SharedSource::Borrowed::~Borrowed() {
    // Null after a move, so only the Borrowed that was moved to gives the answerer back.
    if (m_answerer) {
        const std::lock_guard lock(m_owner->m_mutex);
        m_owner->m_idle.push_back(std::move(m_answerer));
    }
}

SharedSource::Borrowed SharedSource::borrow() const {
    {
        const std::lock_guard lock(m_mutex);
        if (!m_idle.empty()) {
            std::unique_ptr<Answerer> answerer = std::move(m_idle.back());
            m_idle.pop_back();
            return Borrowed(*this, std::move(answerer));
        }
    }
    // The format matters only to the lines an answerer writes; the module takes values.
    return Borrowed(*this, m_source->answerer(Format::Csv));
}
