#include <gtest/gtest.h>

#include "data_test_support.h"
#include "zip_bytes.h"

namespace {

using Archive = DataLayerTest;

DataArchive* OpenBytes(const std::string& bytes, bool prefixNames = false) {
  WriteFile("test.dat", bytes);
  return OpenArchive("test.dat", prefixNames);
}

std::string ReadWhole(const std::string& name) {
  ArchiveFile file;
  OpenArchiveFile(file, name);
  std::string bytes(ArchiveFileSize(file), '\0');
  bytes.resize(ReadArchiveFile(file, bytes.data(), bytes.size()));
  CloseArchiveFile(file);
  return bytes;
}

}  // namespace

TEST_F(Archive, NamesMatchWithoutRegardToCaseOrSeparator) {
  ASSERT_TRUE(OpenBytes(LocalHeader({"scr/script_pelkin.ini", "[S]"}) + DirectoryEnd("")));
  for (const char* name : {"scr\\script_pelkin.ini", "SCR\\SCRIPT_PELKIN.INI", "scr/SCRIPT_pelkin.ini"}) {
    EXPECT_EQ(ReadWhole(name), "[S]") << name;
  }
  EXPECT_EQ(NormalizeArchiveName("a/b\\c-\xe4z"), "A\\B\\C-\xe4Z");
}

TEST_F(Archive, DiskFileWinsOverTheArchive) {
  ASSERT_TRUE(OpenBytes(LocalHeader({"scr/script_pelkin.ini", "from archive"}) + DirectoryEnd("")));
  WriteFile("Scr/Script_Pelkin.ini", "from disk");
  EXPECT_EQ(ReadWhole("SCR\\SCRIPT_PELKIN.INI"), "from disk");
  // Folders and hidden files on disk are not files to serve.
  std::filesystem::remove("Scr/Script_Pelkin.ini");
  std::filesystem::create_directories("scr/script_pelkin.ini");
  EXPECT_EQ(ReadWhole("SCR\\SCRIPT_PELKIN.INI"), "from archive");
}

TEST_F(Archive, DiskLookupMatchesEachComponent) {
  WriteFile("Data/Sub/File.Bin", "x");
  WriteFile(".hidden", "h");
  const struct {
    const char* name;
    bool found;
  } cases[] = {
      {"DATA\\SUB\\FILE.BIN", true}, {"data/sub/file.bin", true}, {"DATA\\\\SUB\\FILE.BIN", true},
      {"DATA\\SUB", false},          {"DATA\\FILE.BIN", false},   {".HIDDEN", false},
      {"", false},
  };
  for (const auto& c : cases) {
    ArchiveFile file;
    OpenArchiveFile(file, c.name);
    EXPECT_EQ(file.kind == ArchiveFile::Kind::kDisk, c.found) << c.name;
    EXPECT_EQ(ArchiveError(), c.found ? 0 : kArchiveNotFound) << c.name;
    if (c.found) CloseArchiveFile(file);
  }
}

TEST_F(Archive, ArchivesAreSearchedInOpeningOrder) {
  WriteFile("one.dat", LocalHeader({"a.txt", "one"}) + DirectoryEnd(""));
  WriteFile("two.dat", LocalHeader({"a.txt", "two"}) + LocalHeader({"b.txt", "two b"}) + DirectoryEnd(""));
  ASSERT_TRUE(OpenArchive("one.dat", false));
  ASSERT_TRUE(OpenArchive("two.dat", true));
  EXPECT_EQ(ReadWhole("A.TXT"), "one");
  ArchiveFile unprefixed;
  OpenArchiveFile(unprefixed, "B.TXT");
  EXPECT_EQ(ArchiveError(), kArchiveNotFound);
  EXPECT_EQ(ReadWhole("TWO\\B.TXT"), "two b");  // prefixNames puts the archive's name in front
}

