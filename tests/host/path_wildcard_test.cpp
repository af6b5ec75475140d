// Wildcard matching with the system's rules for dots, and selection of full names by
// masks with folder parts. Portable: the Windows test program runs these tables too
// (tests/win32), where upper-casing is the system's.
#include <gtest/gtest.h>

#include <vector>

#include "platform/wildcard.h"

namespace {

// matches is the expected result of MatchWildcard(wildcard, name).
struct MatchCase {
  const char *wildcard;
  const char *name;
  bool matches;
};

// Gives googletest a readable form of a row for its failure messages instead of a dump of the
// struct's bytes.
std::ostream &operator<<(std::ostream &os, const MatchCase &c) {
  return os << '"' << c.wildcard << "\" vs \"" << c.name << '"';
}

class MatchWildcardTable : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchWildcardTable, Matches) {
  const MatchCase &c = GetParam();
  EXPECT_EQ(MatchWildcard(c.wildcard, c.name), c.matches);
}

// These rows follow the system's dot rules: "*.*" also matches a name without a dot, "*." matches
// only names with no extension or an empty one, "abc.*" and "abc." both match "abc", and letters
// compare without case.
INSTANTIATE_TEST_SUITE_P(
    Documented, MatchWildcardTable,
    ::testing::ValuesIn(std::vector<MatchCase>{
        {"*", "name", true},
        {"*", "name.txt", true},
        {"*.*", "name", true},
        {"*.*", "a.b", true},
        {"*.", "name", true},
        {"*.", "name.txt", false},
        {"*.", "name.", true},
        {"abc.*", "abc", true},
        {"abc.", "abc", true},
        {"*.txt", "a.b.txt", true},
        {"*.txt", "README.TXT", true},
        {"*.txt", "txt", false},
    }));

// '?' takes exactly one character and '*' may take none, and the pattern must cover the whole
// name, so "*.tx" fails on "a.txt" and "*.b" fails on "a.b.c" while "a.*" matches it.
INSTANTIATE_TEST_SUITE_P(
    Edges, MatchWildcardTable,
    ::testing::ValuesIn(std::vector<MatchCase>{
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"?", "", false},
        {"", "", true},
        {"", "a", false},
        {"abc", "ABC", true},
        {"abc", "abcd", false},
        {"a*c", "abxc", true},
        {"a*c", "abxd", false},
        {"*b*", "abc", true},
        {"*.t?t", "a.txt", true},
        {"*.t?t", "a.b.tyt", true},
        {"*.tx", "a.txt", false},
        {"*x", "", false},
        {"*.txt", "a.TXT.bak", false},
        {"a.*", "a.b.c", true},
        {"*.b", "a.b.c", false},
        {"*.c", "a.b.c", true},
    }));

// selected is the expected CmpName result for a full name with its folder part.
struct SelectCase {
  const char *mask;
  const char *name;
  bool selected;
};

std::ostream &operator<<(std::ostream &os, const SelectCase &c) {
  return os << '"' << c.mask << "\" selects \"" << c.name << '"';
}

class CmpNameTable : public ::testing::TestWithParam<SelectCase> {};

TEST_P(CmpNameTable, Selects) {
  const SelectCase &c = GetParam();
  EXPECT_EQ(CmpName(c.mask, c.name), c.selected);
}

// "*" selects names in any folder but skips those whose name part starts with "__zox_" in any
// case; a plain folder mask selects that folder and everything below it with either separator, but
// not a longer name such as "docs2".
INSTANTIATE_TEST_SUITE_P(
    Documented, CmpNameTable,
    ::testing::ValuesIn(std::vector<SelectCase>{
        {"*", "dir\\file", true},
        {"*", "file", true},
        {"*", "dir\\__ZOX_tmp", false},
        {"*", "__zox_x", false},
        {"docs", "docs", true},
        {"docs", "docs\\a.txt", true},
        {"docs", "docs/b/c", true},
        {"docs", "docs2", false},
    }));

// Folder names compare without case and a trailing separator in the mask changes nothing; a folder
// mask with a wildcard name also selects files in subfolders, a mask without wildcards must match
// from the start, and "d*\\*" selects an "__zox_" name that "*.txt" leaves out.
INSTANTIATE_TEST_SUITE_P(
    Folders, CmpNameTable,
    ::testing::ValuesIn(std::vector<SelectCase>{
        {"DOCS", "docs\\a.txt", true},
        {"docs\\", "docs\\a.txt", true},
        {"docs\\*.txt", "docs\\a.txt", true},
        {"docs\\*.txt", "docs\\sub\\a.txt", true},
        {"docs\\*.txt", "other\\a.txt", false},
        {"docs\\*.txt", "docs\\a.doc", false},
        {"docs\\a.txt", "docs\\a.txt", true},
        {"docs\\a.txt", "x\\docs\\a.txt", false},
        {"a.txt", "docs\\a.txt", false},
        {"*\\a.txt", "docs\\a.txt", true},
        {"*\\a.txt", "docs\\b.txt", false},
        {"d*\\*", "docs\\__zox_x", true},
        {"*.txt", "__zox_a.txt", false},
    }));

}  // namespace
