// The messages block: where the search finds it and where it must not, escapes and
// record separators, key rules, the translation cut rules, LoadText's rotating
// buffers, and the packer's translation file read back by the program's loader.
#include "ui/message_table.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "module_image.h"
#include "pack/messages_block.h"
#include "run/installer_state.h"
#include "ui/headless/headless_ui.h"
#include "ui/text.h"

namespace {

// The archive signature as the reader searches for it. Tests may hold it: only the
// module's own bytes must not.
const std::string kSignature("Zox!\x1a\x07\x00", 7);
const std::string kMarker = "***messages**";

// MakeMessageKey writes eight lowercase hex characters and a terminating NUL, so the buffer needs
// nine bytes.
std::string Key(const char *text, const char *context, int kind) {
  char key[9];
  MakeMessageKey(text, context, kind, key);
  return key;
}

// A temporary folder with the files of one test; the table and the module path are
// reset around each test.
class MessageTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zox-messages-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the name of the new folder.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    // The table is freed first so that no block loaded by an earlier test is still in use. The
    // headless UI is reset and quieted so that rtlResource and logging start the same in every
    // test.
    FreeMessageTable(&messageTable);
    ResetHeadlessUi();
    headlessUi.quietLog = true;
  }
  void TearDown() override {
    FreeMessageTable(&messageTable);
    // The module path is cleared because NameWithoutPathIsTakenInTheProgramsFolder sets it, and a
    // later load of a bare name would resolve against it.
    installerState.modulePath[0] = 0;
    std::string command = "rm -rf '" + folder + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }

  std::string WriteFile(const std::string &name, const std::string &bytes) {
    std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Loads the table from a file of these bytes.
  void Load(const std::string &bytes) {
    // Every load writes to setup.exe, so a later Load in the same test replaces the earlier bytes.
    LoadMessageTable(&messageTable, WriteFile("setup.exe", bytes).c_str());
  }

  std::string Translate(const char *text, const char *context = nullptr,
                        int kind = kMessageString, size_t destSize = 1024) {
    // The destination has exactly destSize bytes, so a small size shows the cut. Translate("not
    // translated text", nullptr, 0, 5) gives "not ", four characters and the NUL.
    std::vector<char> dest(destSize);
    Localize(&messageTable, dest.data(), destSize, text, context, kind);
    return dest.data();
  }

  std::string folder;
};

TEST(MessageKeys, AreTheCrcOfPrefixContextAndTextInLowercaseHex) {
  // These fixed values pin the key computation; the cases include an empty text and a context
  // equal to the text.
  EXPECT_EQ(Key("Close", nullptr, kMessageString), "28968711");
  EXPECT_EQ(Key("Install", "STARTDLG", kMessageDialog), "077e53df");
  EXPECT_EQ(Key("", "STARTDLG", kMessageDialog), "3478d231");
  EXPECT_EQ(Key("LTR", "LTR", kMessageDialog), "50a17ae8");
}

TEST(MessagesMarker, IsBuiltAtRunTime) {
  char marker[kMessagesMarkerLength];
  MakeMessagesMarker(marker);
  // The marker is compared over its length only; no terminating NUL is expected in it.
  EXPECT_EQ(std::string(marker, kMessagesMarkerLength), kMarker);
}

// Where a block is put in the file, and whether the loader finds it.
struct Placement {
  const char *name;
  size_t markerOffset;        // bytes of filler in front of the block
  bool signatureBeforeBlock;  // the archive starts at markerOffset - 7
  bool found;
};

class BlockPlacement : public MessageTableTest,
                       public ::testing::WithParamInterface<Placement> {};

