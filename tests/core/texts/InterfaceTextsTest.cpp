/*
 * Checks TInterfaceTexts::Load against language files. A missing file is created with every
 * default, and a partial file keeps its own texts and gains the rest. The file's encoding is kept,
 * and a file that cannot be written still leaves the defaults loaded and throws an IniError that
 * names the path. Table() pairs each row of InterfaceTextDefaults, in the same order, with a
 * pointer to its field in the object it was called on. FillText, ListLanguageFiles and
 * FindLanguageName are checked alongside.
 */
#include "core/texts/InterfaceTexts.h"

#include <gtest/gtest.h>

#include "core/texts/LanguageList.h"
#include "platform/ini/AtomicFile.h"
#include "platform/ini/TextEncoding.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Counts every occurrence of prefix anywhere in the text, not only at line starts; with "=" the
// result equals the number of keys only while no value holds an "=" of its own.
size_t CountLines(const std::string& text, std::string_view prefix) {
  size_t n = 0;
  for (size_t pos = 0; (pos = text.find(prefix, pos)) != std::string::npos; pos += prefix.size()) ++n;
  return n;
}

}  // namespace

TEST(InterfaceTexts, NewFileGetsAllDefaultsInThreeSections) {
  TempFolder dir;
  TInterfaceTexts texts;
  // Setting a field first shows that Load overwrites it with the default instead of skipping
  // fields already set.
  texts.Lng_Close = "stale";
  texts.Load(dir / "Test.ini");
  EXPECT_EQ(texts.Lng_Close, "Закрыть");
  EXPECT_EQ(texts.Lng_UserWorkerLink, "<пользователь не связан с физ. лицом>");
  EXPECT_EQ(texts.Lng_WorkerStatus3.substr(0, 1), "C");  // Latin, as installed files have it
  EXPECT_EQ(texts.Lng_DeleteItem, "Удалить \"%s\"?");
  EXPECT_EQ(texts.Lng_Name, "Название");

  const std::string file = dir.Read("Test.ini");
  EXPECT_EQ(file.substr(0, 10), "[Razazi]\r\n");  // UTF-8 without a mark
  // 137 is the number of default rows, each written as one key line.
  EXPECT_EQ(CountLines(file, "="), 137u);
  const size_t razazi = file.find("[Razazi]"), config = file.find("[Config]"), iface = file.find("[Interface]");
  ASSERT_NE(iface, std::string::npos);
  EXPECT_LT(razazi, config);
  EXPECT_LT(config, iface);
  // In a new file the Config section holds a single key, followed by the empty line that precedes
  // the next section.
  EXPECT_NE(file.find("[Config]\r\nLng_FailedToConnect=Не удалось соединиться с БД\r\n\r\n[Interface]\r\n"
                      "Lng_Login=Авторизация\r\n"),
            std::string::npos);
  EXPECT_TRUE(file.ends_with("Lng_Browse=Выбрать...\r\n\r\n"));

  // Every row of the table points at its own field, in load order.
  TInterfaceTexts other;
  // Each row's Field points into other and starts at that row's default, and no two rows share a
  // field; the inner loop compares every pair.
  const auto table = other.Table();
  ASSERT_EQ(table.size(), InterfaceTextDefaults().size());
  for (size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(table[i].Key);
    EXPECT_EQ(table[i].Key, InterfaceTextDefaults()[i].Key);
    EXPECT_EQ(*table[i].Field, table[i].Default);
    for (size_t j = 0; j < i; ++j) EXPECT_NE(table[i].Field, table[j].Field);
  }
}

TEST(InterfaceTexts, PartialFileKeepsItsTextsAndGainsTheRest) {
  TempFolder dir;
  dir.Write("English.ini",
            "; translated by hand\r\n"
            "[Interface]\r\n"
            "Lng_Login=Sign-in\r\n"
            "Lng_Close=\r\n"
            "[Config]\r\n"
            "Lng_Login=Login of the configuration tool\r\n"
            "Lng_Password=its password\r\n");
  TInterfaceTexts texts;
  texts.Load(dir / "English.ini");
  EXPECT_EQ(texts.Lng_Login, "Sign-in");
  EXPECT_EQ(texts.Lng_Close, "Закрыть");      // present but empty: the default, written back
  EXPECT_EQ(texts.Lng_Password, "Пароль");    // the tool's [Config] key of that name is another text
  EXPECT_EQ(texts.Lng_FailedToConnect, "Не удалось соединиться с БД");

  const std::string file = dir.Read("English.ini");
  EXPECT_EQ(file.find("; translated"), std::string::npos);  // comments are not written back
  // Keys already in a section keep their places, and that section's missing keys are appended
  // after them.
  EXPECT_TRUE(file.starts_with("[Interface]\r\nLng_Login=Sign-in\r\nLng_Close=Закрыть\r\n"
                               "Lng_User=Пользователь\r\n"));  // added keys follow
  EXPECT_NE(file.find("[Config]\r\nLng_Login=Login of the configuration tool\r\nLng_Password=its password\r\n"
                      "Lng_FailedToConnect="),
            std::string::npos);
  EXPECT_GT(file.find("[Razazi]"), file.find("[Config]"));  // a new section goes to the end
  // 139 is the 137 defaults plus the two tool-only Config keys kept from the file.
  EXPECT_EQ(CountLines(file, "="), 139u);
}

