// The task-line parser: what each kind of list decoration leaves of a line,
// and how a pasted text becomes task texts.

#include "views/tasks/task_lines.h"

#include <gtest/gtest.h>

namespace {

struct LineCase {
    std::string_view input;
    std::string_view expected;
};

TEST(CleanLine, DropsBulletsCheckBoxesAndNumbering)
{
    LineCase const cases[] = {
        // Bullets: any run of "*", "-" and "•", in any mix.
        { "- [ ] Buy milk", "Buy milk" },
        { "\xE2\x80\xA2 Buy milk", "Buy milk" },
        { "* Buy milk", "Buy milk" },
        { "--Buy milk", "Buy milk" },
        { "*-\xE2\x80\xA2 Buy milk", "Buy milk" },
        // A space ends the run; only one run is dropped.
        { "- - Buy milk", "- Buy milk" },
        // Numbering: digits then "." or ")", no space needed.
        { "1. Buy milk", "Buy milk" },
        { "12) Buy milk", "Buy milk" },
        { "3.Buy milk", "Buy milk" },
        { "2nd coat of paint", "2nd coat of paint" },
        { "1.5 kg flour", "5 kg flour" },
        { "2024", "2024" },
        { "7.", "" },
        { "1)", "" },
        // Check boxes: only "[ ]" and "[]".
        { "[]", "" },
        { "[ ]", "" },
        { "[]Buy milk", "Buy milk" },
        { "[x] Done thing", "[x] Done thing" },
        { "[  ] Two spaces", "[  ] Two spaces" },
        // After a check box comes a space, so numbering is no longer first;
        // after numbering, the check box is no longer first.
        { "[ ] 1) Buy milk", "1) Buy milk" },
        { "1) [ ] Buy milk", "[ ] Buy milk" },
        // Indentation and Unicode white space around the line.
        { "    - Indented", "Indented" },
        { "\t\t2. Tabbed", "Tabbed" },
        { "\xC2\xA0\xE2\x80\x83- no-break and em space\xE3\x80\x80", "no-break and em space" },
        { "-\xC2\xA0[ ] after a no-break space", "after a no-break space" },
        // Text that is not decoration stays as typed.
        { "Buy milk", "Buy milk" },
        { "a - b * c", "a - b * c" },
        { "Call mum at 5.30", "Call mum at 5.30" },
        // Emoji and non-Latin text.
        { "- \xF0\x9F\x8D\x9E Bread", "\xF0\x9F\x8D\x9E Bread" },
        { "\xF0\x9F\x9B\x92 - shop", "\xF0\x9F\x9B\x92 - shop" },
        { "1) \xD0\x9A\xD1\x83\xD0\xBF\xD0\xB8\xD1\x82\xD1\x8C \xD0\xBC\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xBA\xD0\xBE",
            "\xD0\x9A\xD1\x83\xD0\xBF\xD0\xB8\xD1\x82\xD1\x8C \xD0\xBC\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xBA\xD0\xBE" },
        { "\xE2\x80\xA2 \xE7\x89\x9B\xE4\xB9\xB3\xE3\x82\x92\xE8\xB2\xB7\xE3\x81\x86",
            "\xE7\x89\x9B\xE4\xB9\xB3\xE3\x82\x92\xE8\xB2\xB7\xE3\x81\x86" },
        // Full-width digits are not ASCII numbering.
        { "\xEF\xBC\x91. wide one", "\xEF\xBC\x91. wide one" },
        // Blank and decoration-only lines are empty.
        { "", "" },
        { "   \t ", "" },
        { "- ", "" },
        { "***", "" },
        { "- [ ] ", "" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(tasks::clean_line(c.input), c.expected) << "input: '" << c.input << "'";
}

TEST(TaskLines, SplitsCleansAndSkipsEmptyLines)
{
    struct TextCase {
        std::string_view input;
        std::vector<std::string> expected;
    };
    TextCase const cases[] = {
        { "a\r\nb\r\n\r\n  \r\n- \r\nc", { "a", "b", "c" } },
        { "- one\n- two\n", { "one", "two" } },
        { "one\ntwo", { "one", "two" } },
        // A lone carriage return splits nothing and is trimmed at the ends.
        { "one\rtwo\r", { "one\rtwo" } },
        // Equal lines are all kept, in text order.
        { "same\n* same\n1. same", { "same", "same", "same" } },
        { "[ ] milk\n  [x] eggs\n\t3) \xF0\x9F\xA7\x80 cheese", { "milk", "[x] eggs", "\xF0\x9F\xA7\x80 cheese" } },
        // Nothing but blank lines, bullets or numbers.
        { "\n\n  \n\t\n", {} },
        { "- \n* \n\xE2\x80\xA2\n1.\n2)\n[]\n", {} },
        { "", {} },
        { "\n", {} },
    };
    for (auto const& c : cases)
        EXPECT_EQ(tasks::task_lines(c.input), c.expected) << "input: '" << c.input << "'";
}

}
