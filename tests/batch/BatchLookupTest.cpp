/*
 * Checks the lookup of texts line by line over a directory of two small blocks. Two tests pass a
 * whole input through answerLinesOf and compare the lines that come out. The last drives
 * answerLines from a stream that gives out one line at a time, so it sees when answers are written
 * as well as how many.
 */
#include "LinePump.h"

#include <algorithm>
#include <sstream>
#include <streambuf>
#include <vector>

#include <gtest/gtest.h>

#include "Answering.h"
#include "Cp1251.h"

namespace {

class Batch : public testing::Test {
  protected:
    void SetUp() override {
        directory::StringList list;
        list.add(0, text::cp1251FromUtf8("912;3450000;3459999;ЗАО \"Оп\";Край;01.02.2003\r\n"
                                         "951;0000000;0009999;Без ссылки;Рег;04.05.2006\r\n"));
        // The link row's key is the operator and the region of a range row joined by a space. It
        // matches the first block; the second has no link row, so its link columns stay empty.
        list.add(1, text::cp1251FromUtf8("ЗАО \"Оп\" Край;http://op.example/;;7\r\n"));
        m_source = directoryAnswersOf(list);
    }
    std::string Run(const std::string& input) { return answerLinesOf(*m_source, input); }
    std::shared_ptr<const AnswerSource> m_source;
};

TEST_F(Batch, OneTabSeparatedLinePerText) {
    EXPECT_EQ(Run("+7 912 345-67-89\n"
                  "9510000001\r\n"
                  "9000000000\n"
                  "abc\n"
                  "\n"
                  "Автор\n"),
              "Found\t9123456789\tЗАО \"Оп\"\tКрай\t01.02.2003\thttp://op.example/\t\t7\tЗАО "
              "\"Оп\"\n"
              "Found\t9510000001\tБез ссылки\tРег\t04.05.2006\t\t\t\tБез ссылки\n"
              "NotFound\t9000000000\t\t\t\t\t\t\t\n"
              "NoNumber\t\t\t\t\t\t\t\t\n"
              "NoNumber\t\t\t\t\t\t\t\t\n"
              "Credits\t\t\t\t\t\t\t\t\n");
}

TEST_F(Batch, BadInputNeverLosesOrMergesLines) {
    // The length 4 keeps the zero byte, where a string made from the bare literal would end. Were
    // the broken bytes after the 9 skipped, the digits would join into 9123456789, which the first
    // block holds.
    const std::string junk = std::string("\xFF\xFE\x00\x01", 4) + "9\xC3\x28" + "123456789";
    const std::string longLine(200000, '9');
    const std::string out = Run(junk + "\n" + "漢字 9123456789\n" + longLine + "\n" + "\r\n" +
                                "last line without break");
    std::istringstream lines(out);
    std::vector<std::string> rows;
    for (std::string row; std::getline(lines, row);) {
        rows.push_back(row);
    }
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], "NoNumber\t\t\t\t\t\t\t\t") << "a broken byte breaks the digit run";
    EXPECT_TRUE(rows[1].starts_with("Found\t9123456789\t")) << rows[1];
    EXPECT_TRUE(rows[2].starts_with("NotFound\t9999999999\t")) << rows[2];
    EXPECT_EQ(rows[3], "NoNumber\t\t\t\t\t\t\t\t");
    EXPECT_EQ(rows[4], "NoNumber\t\t\t\t\t\t\t\t");
}

// Hands the lines out one at a time, as a person typing does, and notes before each further
// line how many answers had been written by then.
class Typist : public std::streambuf {
  public:
    Typist(std::vector<std::string> lines, const std::ostringstream& out)
        : m_lines(std::move(lines)), m_out(out) {}
    std::vector<std::size_t> answeredBefore;

  protected:
    int_type underflow() override {
        // The end of the input adds no entry, so answeredBefore has one for each line handed out.
        if (m_next == m_lines.size()) {
            return traits_type::eof();
        }
        const std::string answers = m_out.str();
        answeredBefore.push_back(
            static_cast<std::size_t>(std::count(answers.begin(), answers.end(), '\n')));
        // The line is kept in a member because the stream goes on reading from its buffer after
        // this call returns.
        m_current = m_lines[m_next++] + "\n";
        setg(m_current.data(), m_current.data(), m_current.data() + m_current.size());
        return traits_type::to_int_type(m_current[0]);
    }
    // Nothing more is there until the next line is asked for.
    std::streamsize showmanyc() override { return 0; }

  private:
    std::vector<std::string> m_lines;
    const std::ostringstream& m_out;
    std::size_t m_next = 0;
    std::string m_current;
};

TEST_F(Batch, AnswersEachLineBeforeWaitingForTheNext) {
    std::ostringstream out;
    Typist typist({"9123456789", "abc", "9000000000"}, out);
    std::istream in(&typist);
    answerLines(*m_source->answerer(Format::Tsv), in, out);
    // No answer stands before the first line, one before the second, two before the third. Reading
    // all the lines ahead would give 0, 0, 0.
    EXPECT_EQ(typist.answeredBefore, (std::vector<std::size_t>{0, 1, 2}));
    const std::string answers = out.str();
    EXPECT_EQ(std::count(answers.begin(), answers.end(), '\n'), 3);
}

}  // namespace