TEST_P(BlockPlacement, FoundOnlyInFrontOfTheArchiveAndWithinTheSearchedRange) {
  const Placement &placement = GetParam();
  // The file is built as markerOffset filler bytes, whose last seven are replaced by the signature
  // when asked, then the block with one "Close" record, a NUL, the signature and 70,000 'y' bytes.
  std::string filler(placement.markerOffset, 'x');
  if (placement.signatureBeforeBlock)
    filler.replace(filler.size() - kSignature.size(), kSignature.size(), kSignature);
  std::string block = kMarker + "\n" + Key("Close", nullptr, 0) + "=\"Schliessen\"\n";
  // The archive follows the block; its tail keeps every read of the search full.
  Load(filler + block + std::string(1, '\0') + kSignature + std::string(70000, 'y'));
  EXPECT_EQ(messageTable.data != nullptr, placement.found);
  EXPECT_EQ(Translate("Close"), placement.found ? "Schliessen" : "Close");
}

// AcrossLaterReadBoundary puts the marker at 5·8176+8190 = 49,070. FirstOffsetBeyondSearch is
// LastSearchedOffset plus one, 523,265, and the block is not found there. Both signature cases put
// the signature just before the marker, and such a block is never taken.
INSTANTIATE_TEST_SUITE_P(
    Search, BlockPlacement,
    ::testing::Values(Placement{"AtFileStart", 0, false, true},
                      Placement{"LastOffsetOfFirstRead", 8176, false, true},
                      Placement{"AcrossFirstReadBoundary", 8185, false, true},
                      Placement{"AcrossLaterReadBoundary", 5 * 8176 + 8190, false, true},
                      Placement{"LastSearchedOffset", 523264, false, true},
                      Placement{"FirstOffsetBeyondSearch", 523265, false, false},
                      Placement{"AfterTheArchiveSignature", 100000, true, false},
                      Placement{"AfterSignatureAcrossBoundary", 8190, true, false}),
    [](const ::testing::TestParamInfo<Placement> &info) { return info.param.name; });

TEST_F(MessageTableTest, FileWithoutBlockLeavesEveryTextEnglishAndLeftToRight) {
  // This file has a signature but no block, so the table stays empty, the direction stays left to
  // right and each text comes back unchanged.
  Load(std::string(20000, 'x') + kSignature);
  EXPECT_EQ(messageTable.data, nullptr);
  EXPECT_FALSE(messageTable.rtl);
  EXPECT_EQ(Translate("Close"), "Close");
}

TEST_F(MessageTableTest, MissingFileOrShortFileGivesNoBlock) {
  LoadMessageTable(&messageTable, (folder + "/absent.exe").c_str());
  EXPECT_EQ(messageTable.data, nullptr);
  // Fewer than 16 bytes: the search stops before looking.
  Load(kMarker + "\n");
  EXPECT_EQ(messageTable.data, nullptr);
}

TEST_F(MessageTableTest, NameWithoutPathIsTakenInTheProgramsFolder) {
  WriteFile("lang.txt", kMarker + "\n" + Key("Close", nullptr, 0) + "=\"Zu\"\n" +
                            std::string(100, '\0'));
  std::string module = folder + "/setup.exe";
  snprintf(installerState.modulePath, sizeof(installerState.modulePath), "%s", module.c_str());
  // The name has no folder part, so the file is taken from the folder of modulePath, here the test
  // folder. When modulePath has no folder either, nothing is loaded.
  LoadMessageTable(&messageTable, "lang.txt");
  EXPECT_EQ(Translate("Close"), "Zu");

  // Without a folder in the program's path nothing is loaded.
  snprintf(installerState.modulePath, sizeof(installerState.modulePath), "setup.exe");
  LoadMessageTable(&messageTable, "lang.txt");
  EXPECT_EQ(messageTable.data, nullptr);
}