TEST(InterfaceTexts, KeepsTheEncodingOfTheFile) {
  const std::string close = "Lng_Close=Закрити";  // Ukrainian
  struct Case {
    const char* name;
    ini::TextEncoding encoding;
  } cases[] = {{"utf8bom.ini", ini::TextEncoding::Utf8Bom},
               {"utf16le.ini", ini::TextEncoding::Utf16LE},
               {"utf16be.ini", ini::TextEncoding::Utf16BE},
               {"cp1251.ini", ini::TextEncoding::Cp1251},
               {"utf8.ini", ini::TextEncoding::Utf8}};
  TempFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same text is stored in each encoding so that a second Load shows whether the encoding
    // was kept.
    dir.Write(c.name, ini::EncodeText("[Interface]\r\n" + close + "\r\nLng_Yes=Так\r\n", c.encoding));
    TInterfaceTexts texts;
    texts.Load(dir / c.name);
    EXPECT_EQ(texts.Lng_Close, "Закрити");
    EXPECT_EQ(texts.Lng_Yes, "Так");
    EXPECT_EQ(texts.Lng_No, "Нет");
    const std::string bytes = dir.Read(c.name);
    const ini::DecodedText decoded = ini::DecodeText(bytes);
    EXPECT_EQ(decoded.Encoding, c.encoding);
    EXPECT_NE(decoded.Utf8.find("Lng_No=Нет\r\n"), std::string::npos);
    // A complete file is left as it is.
    texts.Load(dir / c.name);
    EXPECT_EQ(dir.Read(c.name), bytes);
  }
}

TEST(InterfaceTexts, UnwritableFileKeepsTheLoadedTextsAndReportsThePath) {
  TempFolder dir;
  TInterfaceTexts texts;
  texts.Lng_Login = "stale";
  // The Languages folder is never created, so the file cannot be written.
  const fs::path missing = dir / "Languages" / "Russian.ini";
  try {
    texts.Load(missing);
    FAIL() << "no error";
  } catch (const ini::IniError& e) {
    EXPECT_NE(std::string(e.what()).find(missing.string()), std::string::npos) << e.what();
  }
  // The fields are reset to their defaults before the failure, so the object never keeps the
  // earlier texts.
  EXPECT_EQ(texts.Lng_Login, "Авторизация");
  EXPECT_EQ(texts.Lng_Name, "Название");
}

// Only %s takes the next argument, in turn, and %% gives one %; any other % sequence, a trailing
// %, and any %s left after the last argument stay as written, and an inserted argument is not
// scanned again.
TEST(InterfaceTexts, FillTextNeverTreatsTheTextAsAFormat) {
  const struct {
    std::string_view text;
    std::initializer_list<std::string_view> args;
    std::string_view expected;
  } cases[] = {
      {"Удалить \"%s\"?", {"A<b>"}, "Удалить \"A<b>\"?"},
      {"%s and %s", {"one", "two"}, "one and two"},
      {"%d%n%x %1:s {}", {"unused"}, "%d%n%x %1:s {}"},
      {"100%% done, %s", {"%s"}, "100% done, %s"},  // an argument is never read as a placeholder
      {"%s, %s", {"only"}, "only, %s"},               // no argument left: the placeholder stays
      {"ends in %", {}, "ends in %"},
      {"", {"x"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FillText(c.text, c.args), c.expected);
  }
}

TEST(LanguageList, ListsTheIniFilesInNameOrder) {
  TempFolder dir;
  const fs::path languages = LanguagesFolder(dir.path());
  // Listing a folder that does not exist gives an empty list rather than an error.
  EXPECT_TRUE(ListLanguageFiles(languages).empty());  // no folder yet
  fs::create_directory(languages);
  for (const char* name : {"Ukrainian.ini", "english.INI", "Russian.ini", "notes.txt", "Russian.ini.bak", ".ini"})
    std::ofstream(languages / name) << "";
  fs::create_directory(languages / "Folder.ini");
  fs::create_symlink(languages / "Russian.ini", languages / "Link.ini");
  const std::vector<std::string> expected{"english.INI", "Link.ini", "Russian.ini", "Ukrainian.ini"};
  // Only regular .ini files count, matched without regard to case and including a symlink to one;
  // a directory named Folder.ini, a bare ".ini" and other extensions are left out, and sorting
  // ignores case, so english.INI comes first.
  EXPECT_EQ(ListLanguageFiles(languages), expected);
  // The match ignores case and returns the spelling as listed, and a name with a folder part
  // matches nothing.
  EXPECT_EQ(FindLanguageName(expected, "ENGLISH.ini"), "english.INI");
  EXPECT_EQ(FindLanguageName(expected, "../Russian.ini"), std::nullopt);
}
