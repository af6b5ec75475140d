// The plain-text showing of the dialogs' HTML texts: tags must vanish or become line
// breaks, entities their characters, white space one blank, and the output must stay
// inside its buffer whatever the input.
#include "ui/html_plain_text.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

namespace {

struct PlainCase {
  const char *name;
  const char *html;
  const char *plain;
};

const PlainCase kCases[] = {
    {"PlainText", "Hello", "Hello"},
    {"LineBreakTags", "one<br>two<BR/>three<br />four", "one\r\ntwo\r\nthree\r\nfour"},
    {"UnknownTagsVanish", "<b>bold</b> and <font color=red>red</font>", "bold and red"},
    {"ListItems", "<ul><li>first</li><lI>second</lI></ul>end", "- first\r\n- second\r\nend"},
    {"WhiteSpaceCollapses", "a  \r\n\t b\n", "a b "},
    {"NoBlankBeforeBreak", "a <br> b", "a\r\nb"},
    {"Entities", "&lt;tag&gt; &amp; &quot;q&quot;&nbsp;x", "<tag> & \"q\" x"},
    {"UnknownEntityStays", "AT&T &copy;", "AT&T &copy;"},
    {"UnclosedTagIsText", "a < b", "a < b"},
    {"TagNamePrefixIsNotTheTag", "<bro>x<pre>y", "xy"},
    {"Empty", "", ""},
};

class HtmlToPlainTextTest : public ::testing::TestWithParam<PlainCase> {};

TEST_P(HtmlToPlainTextTest, Converts) {
  const PlainCase &c = GetParam();
  char out[256];
  HtmlToPlainText(c.html, out, sizeof(out));
  EXPECT_STREQ(out, c.plain);
  EXPECT_LE(strlen(out), strlen(c.html));
}

INSTANTIATE_TEST_SUITE_P(Cases, HtmlToPlainTextTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PlainCase> &info) {
                           return std::string(info.param.name);
                         });

// The default welcome text, as the start dialog shows it.
TEST(HtmlToPlainTextDefault, WelcomeText) {
  const char *html =
      " <ul><li>Press <b>Install</b> button to start extraction.</li><br><br>"
      " <li>Use <b>Browse</b> button to select the destination"
      " folder from the folders tree. It can be also entered manually.</lI><br><br>";
  char out[512];
  HtmlToPlainText(html, out, sizeof(out));
  EXPECT_STREQ(out,
               "- Press Install button to start extraction.\r\n\r\n\r\n"
               "- Use Browse button to select the destination folder from the folders tree. "
               "It can be also entered manually.\r\n\r\n");
}

// A small buffer is filled and terminated, never overrun (the guard bytes stay).
TEST(HtmlToPlainTextLimits, CutsAtTheBufferSize) {
  for (size_t size = 1; size < 12; size++) {
    char out[16];
    memset(out, 'X', sizeof(out));
    HtmlToPlainText("abc<br>def &amp; ghi", out, size);
    EXPECT_EQ(strlen(out), size - 1) << size;
    EXPECT_EQ(out[size], 'X') << size;
  }
}

}  // namespace