TEST_F(MessageTableTest, EscapesAndLineEndsAreProcessedInPlace) {
  std::string block = kMarker + " first line is free " + Key("Close", nullptr, 0) +
                      "=\"x\"\r\n" +                                      // ignored: first line
                      Key("a", nullptr, 0) + "=\"1\\n2\\r3\\t4\\\"5\\\\6\\q\"\r\n" +
                      Key("b", nullptr, 0) + "=\"b\"\n";
  Load(block + std::string(100, '\0'));
  ASSERT_NE(messageTable.data, nullptr);
  EXPECT_EQ(Translate("Close"), "Close");
  EXPECT_EQ(Translate("a"), "1\n2\r3\t4\"5\\6\\q");
  // After a CR LF line end (two separators) the next record is still found.
  EXPECT_EQ(Translate("b"), "b");
  std::string data = messageTable.data;
  // The data is changed in place: each raw CR and LF becomes a form feed, so "x" followed by CR LF
  // leaves two of them.
  EXPECT_NE(data.find("\"x\"\f\f"), std::string::npos) << "CR LF: two separators";
  EXPECT_EQ(data.find_first_of("\r\n"), data.find("1\n2") + 1)
      << "raw line ends become form feeds; only escapes give line feeds";
  // The size is counted after processing, and it equals the string length because no NUL lies
  // inside the data.
  EXPECT_EQ(messageTable.size, static_cast<int>(std::string(messageTable.data).size()));
}

// The rules checked here are these. The inner quotes of "inner" are kept because the cut is at the
// last quote. The "open" record keeps its form feed because it runs to the separator. A record
// without '=' or with a leading blank is ignored. The dialog key matches only with its own context
// and kind.
TEST_F(MessageTableTest, RecordRules) {
  std::string upperKey = Key("upper", nullptr, 0);
  for (char &c : upperKey)
    c = static_cast<char>(toupper(c));
  std::string block = kMarker + "\n" +
                      upperKey + "=\"upper case key\"\n" +
                      Key("inner", nullptr, 0) + "=\"say \"hi\" now\"\n" +
                      Key("open", nullptr, 0) + "=\"no closing quote\n" +
                      Key("equals", nullptr, 0) + "\"missing equals\"\n" +
                      " " + Key("indented", nullptr, 0) + "=\"indented\"\n" +
                      Key("dialog", "DLG", 1) + "=\"dialog text\"\n" +
                      Key("last", nullptr, 0) + "=\"" + std::string(300, 'L') + "\"";
  // The NUL ends the block, so the 'z' bytes after it are never read as part of the last record.
  Load(block + std::string(1, '\0') + std::string(100, 'z'));
  EXPECT_EQ(Translate("upper"), "upper") << "keys are compared case-sensitively";
  EXPECT_EQ(Translate("inner"), "say \"hi\" now") << "the cut is at the last quote";
  EXPECT_EQ(Translate("open"), "no closing quote\f") << "runs to the record's end";
  EXPECT_EQ(Translate("equals"), "equals");
  EXPECT_EQ(Translate("indented"), "indented");
  EXPECT_EQ(Translate("dialog"), "dialog") << "kind and context are part of the key";
  EXPECT_EQ(Translate("dialog", "DLG", 1), "dialog text");
  // The last record, without a separator after it, is taken to 255 characters.
  EXPECT_EQ(Translate("last"), std::string(255, 'L'));
}

TEST_F(MessageTableTest, BlockWithoutNulEndsAfter65536Bytes) {
  std::string block = kMarker + "\n" + Key("early", nullptr, 0) + "=\"early\"\n";
  // The dots fill the block to exactly 65,536 bytes, so the "late" record starts just past the
  // part that is read, and size comes out as 65,536.
  block += std::string(65536 - block.size(), '.') + "\n" + Key("late", nullptr, 0) + "=\"late\"\n";
  Load(block + std::string(100, 'z'));
  EXPECT_EQ(Translate("early"), "early");
  EXPECT_EQ(Translate("late"), "late") << "the record beyond 65,536 bytes is not read";
  EXPECT_EQ(messageTable.size, 65536);
}

