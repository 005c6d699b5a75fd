#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Answering.h"
#include "BuiltinLists.h"
#include "Registry.h"

namespace {

// Texts that reach every branch of an answer: found with and without links, not found, no
// number, the credits, and the code page's edge.
std::string texts() {
    std::string input;
    for (int i = 0; i < 2000; ++i) {
        input += std::to_string(9000000000LL + 499979LL * i) + "\n";
        input += "+7 (916) 000-" + std::to_string(10 + i % 90) + "-00\n";
    }
    input += "abc\nАвтор\n9516273840\nёЁ 9160000000\n\xFF\n";
    return input;
}

// How many times `word` stands in `text`.
std::size_t countOf(std::string_view text, std::string_view word) {
    std::size_t n = 0;
    for (std::size_t at = text.find(word); at != std::string_view::npos;
         at = text.find(word, at + 1)) {
        ++n;
    }
    return n;
}

// Every thread reads the one source through a reader of its own; each must answer as a lone
// thread does. Under ThreadSanitizer this also shows that reading shares nothing written. The
// lone answer is checked first, so that threads answering nothing alike cannot pass: a line a
// text (and CSV's header), numbers found and not found, and texts with no number.
void expectSameOnFourThreads(const AnswerSource& source, Format format) {
    const std::string input = texts();
    const std::string alone = answerLinesOf(source, input, format);
    EXPECT_EQ(countOf(alone, "\n"), countOf(input, "\n") + (format == Format::Csv ? 1 : 0));
    EXPECT_GT(countOf(alone, "NoNumber"), 0u);
    EXPECT_GT(countOf(alone, "NotFound"), 0u);
    EXPECT_GT(countOf(alone, "Found"), countOf(alone, "NotFound")) << "no number was found";
    std::vector<std::string> answers(4);
    std::vector<std::thread> threads;
    for (std::string& answer : answers) {
        threads.emplace_back([&] { answer = answerLinesOf(source, input, format); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const std::string& answer : answers) {
        EXPECT_EQ(answer, alone);
    }
}

TEST(SharedSource, TheBuiltInDirectoryAnswersAlikeOnFourThreads) {
    const std::shared_ptr<const AnswerSource> source =
        directoryAnswersOf(directory::builtinLists());
    ASSERT_GT(source->rows(), 1000u);
    for (const Format format : {Format::Tsv, Format::Csv, Format::Jsonl}) {
        expectSameOnFourThreads(*source, format);
    }
}

TEST(SharedSource, ARegistryAnswersAlikeOnFourThreads) {
    registry::Registry registry;
    ASSERT_EQ(registry
                  .read("916;0000000;4999999;1;Первый;Москва\n"
                        "916;3000000;9999999;1;\"Второй, \"\"кавычки\"\"\";Регион;Т;1\n"
                        "900;0000000;9999999;1;Весь код;Где-то\n")
                  .outcome,
              registry::Outcome::Loaded);
    const std::shared_ptr<const AnswerSource> source = registryAnswersOf(std::move(registry));
    for (const Format format : {Format::Tsv, Format::Csv, Format::Jsonl}) {
        expectSameOnFourThreads(*source, format);
    }
}

}  // namespace
