// The server's own files: a link, a second name, a fifo or a folder planted where one goes is refused by every
// way of writing, and the file it names keeps its bytes.
#include "platform/text/OwnFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Each way the server writes one of its files.
const struct {
  const char* what;
  // Takes the path to write; each refusal must surface as text::OwnFileError.
  std::function<void(const fs::path&)> write;
} kWriters[] = {
    {"whole file", [](const fs::path& f) { text::WriteOwnFile(f, "new"); }},
    {"append", [](const fs::path& f) { text::OwnFile(f, O_WRONLY | O_APPEND | O_CREAT).Write("new"); }},
    {"lock file", [](const fs::path& f) { text::OwnFile(f, O_RDWR | O_CREAT | O_TRUNC); }},
    {"stream",
     [](const fs::path& f) {
       text::OwnFileStream out(f);
       out << "new";
       out.close();
       // The stream reports a refusal only through its state, so this turns it into the same error
       // the other writers throw.
       if (!out) throw text::OwnFileError(out.Refusal());
     }},
    {"check", [](const fs::path& f) { text::RefuseForeignFile(f); }},
};

}  // namespace

TEST(OwnFile, APlantedNameIsRefusedAndItsTargetKeepsItsBytes) {
  for (const auto& w : kWriters) {
    SCOPED_TRACE(w.what);
    // A fresh folder for each writer, so one writer's attempts cannot leave files for the next.
    TempFolder dir;
    dir.Write("database.fdb", "precious");
    // The planted names: a link to the real file, a link to a missing path, a second hard link, a
    // fifo and a folder.
    fs::create_symlink(dir / "database.fdb", dir / "link");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    fs::create_hard_link(dir / "database.fdb", dir / "second-name");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    for (const char* name : {"link", "dangling", "second-name", "fifo", "folder"}) {
      SCOPED_TRACE(name);
      try {
        w.write(dir / name);
        ADD_FAILURE() << "written";
      } catch (const text::OwnFileError& e) {
        // The error must name the refused path.
        EXPECT_NE(std::string(e.what()).find((dir / name).string()), std::string::npos) << e.what();
      }
    }
    EXPECT_EQ(dir.Read("database.fdb"), "precious");
    // Writing through the dangling link must not create its target.
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
  }
}

TEST(OwnFile, AnOwnFileOrANewOneIsWritten) {
  TempFolder dir;
  text::WriteOwnFile(dir / "a", "first, longer");
  // The shorter second write replaces the whole file, leaving no tail of the first.
  text::WriteOwnFile(dir / "a", "second");
  EXPECT_EQ(dir.Read("a"), "second");
  {
    text::OwnFile log(dir / "a", O_WRONLY | O_APPEND);
    log.Write(" more");
    log.Close();
  }
  EXPECT_EQ(dir.Read("a"), "second more");
  {
    text::OwnFileStream out(dir / "b");
    // 20000 writes of 10 bytes make the 200000 bytes checked below.
    for (int i = 0; i < 20000; ++i) out << "0123456789";  // past the buffer
    out.close();
    EXPECT_TRUE(out);
  }
  EXPECT_EQ(dir.Read("b").size(), 200000u);
  // A missing name and a plain file pass the check, but opening a missing file without O_CREAT
  // throws.
  EXPECT_NO_THROW(text::RefuseForeignFile(dir / "missing"));
  EXPECT_NO_THROW(text::RefuseForeignFile(dir / "a"));
  EXPECT_THROW(text::OwnFile(dir / "missing", O_WRONLY), text::OwnFileError);
}
