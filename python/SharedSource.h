#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "Answers.h"

// An answer source shared by whatever Python threads hold it. An answerer keeps state of its
// own between answers, so each call borrows one that no other call is using: made on first
// need, then kept for the next call, so a thread that answers again and again makes one.
class SharedSource {
  public:
    explicit SharedSource(std::shared_ptr<const AnswerSource> source);

    // An answerer lent to one call, given back when it goes.
    class Borrowed {
      public:
        Borrowed(const SharedSource& owner, std::unique_ptr<Answerer> answerer);
        ~Borrowed();
        Borrowed(Borrowed&&) = default;
        Borrowed(const Borrowed&) = delete;
        Borrowed& operator=(const Borrowed&) = delete;
        Borrowed& operator=(Borrowed&&) = delete;

        Answerer& operator*() const { return *m_answerer; }
        Answerer* operator->() const { return m_answerer.get(); }

      private:
        const SharedSource* m_owner;
        std::unique_ptr<Answerer> m_answerer;
    };

    Borrowed borrow() const;
    const AnswerSource& source() const { return *m_source; }

  private:
    std::shared_ptr<const AnswerSource> m_source;
    mutable std::mutex m_mutex;
    mutable std::vector<std::unique_ptr<Answerer>> m_idle;
};