TEST_F(MessageTableTest, LocalizeCutsToTheDestinationAndWorksInPlace) {
  Load(kMarker + "\n" + Key("long", nullptr, 0) + "=\"" + std::string(100, 'T') + "\"\n" +
       std::string(1, '\0') + std::string(100, 'z'));
  // A destination of 10 bytes holds nine 'T' and the NUL.
  EXPECT_EQ(Translate("long", nullptr, 0, 10), std::string(9, 'T'));
  EXPECT_EQ(Translate("not translated text", nullptr, 0, 5), "not ");
  char buffer[256] = "long";
  // Source and destination may be the same buffer: "long" is replaced by its 100-character
  // translation, and an untranslated text stays as it is.
  Localize(&messageTable, buffer, sizeof(buffer), buffer, nullptr, kMessageString);
  EXPECT_EQ(std::string(buffer), std::string(100, 'T'));
  char english[256] = "english";
  Localize(&messageTable, english, sizeof(english), english, nullptr, kMessageString);
  EXPECT_STREQ(english, "english");
}

TEST_F(MessageTableTest, LayoutDirectionEntrySelectsRightToLeft) {
  struct Case {
    const char *translation;
    bool rtl;
  } cases[] = {{"RTL", true}, {"rtl", false}, {"LTR", false}};
  for (const Case &c : cases) {
    Load(kMarker + "\n" + Key("LTR", "LTR", 1) + "=\"" + c.translation + "\"\n" +
         std::string(100, '\0'));
    EXPECT_EQ(messageTable.rtl, c.rtl) << c.translation;
  }
  // The module's "RTL" resource selects it without any block.
  headlessUi.rtlResource = true;
  // The block is gone here, yet the flag set on the headless UI still makes the table right to
  // left.
  Load(std::string(100, 'x'));
  EXPECT_TRUE(messageTable.rtl);
}

TEST_F(MessageTableTest, LoadTextTranslatesStringTableTexts) {
  Load(kMarker + "\n" + Key("Close", nullptr, 0) + "=\"Schliessen\"\n" +
       Key("Cannot open %s", nullptr, 0) + "=\"%s %s\"\n" +
       Key("Cannot create %s", nullptr, 0) + "=\"Kann %s nicht anlegen\"\n" +
       std::string(100, '\0'));
  // LoadText turns each id into its English text and looks that text up in the table.
  EXPECT_STREQ(LoadText(IDS_CLOSE), "Schliessen");
  EXPECT_STREQ(LoadText(IDS_CANNOT_CREATE), "Kann %s nicht anlegen");
  // A translation that asks for other arguments would read what was never passed.
  EXPECT_STREQ(LoadText(IDS_CANNOT_OPEN), "Cannot open %s");
}

TEST(LoadText, EightRotatingBuffers) {
  // The table is freed so that every text comes back in English.
  FreeMessageTable(&messageTable);
  const char *first = LoadText(IDS_CLOSE);
  std::vector<const char *> seen = {first};
  // Eight calls in all return eight different buffers. The ninth reuses the first, so a pointer
  // kept across eight further calls sees another text.
  for (int i = 0; i < 7; i++)
    seen.push_back(LoadText(IDS_ERROR));
  EXPECT_STREQ(first, "Close") << "still intact after seven further calls";
  for (size_t i = 0; i < seen.size(); i++)
    for (size_t j = i + 1; j < seen.size(); j++)
      EXPECT_NE(seen[i], seen[j]);
  const char *ninth = LoadText(IDS_BYTES);
  EXPECT_EQ(ninth, first);
  EXPECT_STREQ(first, "bytes") << "the ninth call overwrote the first text";
}

