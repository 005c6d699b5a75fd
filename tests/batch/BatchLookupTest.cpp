#include "BatchLookup.h"

#include <sstream>

#include <gtest/gtest.h>

#include "Cp1251.h"

namespace {

class Batch : public testing::Test {
  protected:
    void SetUp() override {
        directory::StringList list;
        list.Add(0, directory::Cp1251FromUtf8("912;3450000;3459999;ЗАО \"Оп\";Край;01.02.2003\r\n"
                                              "951;0000000;0009999;Без ссылки;Рег;04.05.2006\r\n"));
        list.Add(1, directory::Cp1251FromUtf8("ЗАО \"Оп\" Край;http://op.example/;;7\r\n"));
        m_directory.LoadRanges(list);
        m_directory.LoadLinks(list);
    }
    std::string Run(const std::string& input) {
        std::istringstream in(input);
        std::ostringstream out;
        BatchLookup batch(m_directory);
        batch.LookUpLines(in, out);
        return out.str();
    }
    directory::Directory m_directory;
};

TEST_F(Batch, OneTabSeparatedLinePerText) {
    EXPECT_EQ(Run("+7 912 345-67-89\n"
                  "9510000001\r\n"
                  "9000000000\n"
                  "abc\n"
                  "\n"
                  "Автор\n"),
              "Found\t9123456789\tЗАО \"Оп\"\tКрай\t01.02.2003\thttp://op.example/\t\t7\n"
              "Found\t9510000001\tБез ссылки\tРег\t04.05.2006\t\t\t\n"
              "NotFound\t9000000000\t\t\t\t\t\t\n"
              "NoNumber\t\t\t\t\t\t\t\n"
              "NoNumber\t\t\t\t\t\t\t\n"
              "Credits\t\t\t\t\t\t\t\n");
}

TEST_F(Batch, BadInputNeverLosesOrMergesLines) {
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
    EXPECT_EQ(rows[0], "NoNumber\t\t\t\t\t\t\t") << "a broken byte breaks the digit run";
    EXPECT_TRUE(rows[1].starts_with("Found\t9123456789\t")) << rows[1];
    EXPECT_TRUE(rows[2].starts_with("NotFound\t9999999999\t")) << rows[2];
    EXPECT_EQ(rows[3], "NoNumber\t\t\t\t\t\t\t");
    EXPECT_EQ(rows[4], "NoNumber\t\t\t\t\t\t\t");
}

}  // namespace