TEST_F(Archive, MissingNamesAndArchives) {
  EXPECT_EQ(OpenArchive("absent.dat", false), nullptr);
  EXPECT_EQ(ArchiveError(), ENOENT);
  EXPECT_TRUE(OpenArchives().empty());
  ArchiveFile file;
  OpenArchiveFile(file, "NOWHERE.BIN");
  EXPECT_EQ(ArchiveError(), kArchiveNotFound);
  EXPECT_EQ(ArchiveFileSize(file), 0u);
  char byte;
  EXPECT_EQ(ReadArchiveFile(file, &byte, 1), 0u);
  EXPECT_EQ(ArchiveError(), kArchiveNotOpen);
  CloseArchiveFile(file);
  EXPECT_EQ(ArchiveError(), kArchiveNotOpen);
}

TEST_F(Archive, StoredAndDeflatedGiveTheSameBytes) {
  const std::string text = SampleText(100000, 7);
  ASSERT_TRUE(OpenBytes(LocalHeader({"stored.txt", text, 0}) +
                        LocalHeader({"deflated.txt", RawDeflate(text), 8, uint32_t(text.size())}) +
                        DirectoryEnd("")));
  EXPECT_EQ(ReadWhole("STORED.TXT"), text);
  EXPECT_EQ(ReadWhole("DEFLATED.TXT"), text);
  for (const char* name : {"STORED.TXT", "DEFLATED.TXT"}) {
    for (uint32_t at : {0u, 1u, 32767u, 32768u, 65536u, 99990u, 100000u}) {
      EXPECT_EQ(ReadAtPosition(name, at, 64), text.substr(at, 64)) << name << " at " << at;
    }
  }
}

TEST_F(Archive, SeekAndPositionStayInsideTheEntry) {
  ASSERT_TRUE(OpenBytes(LocalHeader({"f.txt", "0123456789"}) + DirectoryEnd("")));
  ArchiveFile file;
  OpenArchiveFile(file, "F.TXT");
  EXPECT_EQ(ArchiveFilePosition(file), 0u);
  SeekArchiveFile(file, 11);
  EXPECT_EQ(ArchiveError(), kArchiveSeekPastEnd);
  EXPECT_EQ(ArchiveFilePosition(file), 0u);
  SeekArchiveFile(file, 7);
  char bytes[8] = {};
  EXPECT_EQ(ReadArchiveFile(file, bytes, 8), 3u);  // only what remains
  EXPECT_EQ(std::string(bytes, 3), "789");
  EXPECT_EQ(ArchiveFilePosition(file), 10u);
  EXPECT_EQ(ReadArchiveFile(file, bytes, 8), 0u);
  CloseArchiveFile(file);
}