TEST(StringTable, TextsAsTheProgramShowsThem) {
  FreeMessageTable(&messageTable);
  struct Case {
    int id;
    const char *text;
  } cases[] = {
      {IDS_SELECT_DESTINATION, "Select destination folder"},
      {IDS_HEADER_CORRUPT, "The file \"%s\" header is corrupt"},
      {IDS_WRITE_ERROR, "Write error in the file %s. Probably the disk is full"},
      {IDS_ERRORS_ENCOUNTERED,
       "Errors encountered while performing the operation\nLook at the information window "
       "for more details"},
      {IDS_DEFAULT_TEXT_6, "created automatically before extraction.</lI></ul>"},
      {105, ""},
      {122, ""},
      {149, ""},
      {99, ""},
      {156, ""},
  };
  // Ids listed with an empty text must give an empty string, not a null pointer.
  for (const Case &c : cases)
    EXPECT_STREQ(LoadText(c.id), c.text) << c.id;
}

TEST(SameFormatArguments, ComparesConversionsInOrder) {
  EXPECT_TRUE(SameFormatArguments("Cannot open %s", "%s kann nicht"));
  // Conversions are compared in order, length modifiers included, while flags and widths are
  // ignored. "%%" counts as no conversion, and neither does a lone '%' at the end.
  EXPECT_TRUE(SameFormatArguments("100%% %d", "%d 100%%"));
  EXPECT_TRUE(SameFormatArguments("%-10s%lu", "%s %5lu"));
  EXPECT_FALSE(SameFormatArguments("%s", "%s %s"));
  EXPECT_FALSE(SameFormatArguments("%s %d", "%d %s"));
  EXPECT_FALSE(SameFormatArguments("%s", "no argument"));
  EXPECT_FALSE(SameFormatArguments("%lu", "%u"));
  EXPECT_TRUE(SameFormatArguments("trailing %", "trailing"));
}

// The packer's translation file and block, read back by the program's loader.
TEST_F(MessageTableTest, PackerBlockRoundTrip) {
  std::string file =
      "\xEF\xBB\xBF# German\r\n"
      "Close=Schliessen\r\n"
      "Errors encountered while performing the operation\\nLook at the information "
      "window for more details=Fehler\\nSiehe Protokoll\n"
      "Cannot open %s=\"%s\" \\= \\\\x \\q kann nicht geoeffnet werden\n"
      "\\#hash=Raute\n"
      "[STARTDLG]\n"
      "=150*100\n"
      "&Install=&Installieren\n"
      "[LTR]\n"
      "LTR=RTL\n"
      "[strings]\n"
      "Error=Fehler\ttab\n";
  std::vector<MessageEntry> entries;
  std::string error;
  ASSERT_TRUE(ParseMessagesFile(file, &entries, &error)) << error;
  ASSERT_EQ(entries.size(), 8u);
  std::string block;
  ASSERT_TRUE(BuildMessagesBlock(entries, &block, &error)) << error;
  EXPECT_EQ(block.compare(0, kMarker.size(), kMarker), 0);
  EXPECT_EQ(block.back(), '\0');
  // The block's only NUL is its last byte, and it holds no form feed; line ends inside it are raw
  // newlines that the loader turns into separators.
  EXPECT_EQ(block.find('\0'), block.size() - 1);
  EXPECT_EQ(block.find('\f'), std::string::npos);

  // Module bytes, then the block, then the archive.
  Load(std::string(30000, 'M') + block + kSignature + std::string(1000, 'A'));
  EXPECT_EQ(Translate("Close"), "Schliessen");
  EXPECT_EQ(Translate("Errors encountered while performing the operation\nLook at the "
                      "information window for more details"),
            "Fehler\nSiehe Protokoll");
  // In the file, "\\=" became "=", "\\\\x" became "\\x", and "\\q" stayed as a backslash and a q.
  EXPECT_EQ(Translate("Cannot open %s"), "\"%s\" = \\x \\q kann nicht geoeffnet werden");
  EXPECT_EQ(Translate("#hash"), "Raute");
  EXPECT_EQ(Translate("", "STARTDLG", 1), "150*100");
  EXPECT_EQ(Translate("&Install", "STARTDLG", 1), "&Installieren");
  EXPECT_EQ(Translate("Error"), "Fehler\ttab");
  EXPECT_TRUE(messageTable.rtl);
}

