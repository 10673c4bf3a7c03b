/*
 * Tests a reader of Windows shortcut files against a published sample, files made by a test
 * writer, and small files assembled byte by byte. The helpers build from the inside out: items go
 * into an ID list, the list goes behind a header borrowed from the sample, and a zero size ends
 * the extra data. Damage tests overwrite single fields at fixed offsets or cut the file short,
 * then expect an unreadable result with a reason. Those offsets hold for the sample's exact bytes
 * and for the writer's present layout, so a change to either must be matched here.
 */
#include "scan/readers/shortcut_reader.h"

#include <gtest/gtest.h>

#include <set>

#include "fakes/shortcut_writer.h"

namespace dw::scan {
namespace {

using fakes::ShortcutSpec;
using fakes::WriteShortcut;

// The text form of the class identifier stored in the root item. Its first three groups are
// little-endian on disk, so the bytes E0 4F D0 20 read as 20D04FE0.
const std::string kThisPc = "{20D04FE0-3AEA-1069-A2D8-08002B30309D}";

// Pairs up hex digits and skips other characters, which lets the dumps contain spaces and line
// breaks. Lowercase letters are skipped too, and an unpaired last digit is dropped.
std::string FromHex(std::string_view hex) {
  std::string bytes;
  int high = -1;
  for (const char c : hex) {
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    if (value < 0) continue;
    if (high < 0) {
      high = value;
    } else {
      bytes += static_cast<char>(high * 16 + value);
      high = -1;
    }
  }
  return bytes;
}

// The sample of the published format description: a shortcut to C:\test\a.txt written by
// Windows Vista (version 7 0xBEEF0004 blocks, ANSI link info, a tracker block).
const std::string kPublishedSample = FromHex(R"(
  4C 00 00 00 01 14 02 00 00 00 00 00 C0 00 00 00 00 00 00 46 9B 00 08 00 20 00 00 00 D0 E9 EE F2
  15 15 C9 01 D0 E9 EE F2 15 15 C9 01 D0 E9 EE F2 15 15 C9 01 00 00 00 00 00 00 00 00 01 00 00 00
  00 00 00 00 00 00 00 00 00 00 00 00 BD 00 14 00 1F 50 E0 4F D0 20 EA 3A 69 10 A2 D8 08 00 2B 30
  30 9D 19 00 2F 43 3A 5C 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 46 00 31 00 00
  00 00 00 2C 39 69 A3 10 00 74 65 73 74 00 00 32 00 07 00 04 00 EF BE 2C 39 65 A3 2C 39 69 A3 26
  00 00 00 03 1E 00 00 00 00 F5 1E 00 00 00 00 00 00 00 00 00 00 74 00 65 00 73 00 74 00 00 00 14
  00 48 00 32 00 00 00 00 00 2C 39 69 A3 20 00 61 2E 74 78 74 00 34 00 07 00 04 00 EF BE 2C 39 69
  A3 2C 39 69 A3 26 00 00 00 2D 6E 00 00 00 00 96 01 00 00 00 00 00 00 00 00 00 00 61 00 2E 00 74
  00 78 00 74 00 00 00 14 00 00 00 3C 00 00 00 1C 00 00 00 01 00 00 00 1C 00 00 00 2D 00 00 00 00
  00 00 00 3B 00 00 00 11 00 00 00 03 00 00 00 81 8A 7A 30 10 00 00 00 00 43 3A 5C 74 65 73 74 5C
  61 2E 74 78 74 00 00 07 00 2E 00 5C 00 61 00 2E 00 74 00 78 00 74 00 07 00 43 00 3A 00 5C 00 74
  00 65 00 73 00 74 00 60 00 00 00 03 00 00 A0 58 00 00 00 00 00 00 00 63 68 72 69 73 2D 78 70 73
  00 00 00 00 00 00 00 40 78 C7 94 47 FA C7 46 B3 56 5C 2D C6 B6 D1 15 EC 46 CD 7B 22 7F DD 11 94
  99 00 13 72 16 87 4A 40 78 C7 94 47 FA C7 46 B3 56 5C 2D C6 B6 D1 15 EC 46 CD 7B 22 7F DD 11 94
  99 00 13 72 16 87 4A 00 00 00 00)");
// Where the sample's parts start.
constexpr std::size_t kSampleLinkInfo = 0x10B;
// The link info is 0x3C bytes long, so the strings begin at 0x10B + 0x3C = 0x147. Two strings
// follow, each a 2-byte count and seven 2-byte characters, which puts the extra data 0x20 bytes
// further on.
constexpr std::size_t kSampleStrings = 0x147;
constexpr std::size_t kSampleExtraData = 0x167;

// Bits above the low 16 are silently cut off, so a caller must keep sizes within 0xFFFF. The
// result has two bytes even for zero.
std::string Le16(std::uint32_t value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}
std::string Le32(std::uint32_t value) {
  return Le16(value & 0xFFFF) + Le16(value >> 16);
}

// Overwrites in place, so the file keeps its length and later offsets stay valid as long as the
// new bytes fit before the end. The copy leaves the caller's bytes untouched.
std::string Patched(std::string bytes, std::size_t at, const std::string& with) {
  return bytes.replace(at, with.size(), with);
}

// UTF-16 little-endian bytes of ASCII text.
std::string Wide(std::string_view ascii) {
  std::string out;
  // The high byte is zero, so a byte such as \xDC also works and becomes U+00DC; the Unicode
  // primary name case relies on that.
  for (const char c : ascii) out += std::string{c, '\0'};
  return out;
}

// A shortcut header with the given link flags, followed by `body`.
std::string LinkFile(std::uint32_t flags, const std::string& body) {
  // The first 0x4C bytes of the sample are its header, with a valid size and class identifier. The
  // flags at 0x14 are replaced because they decide which parts the reader expects in the body.
  const std::string sample = kPublishedSample.substr(0, 0x4C);
  return Patched(sample, 0x14, Le32(flags)) + body;
}

// A shortcut holding only the given ID list items and a terminal item.
std::string IdListFile(const std::string& items) {
  // The stored list size includes the two-byte terminal item. The four zero bytes after the list
  // are the terminal block of the extra data, not part of the list.
  const std::string list = items + Le16(0);
  return LinkFile(0x1, Le16(list.size()) + list + Le32(0));
}

// An item's size counts its own two bytes and the type byte, hence the 3. For the volume item
// below, 3 + 3 + 19 gives 25, or 0x19, the same size as in the sample.
std::string Item(char type, const std::string& rest) {
  return Le16(3 + rest.size()) + type + rest;
}

const std::string kRootThisPc =
    Item('\x1F', FromHex("50 E0 4F D0 20 EA 3A 69 10 A2 D8 08 00 2B 30 30 9D"));
const std::string kVolumeC = Item('\x2F', std::string("C:\\") + std::string(19, '\0'));

// A 0xBEEF0004 block of the given version holding `longName` where that version keeps it.
std::string Beef0004(std::uint16_t version, const std::string& wideLongName) {
  // The fixed part before the long name grew with the block version, so the same name sits at a
  // different offset. The sample's version 7 block for "test" agrees: 0x26 + 8 bytes of name + 4
  // gives its size of 0x32.
  const std::size_t nameOffset = version >= 9   ? 0x2E
                                 : version >= 8 ? 0x2A
                                 : version >= 7 ? 0x26
                                                : 0x14;
  // The size is not known until the name has been added, so a zero holds its place and is patched
  // at the end.
  std::string block = Le16(0) + Le16(version) + Le32(0xBEEF0004);
  block.resize(nameOffset, '\0');
  // The first zero pair ends the name. The second is the block's closing field, which can give the
  // block's offset within the item; the reader must cope with it being zero here.
  block += wideLongName + Le16(0) + Le16(0);
  return Patched(block, 0, Le16(block.size()));
}

// A file entry item: fixed part, the primary name as given, then `tail`.
std::string FileEntry(char type, const std::string& primaryName, const std::string& tail) {
  // Size, type and 11 fixed bytes take 14 bytes, so the primary name starts at offset 14 of the
  // item.
  return Item(type, std::string(11, '\0') + primaryName + tail);
}

// Compares a read shortcut with the spec it was written from. The root is not in the spec: the
// writer is expected to start an ID list with This PC, and without a list the root must be empty.
void ExpectSameFields(const Shortcut& read, const ShortcutSpec& spec) {
  EXPECT_TRUE(read.readable) << read.problem;
  EXPECT_EQ(read.problem, "");
  EXPECT_EQ(read.idListPath, spec.idListPath);
  EXPECT_EQ(read.linkInfoPath, spec.linkInfoPath);
  EXPECT_EQ(read.environmentTarget, spec.environmentTarget);
  EXPECT_EQ(read.name, spec.name);
  EXPECT_EQ(read.relativePath, spec.relativePath);
  EXPECT_EQ(read.workingFolder, spec.workingFolder);
  EXPECT_EQ(read.arguments, spec.arguments);
  EXPECT_EQ(read.iconLocation, spec.iconLocation);
  EXPECT_EQ(read.iconIndex, spec.iconIndex);
  EXPECT_EQ(read.fileAttributes, spec.fileAttributes);
  EXPECT_EQ(read.showCommand, spec.showCommand);
  EXPECT_EQ(read.idListRoot, spec.idListPath.empty() ? "" : kThisPc);
}

// A command line hidden behind a document's name, with nearly every field filled. It is the base
// for the round trip, cut and padding tests; the environment target matters there because it adds
// an extra data block.
ShortcutSpec WormSpec() {
  ShortcutSpec spec;
  spec.idListPath = "C:\\Windows\\System32\\cmd.exe";
  spec.linkInfoPath = "C:\\Windows\\System32\\cmd.exe";
  spec.environmentTarget = "%windir%\\system32\\cmd.exe";
  spec.relativePath = "..\\..\\..\\Windows\\System32\\cmd.exe";
  spec.workingFolder = "%CD%";
  spec.arguments = "/c start helper.vbe&start Holiday\" \"Photos.docx&exit";
  spec.iconLocation = "%SystemRoot%\\system32\\SHELL32.dll";
  spec.iconIndex = 4;
  spec.showCommand = 7;
  return spec;
}

TEST(ReadShortcut, ReadsThePublishedSample) {
  const Shortcut read = ReadShortcut(kPublishedSample);
  ASSERT_TRUE(read.readable) << read.problem;
  // The flags announce the parts that follow. Bit 0x4, for a name, is clear in 0x9B, which is why
  // the name is empty below, and 0x80 marks the strings as UTF-16.
  EXPECT_EQ(read.linkFlags, 0x0008009Bu);
  EXPECT_EQ(read.fileAttributes, 0x20u);
  EXPECT_EQ(read.showCommand, 1u);
  EXPECT_EQ(read.idListRoot, kThisPc);
  EXPECT_EQ(read.idListPath, "C:\\test\\a.txt");
  EXPECT_EQ(read.linkInfoPath, "C:\\test\\a.txt");
  EXPECT_EQ(read.relativePath, ".\\a.txt");
  EXPECT_EQ(read.workingFolder, "C:\\test");
  EXPECT_EQ(read.name, "");
  EXPECT_EQ(read.environmentTarget, "");
  // The ID list and the link info give the same path, so it is listed once, followed by the
  // relative path.
  EXPECT_EQ(read.Targets(), (std::vector<std::string>{"C:\\test\\a.txt", ".\\a.txt"}));
}

TEST(ReadShortcut, ReadsBackWhatTheWriterWrote) {
  // Starts from a default spec and applies one change, so a case states just the fields it cares
  // about.
  const auto spec = [](auto change) {
    ShortcutSpec s;
    change(s);
    return s;
  };
  const ShortcutSpec cases[] = {
      WormSpec(),
      spec([](ShortcutSpec&) {}),
      spec([](ShortcutSpec& s) { s.idListPath = "D:\\"; }),
      spec([](ShortcutSpec& s) {
        s.idListPath = "E:\\Program Files\\Zoë's Ünïcode Folder\\файл 😀 long.name.text";
        s.linkInfoPath = s.idListPath;
        s.environmentTarget = "%USERPROFILE%\\Документы\\😀.txt";
        s.name = "Tab\tand \xF0\x9F\x98\x80 and €";
        // The bytes E2 80 AE are U+202E, which reverses the display of the text after it. The
        // reader must hand it back as stored, not strip it.
        s.arguments = "/q \"quoted\" \xE2\x80\xAEtxt.exe";
        // A negative index checks that the 32-bit field is read as signed.
        s.iconIndex = -3;
      }),
      spec([](ShortcutSpec& s) {  // ANSI: everything in Windows-1252 comes back whole
        s.unicode = false;
        s.idListPath = "C:\\Données\\résumé €.txt";
        s.linkInfoPath = "C:\\Données\\résumé €.txt";
        s.environmentTarget = "%TEMP%\\ß.txt";
        s.name = "Café “quoted” — dash";
        s.workingFolder = "C:\\Données";
        s.iconLocation = "shell32.dll";
      }),
      spec([](ShortcutSpec& s) {
        // A share path takes the network part of the link info instead of the local base path, and
        // it differs from the ID list path so that a mix-up of the two would show.
        s.linkInfoPath = "\\\\server\\share\\dir\\file.exe";
        s.fileAttributes = 0x10;
        s.idListPath = "Z:\\folder";
      }),
      spec([](ShortcutSpec& s) {
        s.unicode = false;
        s.linkInfoPath = "\\\\server\\share";
      }),
  };
  for (const ShortcutSpec& c : cases) {
    SCOPED_TRACE(c.idListPath + " | " + c.linkInfoPath + " | " + c.name);
    ExpectSameFields(ReadShortcut(WriteShortcut(c)), c);
  }
}

TEST(ReadShortcut, AnsiStringsLoseWhatWindows1252Lacks) {
  ShortcutSpec spec;
  spec.unicode = false;
  spec.linkInfoPath = "C:\\Документы\\a😀.txt";
  spec.idListPath = spec.linkInfoPath;  // the ID list keeps long names in UTF-16 anyway
  spec.arguments = "é ж";
  const Shortcut read = ReadShortcut(WriteShortcut(spec));
  ASSERT_TRUE(read.readable) << read.problem;
  EXPECT_EQ(read.linkFlags & 0x80u, 0u);
  // Nine Cyrillic letters become nine question marks. The emoji becomes a single one, although it
  // takes two UTF-16 units, so the loss is counted per character.
  EXPECT_EQ(read.linkInfoPath, "C:\\?????????\\a?.txt");
  EXPECT_EQ(read.idListPath, spec.idListPath);
  EXPECT_EQ(read.arguments, "é ?");
}

// Flag 0x20 announces arguments and 0x80 makes them UTF-16. The leading count is in units, not
// bytes: 3 means six bytes with 0x80 set and three without.
TEST(ReadShortcut, DecodesStringDataAsStored) {
  struct Case {
    std::uint32_t flags;
    std::string stored;
    std::string arguments;
  };
  // The units D83D DE00 form one emoji, while the same units swapped are two lone surrogates and
  // give two U+FFFD. In the ANSI case byte 81 has no character in Windows-1252 and becomes U+FFFD
  // as well.
  const Case cases[] = {
      {0xA0, Le16(3) + Wide("a") + FromHex("00 D8") + Wide("b"),
       "a\xEF\xBF\xBD"
       "b"},
      {0xA0, Le16(2) + FromHex("3D D8 00 DE"), "\xF0\x9F\x98\x80"},
      {0xA0, Le16(2) + FromHex("00 DE 3D D8"), "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {0xA0, Le16(3) + Wide("a") + Le16(0) + Wide("b"), "a"},  // Windows stops at a NUL
      {0x20, Le16(5) + FromHex("80 81 E9 9F 41"), "€\xEF\xBF\xBDéŸA"},
      {0x20, Le16(3) + FromHex("41 00 42"), "A"},
      {0x20, Le16(0), ""},
  };
  for (const Case& c : cases) {
    const Shortcut read = ReadShortcut(LinkFile(c.flags, c.stored + Le32(0)));
    ASSERT_TRUE(read.readable) << read.problem;
    EXPECT_EQ(read.arguments, c.arguments);
  }
}

TEST(ReadShortcut, PrefersTheUnicodeEnvironmentTargetAndStopsAtNul) {
  // The block size 0x314 is 788: 8 bytes of size and signature, 260 bytes of ANSI text and 520
  // bytes of UTF-16 text.
  std::string block = Le32(0x314) + Le32(0xA0000001) + "C:\\ansi.exe";
  block.resize(8 + 260, '\0');
  // The 11 characters of the wide path take 22 bytes, so the padding fills the buffer to exactly
  // 520.
  const std::string withWide = block + Wide("C:\\wide.exe") + std::string(520 - 22, '\0');
  const std::string ansiOnly = block + std::string(520, '\0');
  EXPECT_EQ(ReadShortcut(LinkFile(0, withWide + Le32(0))).environmentTarget, "C:\\wide.exe");
  // An empty wide buffer does not win: the reader falls back to the ANSI text.
  EXPECT_EQ(ReadShortcut(LinkFile(0, ansiOnly + Le32(0))).environmentTarget, "C:\\ansi.exe");
  // A buffer filled to its end without a NUL is read to its end, no further.
  std::string full = Le32(0x314) + Le32(0xA0000007) + std::string(260, 'a');
  full += Wide(std::string(260, 'b')) + Le32(0);
  const Shortcut read = ReadShortcut(LinkFile(0, full));
  ASSERT_TRUE(read.readable) << read.problem;
  EXPECT_EQ(read.iconEnvironment, std::string(260, 'b'));
}

TEST(ReadShortcut, BuildsTheIdListPathFromTheItemsItKnows) {
  const std::string longName = Wide("Long Name.txt");
  // The second NUL pads the name to 14 bytes, so the extension block starts at the even offset 28.
  const std::string shortName = std::string("LONGNA~1.TXT") + '\0' + '\0';
  struct Case {
    const char* what;
    std::string items;
    std::string path;
  };
  // In the second-name case the block is not right behind the primary name; the item's last two
  // bytes give its offset, 14 + 2 + 7 = 23, past "A" and "SECOND" with their NULs. In the case of
  // a name without end, "xx" replaces the NUL and is read as the unit 0x7878, which is E7 A1 B8 in
  // UTF-8.
  const Case cases[] = {
      {"v3 long name", kRootThisPc + kVolumeC + FileEntry('\x32', shortName, Beef0004(3, longName)),
       "C:\\Long Name.txt"},
      {"v7", kVolumeC + FileEntry('\x32', shortName, Beef0004(7, longName)), "C:\\Long Name.txt"},
      {"v8", kVolumeC + FileEntry('\x32', shortName, Beef0004(8, longName)), "C:\\Long Name.txt"},
      {"v9", kVolumeC + FileEntry('\x32', shortName, Beef0004(9, longName)), "C:\\Long Name.txt"},
      {"no long name before v3", kVolumeC + FileEntry('\x32', shortName, Beef0004(2, longName)),
       "C:\\LONGNA~1.TXT"},
      {"no extension block",
       kVolumeC + FileEntry('\x31', "DIR\0", "") + FileEntry('\x32', shortName, ""),
       "C:\\DIR\\LONGNA~1.TXT"},
      {"Unicode primary name",
       kVolumeC + FileEntry('\x36',
                            Wide("\xDC"
                                 "ber") +
                                Le16(0),
                            ""),
       "C:\\\xC3\x9C"
       "ber"},
      {"a second name before the block, found through the item's last bytes",
       kVolumeC + FileEntry('\x32', std::string("A") + '\0' + "SECOND" + '\0',
                            Beef0004(9, longName).substr(0, 0x2E + longName.size() + 2) +
                                Le16(14 + 2 + 7)),
       "C:\\Long Name.txt"},
      {"a long name without end stops at its block",
       kVolumeC + FileEntry('\x32', shortName,
                            Patched(Beef0004(9, longName), 0x2E + longName.size(), "xx")),
       "C:\\Long Name.txt\xE7\xA1\xB8"},
      {"unknown items add nothing",
       kVolumeC + Item('\x99', "junk") + Item('\x00', "") + Le16(2) +
           FileEntry('\x32', "A.TXT\0", ""),
       "C:\\A.TXT"},
      {"a volume without a name",
       Item('\x2E', std::string(16, '\x11')) + FileEntry('\x32', "A.TXT\0", ""), "A.TXT"},
      {"a network share",
       Item('\x43', std::string("\x01\x80", 2) + "\\\\srv\\share" + '\0') +
           FileEntry('\x32', "A.TXT\0", ""),
       "\\\\srv\\share\\A.TXT"},
      {"a file entry too short for a name", kVolumeC + Item('\x32', std::string(10, '\0')), "C:\\"},
      {"a primary name without end", kVolumeC + Item('\x32', std::string(11, '\0') + "ABC"),
       "C:\\ABC"},
      {"only the root", kRootThisPc, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Shortcut read = ReadShortcut(IdListFile(c.items));
    ASSERT_TRUE(read.readable) << read.problem;
    EXPECT_EQ(read.idListPath, c.path);
  }
}

// The list size leaves no room for a terminal item, so reaching the end of the list must end it
// just as well. With no root item the root stays empty.
TEST(ReadShortcut, ReadsAnIdListThatFillsItsSizeWithoutTerminal) {
  const std::string items = kVolumeC + FileEntry('\x32', "A.TXT\0", "");
  const Shortcut read = ReadShortcut(LinkFile(0x1, Le16(items.size()) + items + Le32(0)));
  ASSERT_TRUE(read.readable) << read.problem;
  EXPECT_EQ(read.idListPath, "C:\\A.TXT");
  EXPECT_EQ(read.idListRoot, "");
}

TEST(ReadShortcut, ReadsTheLargestIdListItemByItem) {
  std::string items;
  while (items.size() + 4 + 2 <= 0xFFFF) items += Item('\x99', "x");
  // The loop stops at 16383 items of 4 bytes, 65532 in all. The terminal item makes it 65534,
  // which still fits the 16-bit size; four bytes more would wrap.
  const Shortcut read = ReadShortcut(IdListFile(items));
  EXPECT_TRUE(read.readable) << read.problem;
}

// Every cut of a good file fails with a reason, except cuts at the very ends of the extra data
// blocks: a missing terminal block is forgiven.
void ExpectEveryCutFails(const std::string& file, const std::set<std::size_t>& readableCuts) {
  for (std::size_t length = 0; length < file.size(); ++length) {
    const Shortcut read = ReadShortcut(std::string_view(file).substr(0, length));
    EXPECT_EQ(read.readable, readableCuts.count(length) == 1) << "cut at " << length;
    // A reason and success exclude each other: the problem text is empty exactly when the file was
    // readable.
    EXPECT_EQ(read.problem.empty(), read.readable) << "cut at " << length;
  }
}

TEST(ReadShortcut, FailsOnEveryCutOfAGoodFile) {
  // The two readable cuts are where the tracker block starts and just before the 4-byte terminal
  // block. A cut inside a block still fails.
  ExpectEveryCutFails(kPublishedSample, {kSampleExtraData, kPublishedSample.size() - 4});
  const std::string worm = WriteShortcut(WormSpec());
  // The writer puts the 0x314-byte environment block last before the terminal, so the cuts on
  // either side of it are readable.
  ExpectEveryCutFails(worm, {worm.size() - 4 - 0x314, worm.size() - 4});
  ShortcutSpec network;
  network.linkInfoPath = "\\\\server\\share\\x.exe";
  const std::string share = WriteShortcut(network);
  // Without an environment target there is no extra data block, and a single readable cut remains.
  ExpectEveryCutFails(share, {share.size() - 4});
}

// A worm pads its shortcut past any size a reader might refuse: Windows reads it all the same,
// so does the reader, keeping only what Windows keeps.
TEST(ReadShortcut, ReadsAShortcutPaddedPastAnySizeAsWindowsDoes) {
  const Shortcut plain = ReadShortcut(WriteShortcut(WormSpec()));
  ASSERT_TRUE(plain.readable);
  std::string after = WriteShortcut(WormSpec());
  // Three MiB of zeros after the terminal block must be ignored, as reading ends there.
  after.resize(after.size() + (3u << 20), '\0');  // after the terminal block
  std::string inside = WriteShortcut(WormSpec());
  // An unknown extra data block of 3 MiB before the environment block.
  const std::size_t extra = inside.size() - 4 - 0x314;
  // The size field counts itself and the signature, hence the 8. The reader has to step over this
  // unknown block by its size to reach the environment block behind it.
  std::string block = Le32(8 + (3u << 20)) + Le32(0xA0000099) + std::string(3u << 20, 'x');
  inside.insert(extra, block);
  for (const std::string* file : {&after, &inside}) {
    const Shortcut read = ReadShortcut(*file);
    ASSERT_TRUE(read.readable) << read.problem;
    EXPECT_EQ(read.arguments, plain.arguments);
    EXPECT_EQ(read.environmentTarget, plain.environmentTarget);
    EXPECT_EQ(read.linkInfoPath, plain.linkInfoPath);
  }
  // A block that claims more than the file holds is still refused.
  std::string cut = inside.substr(0, extra + 16);
  // Sixteen bytes of the big block are left while its size field still claims more than 3 MiB.
  EXPECT_FALSE(ReadShortcut(cut).readable);
}

// Damages one place of a valid file at a time, so a refusal points to the check for that field.
TEST(ReadShortcut, RejectsHostileSizesAndOffsets) {
  const std::size_t info = kSampleLinkInfo;
  struct Case {
    const char* what;
    std::size_t at;
    std::string with;
  };
  // Several values miss their limit by one. The ID list is 0xBD bytes and an item claims 0xBE; the
  // link info is 0x3C bytes and its header claims 0x3D; 0x64 bytes remain from the extra data on
  // and a block claims 0x65. The last case relabels the 0x60-byte tracker block as an environment
  // block, which needs 0x314.
  const Case cases[] = {
      {"header size", 0, Le32(0x4D)},
      {"class identifier", 19, "\x47"},
      {"ID list past the file", 0x4C, Le16(0xFFFF)},
      {"ID list of one byte", 0x4C, Le16(1)},
      {"item of size one", 0x4E, Le16(1)},
      {"item past its list", 0x4E, Le16(0xBE)},
      {"last item past its list", 0x109, Le16(3)},
      {"link info past the file", info, Le32(0xFFFFFFFF)},
      {"link info smaller than its header", info, Le32(0x1B)},
      {"link info header too small", info + 4, Le32(0x1B)},
      {"link info header past it", info + 4, Le32(0x3D)},
      {"link info header huge", info + 4, Le32(0xFFFFFFFF)},
      {"base path offset huge", info + 0x10, Le32(0xFFFFFFFF)},
      {"base path offset at the end", info + 0x10, Le32(0x3C)},
      {"base path offset in the header", info + 0x10, Le32(0x04)},
      {"suffix offset at the end", info + 0x18, Le32(0x3C)},
      {"suffix without end", info + 0x3B, "x"},
      {"string count huge", kSampleStrings, Le16(0xFFFF)},
      {"extra block huge", kSampleExtraData, Le32(0xFFFFFFFF)},
      {"extra block past the file", kSampleExtraData, Le32(0x65)},
      {"extra block without room for a signature", kSampleExtraData, Le32(5)},
      {"environment block too short", kSampleExtraData, Le32(0x60) + Le32(0xA0000001)},
  };
  for (const Case& c : cases) {
    const Shortcut read = ReadShortcut(Patched(kPublishedSample, c.at, c.with));
    EXPECT_FALSE(read.readable) << c.what;
    EXPECT_FALSE(read.problem.empty()) << c.what;
    EXPECT_EQ(read.idListPath, "") << c.what;  // nothing half-read is kept
  }
  // Values at their limits are fine.
  const Case fine[] = {
      {"item filling its list", 0x109, Le16(2)},
      {"base path offset at the empty suffix", info + 0x10, Le32(0x3B)},
      {"terminal block of size three", kSampleExtraData, Le32(3)},
      {"unknown item type", 0x7D, "\x99"},
  };
  for (const Case& c : fine) {
    EXPECT_TRUE(ReadShortcut(Patched(kPublishedSample, c.at, c.with)).readable) << c.what;
  }
  // Offset 0x7D is the type byte of the "test" folder's item. As an unknown type it is skipped, so
  // the path loses that folder but the file stays readable.
  EXPECT_EQ(ReadShortcut(Patched(kPublishedSample, 0x7D, "\x99")).idListPath, "C:\\a.txt");
}

TEST(ReadShortcut, RejectsHostileUnicodeAndNetworkLinkInfo) {
  ShortcutSpec local;
  local.linkInfoPath = "C:\\x.exe";
  ShortcutSpec network;
  network.linkInfoPath = "\\\\server\\share\\x.exe";
  const std::string localFile = WriteShortcut(local);
  const std::string networkFile = WriteShortcut(network);
  const std::size_t info = 0x4C;         // no ID list before the link info
  // The link info header is 0x24 bytes here, because it also holds the two Unicode offsets at 0x1C
  // and 0x20.
  const std::size_t link = info + 0x24;  // the writer puts the network part first
  struct Case {
    const char* what;
    // A reference avoids copying the file into each row; the two strings must outlive the table.
    const std::string& file;
    std::size_t at;
    std::string with;
  };
  // For the last-byte case, the file size less the 4-byte terminal and the header gives the link
  // info's length, and one less is its last byte. A 16-bit character cannot fit there.
  const Case cases[] = {
      {"Unicode base path offset huge", localFile, info + 0x1C, Le32(0xFFFFFFFE)},
      {"Unicode base path at the last byte", localFile, info + 0x1C,
       Le32(localFile.size() - 4 - info - 1)},
      {"Unicode suffix offset in the header", localFile, info + 0x20, Le32(0x20)},
      {"network part outside", networkFile, info + 0x14, Le32(0xFFFFFFF0)},
      {"network part in the header", networkFile, info + 0x14, Le32(0x10)},
      {"network part too small", networkFile, link, Le32(0x13)},
      {"network part past the link info", networkFile, link, Le32(0x1000)},
      {"network part without room for Unicode offsets", networkFile, link, Le32(0x14)},
      {"network name offset huge", networkFile, link + 8, Le32(0xFFFFFFFF)},
      {"network Unicode name offset huge", networkFile, link + 0x14, Le32(0x7FFFFFFF)},
  };
  for (const Case& c : cases) {
    // Proves the file was good before the patch, so the failure below comes from the patched field
    // alone.
    ASSERT_TRUE(ReadShortcut(c.file).readable) << c.what;
    const Shortcut read = ReadShortcut(Patched(c.file, c.at, c.with));
    EXPECT_FALSE(read.readable) << c.what;
    EXPECT_FALSE(read.problem.empty()) << c.what;
  }
}

// The order is link info, ID list, environment target, relative path. Paths that differ only in
// letter case count as one, and the spelling of the earlier source is kept.
TEST(ShortcutTargets, ListsEachPathOnceMostTrustworthyFirst) {
  Shortcut shortcut;
  EXPECT_TRUE(shortcut.Targets().empty());
  shortcut.relativePath = ".\\x.exe";
  shortcut.environmentTarget = "%windir%\\x.exe";
  shortcut.idListPath = "c:\\windows\\X.EXE";
  shortcut.linkInfoPath = "C:\\Windows\\x.exe";
  EXPECT_EQ(shortcut.Targets(),
            (std::vector<std::string>{"C:\\Windows\\x.exe", "%windir%\\x.exe", ".\\x.exe"}));
  shortcut.linkInfoPath = "";
  shortcut.environmentTarget = ".\\X.exe";
  EXPECT_EQ(shortcut.Targets(), (std::vector<std::string>{"c:\\windows\\X.EXE", ".\\X.exe"}));
}

// A name that already fits 8.3 stays as it is. Otherwise spaces and inner dots go, non-ASCII
// letters become "_", and the stem is cut to six characters before "~1": "a b.tar.gz" gives
// ABTAR~1.GZ.
TEST(WriteShortcut, KeepsShortNamesBesideTheLongOnes) {
  ShortcutSpec spec;
  spec.idListPath = "C:\\Program Files\\ok.txt\\a b.tar.gz\\ünï.c";
  const std::string file = WriteShortcut(spec);
  for (const char* name : {"PROGRA~1", "ok.txt", "ABTAR~1.GZ", "_N_~1.C"}) {
    // Searching with the NUL matches the single-byte short name; the long name beside it is
    // UTF-16, with a zero after each ASCII letter, and cannot match.
    EXPECT_NE(file.find(std::string(name) + '\0'), std::string::npos) << name;
  }
}

TEST(WriteShortcut, RefusesWhatTheFormatCannotHold) {
  const auto write = [](auto change) {
    ShortcutSpec spec;
    change(spec);
    // The spec is captured by value because the returned function runs after this one has ended.
    // The writer is thus called inside EXPECT_THROW, by the second pair of parentheses.
    return [spec] { WriteShortcut(spec); };
  };
  EXPECT_THROW(write([](ShortcutSpec& s) { s.idListPath = "relative\\x"; })(),
               std::invalid_argument);
  EXPECT_THROW(write([](ShortcutSpec& s) { s.idListPath = "C:\\a\\\\b"; })(),
               std::invalid_argument);
  EXPECT_THROW(write([](ShortcutSpec& s) { s.linkInfoPath = "\\\\server"; })(),
               std::invalid_argument);
  // 260 characters leave no room for a NUL in the 260-byte buffer.
  EXPECT_THROW(write([](ShortcutSpec& s) { s.environmentTarget = std::string(260, 'x'); })(),
               std::length_error);
  // 65536 is one more than the 16-bit string count can hold; cut to 16 bits it would be stored as
  // 0.
  EXPECT_THROW(write([](ShortcutSpec& s) { s.arguments = std::string(65536, 'x'); })(),
               std::length_error);
}

}  // namespace
}  // namespace dw::scan