// Damaged directories keep the entries before the damage, record why the scan stopped and say on
// stderr what was dropped.
TEST_F(Archive, DirectoryScanStopsAtDamage) {
  const std::string good = LocalHeader({"good.txt", "good"});
  LocalEntry overlong{"big.txt", "abc"};
  overlong.compressedSize = 1000;  // data would run past the end of the file
  LocalEntry longName{std::string(256, 'n'), "x"};
  LocalEntry longExtra{"e.txt", "x"};
  longExtra.extra = std::string(256, '\0');
  LocalEntry lyingName{"n.txt", ""};
  lyingName.nameLength = 200;
  // What an ordinary zip tool writes when it cannot seek back: the sizes follow the data, in a
  // data descriptor, or the local header holds ZIP64 markers.
  LocalEntry streamed{"s.txt", RawDeflate("streamed") + "PK\x07\x08" + std::string(12, '\0'), 8, 0};
  streamed.compressedSize = 0;
  streamed.flags = 8;
  LocalEntry described{"d.txt", "stored"};
  described.flags = 8;
  std::string zip64 = LocalHeader({"z.txt", "zz"});
  zip64.replace(18, 8, 8, '\xFF');  // both sizes
  const struct {
    const char* what;
    std::string bytes;
    uint32_t entries;
    int32_t error;
    const char* message;  // on stderr; empty: nothing is said
  } cases[] = {
      {"not a zip", "MZ\x90\x00 some other file", 0, kArchiveBadSignature, "at offset 0"},
      {"foreign file", "GIF89a", 0, kArchiveBadSignature, "no local header (signature 0x38464947)"},
      {"empty file", "", 0, kArchiveBadSignature, "is an empty file"},
      {"truncated header", good + LocalHeader({"t.txt", "t"}).substr(0, 20), 1,
       kArchiveBadSignature, "a local header cut by the end of the file"},
      {"name runs past the end", good + LocalHeader(lyingName), 1, kArchiveBadSignature,
       "name cut"},
      {"data past the end", good + LocalHeader(overlong), 1, kArchiveBadSignature,
       "entry \"big.txt\" claims 1000 bytes"},
      {"name too long", good + LocalHeader(longName) + DirectoryEnd(""), 1, kArchiveNameTooLong,
       "name of 256 bytes"},
      {"extra too long", good + LocalHeader(longExtra) + DirectoryEnd(""), 1, kArchiveExtraTooLong,
       "entry \"e.txt\" has an extra field of 256 bytes"},
      {"streamed", good + LocalHeader(streamed) + good + DirectoryEnd(""), 1, kArchiveBadSignature,
       "entry \"s.txt\" keeps its sizes after its data"},
      {"data descriptor", good + LocalHeader(described) + "PK\x07\x08" + std::string(12, '\0') +
       DirectoryEnd(""), 2, kArchiveBadSignature, "a data descriptor"},
      {"zip64", good + zip64 + DirectoryEnd(""), 1, kArchiveBadSignature,
       "entry \"z.txt\" claims 4294967295 bytes of data, past the end of the file (ZIP64"},
      {"no central directory", good, 1, kArchiveBadSignature, ""},
      {"no end record", good + LocalHeader({"b.txt", "b"}) + "PK\x01\x02", 2, kArchiveOk, ""},
      {"ordinary comment", good + DirectoryEnd("made by hand"), 1, kArchiveForeignComment, ""},
      {"comment past the end", good + DirectoryEnd("QXR", 400), 1, kArchiveForeignComment, ""},
  };
  for (const auto& c : cases) {
    CloseAllArchives();
    testing::internal::CaptureStderr();
    const DataArchive* archive = OpenBytes(c.bytes);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(archive) << c.what;
    EXPECT_EQ(archive->entryCount, c.entries) << c.what;
    EXPECT_EQ(ArchiveError(), c.error) << c.what;
    if (c.entries > 0) {
      EXPECT_EQ(ReadWhole("GOOD.TXT"), "good") << c.what;
    }
    if (*c.message == '\0') {
      EXPECT_EQ(said, "") << c.what;
    } else {
      EXPECT_NE(said.find(c.message), std::string::npos) << c.what << "\n" << said;
      EXPECT_NE(said.find("test.dat"), std::string::npos) << c.what << "\n" << said;
    }
  }
}

TEST_F(Archive, UnreadableDataDeliversNothingAndSaysWhy) {
  const std::string text = SampleText(5000, 3);
  std::string distanceTooFar = RawDeflate(std::string(300, 'a'));
  const struct {
    const char* what;
    LocalEntry entry;
    int32_t error;
  } cases[] = {
      {"method 12", {"e", text, 12}, kArchiveBadMethod},
      {"invalid block type", {"e", "\x07\x00\x00\x00", 8, 100}, kArchiveInflateBadBlockType},
      // A fixed-code block whose first symbol is a match: nothing to copy from yet.
      {"distance too far back", {"e", std::string("\x03\x02\x00", 3), 8, 100}, kArchiveInflateBadData},
      {"stored length mismatch", {"e", std::string("\x01\x05\x00\x00\x00hello", 10), 8, 5}, kArchiveInflateBadData},
      {"truncated stream", {"e", RawDeflate(text).substr(0, 100), 8, 5000}, kArchiveInflateFailed},
      {"stream shorter than its size", {"e", RawDeflate("short"), 8, 50}, kArchiveInflateFailed},
  };
  for (const auto& c : cases) {
    CloseAllArchives();
    ASSERT_TRUE(OpenBytes(LocalHeader(c.entry) + DirectoryEnd(""))) << c.what;
    ArchiveFile file;
    OpenArchiveFile(file, "E");
    std::string bytes(ArchiveFileSize(file), '\0');
    const uint32_t delivered = ReadArchiveFile(file, bytes.data(), bytes.size());
    EXPECT_EQ(ArchiveError(), c.error) << c.what;
    EXPECT_LT(delivered, bytes.size()) << c.what;
    EXPECT_EQ(ArchiveFilePosition(file), 0u) << c.what;
    CloseArchiveFile(file);
  }
}