TEST(MessagesFile, RejectsWhatTheProgramCannotShow) {
  struct Case {
    const char *name;
    std::string file;
  } cases[] = {
      {"NoEquals", "Close\n"},
      {"BadSection", "[STARTDLG\n"},
      {"EmptyStringText", "=x\n"},
      {"FormFeed", "Close=Schlie\fssen\n"},
      {"LongString", "Close=" + std::string(256, 'x') + "\n"},
      {"LongDialogText", "[D]\nOK=" + std::string(1024, 'x') + "\n"},
      {"BlockTooLarge", [] {
         std::string many;
         for (int i = 0; i < 300; i++)
           many += "text " + std::to_string(i) + "=" + std::string(250, 'x') + "\n";
         return many;
       }()},
  };
  // Each case must fail in either parsing or building, and either way it must leave a non-empty
  // error message.
  for (const Case &c : cases) {
    std::vector<MessageEntry> entries;
    std::string block, error;
    bool ok = ParseMessagesFile(c.file, &entries, &error) &&
              BuildMessagesBlock(entries, &block, &error);
    EXPECT_FALSE(ok) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

// zoxpak a -sfx MODULE -messages FILE: the block lands between the module and the
// archive, where the installer finds it, and the archive is still found.
TEST_F(MessageTableTest, PackerPlacesTheBlockInsideAnInstaller) {
  module_image::Options image;
  image.size = 40000;
  std::string module = WriteFile("module.exe", module_image::Image(image));
  std::string translations = WriteFile("de.txt", "Close=Schliessen\n[STARTDLG]\nInstall=Installieren\n");
  std::string payload = WriteFile("payload.txt", "payload");
  std::string installer = folder + "/setup.exe";
  // The paths are single-quoted for the shell; this is the packer's real command line, with the
  // module, the translation file, the installer and the payload.
  std::string command = std::string(ZOXPAK_BINARY) + " a -sfx '" + module + "' -messages '" +
                        translations + "' '" + installer + "' '" + payload + "' 2>&1";
  ASSERT_EQ(system(command.c_str()), 0) << command;
  LoadMessageTable(&messageTable, installer.c_str());
  EXPECT_EQ(Translate("Close"), "Schliessen");
  EXPECT_EQ(Translate("Install", "STARTDLG", 1), "Installieren");
  std::string list = std::string(ZOXPAK_BINARY) + " l '" + installer + "' >/dev/null 2>&1";
  // Listing succeeds only if the packer still finds the archive behind the block.
  EXPECT_EQ(system(list.c_str()), 0) << "the archive behind the block is found";

  // Without a module there is no installer to translate; a bad file names its line.
  std::string bad = WriteFile("bad.txt", "# fine\nno separator here\n");
  struct Case {
    std::string arguments;
    const char *why;
  } cases[] = {
      {"-messages '" + translations + "' '" + folder + "/plain.zox'", "no -sfx"},
      {"-sfx '" + module + "' -messages '" + bad + "' '" + folder + "/bad.exe'", "bad line"},
      {"-sfx '" + module + "' -messages '" + folder + "/absent.txt' '" + folder + "/x.exe'",
       "missing file"},
  };
  for (const Case &c : cases) {
    std::string failing = std::string(ZOXPAK_BINARY) + " a " + c.arguments + " '" + payload +
                          "' >/dev/null 2>&1";
    // Each command must exit with a non-zero status.
    EXPECT_NE(system(failing.c_str()), 0) << c.why;
  }
  // Neither the archive without -sfx nor the installer with a bad line may be left on disk after
  // the failure.
  EXPECT_EQ(access((folder + "/plain.zox").c_str(), F_OK), -1) << "nothing left behind";
  EXPECT_EQ(access((folder + "/bad.exe").c_str(), F_OK), -1);
}

}  // namespace
