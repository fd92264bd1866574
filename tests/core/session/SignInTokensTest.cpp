// The remembered sign-in store: validity, binding to the stored password, purging and damaged files.
#include "core/session/SignInTokens.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/core/session/PortalFixture.h"

using namespace session_test;

namespace {

TEST(SignInTokens, ValidOnlyForItsUserItsPasswordAndBeforeItsExpiry) {
  PortalFolder folder;
  datetime::FixedClock clock(datetime::EncodeDateTime(2026, 3, 7, 12));
  // The store file sits at SignInTokensPath under the folder root, and the fixed clock lets the
  // test move time up to the expiry.
  TSignInTokens store(SignInTokensPath(folder.Root()), clock);
  const auto expires = datetime::EncodeDate(2026, 3, 10);
  // The token is bound to user 7 and to the stored password text, so changing either the user or
  // the password makes it invalid.
  const std::string token = store.Issue(7, "stored", expires);
  EXPECT_TRUE(store.IsValid(token, 7, "stored"));
  EXPECT_FALSE(store.IsValid(token, 8, "stored"));
  EXPECT_FALSE(store.IsValid(token, 7, "other"));
  EXPECT_FALSE(store.IsValid(token, 7, std::nullopt));
  std::string tampered = token;
  // Index 10 becomes b if it held a and a otherwise, so exactly one character differs.
  tampered[10] = tampered[10] == 'a' ? 'b' : 'a';
  EXPECT_FALSE(store.IsValid(tampered, 7, "stored"));
  // A longer token with the right prefix fails too: the whole text must match.
  EXPECT_FALSE(store.IsValid(std::string(token).append("0"), 7, "stored"));
  // No password (Null) and the empty text are the same.
  const std::string none = store.Issue(9, std::nullopt, expires);
  EXPECT_TRUE(store.IsValid(none, 9, ""));
  // At the expiry moment itself the token is refused.
  clock.Set(expires);
  EXPECT_FALSE(store.IsValid(token, 7, "stored"));
}

TEST(SignInTokens, WritesPurgeExpiredEntriesAndRemoveByUser) {
  PortalFolder folder;
  datetime::FixedClock clock(datetime::EncodeDate(2026, 3, 7));
  TSignInTokens store(SignInTokensPath(folder.Root()), clock);
  const std::string old = store.Issue(1, "a", datetime::EncodeDate(2026, 3, 8));
  const std::string keep = store.Issue(2, "b", datetime::EncodeDate(2027, 1, 1));
  // The same user and password issued twice give two separate entries, three lines in all.
  const std::string other = store.Issue(2, "b", datetime::EncodeDate(2027, 1, 1));
  auto lines = [&] {
    const std::string text = ReadFile(store.File());
    return std::count(text.begin(), text.end(), '\n');
  };
  EXPECT_EQ(lines(), 3);
  clock.Set(datetime::EncodeDate(2026, 4, 1));
  store.Remove(other);
  // Moving the clock past 8 March expires the first entry; the write made by Remove drops it along
  // with the removed one.
  EXPECT_EQ(lines(), 1);  // the removed one and the expired one
  EXPECT_TRUE(store.IsValid(keep, 2, "b"));
  store.RemoveAllForUser(2);
  EXPECT_EQ(lines(), 0);
  EXPECT_FALSE(store.IsValid(keep, 2, "b"));
  struct stat st {};
  ASSERT_EQ(stat(store.File().c_str(), &st), 0);
  // The store file is readable and writable by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadFile(store.File()).find(old), std::string::npos);
}

TEST(SignInTokens, DamagedLinesHoldNoTokenAndGoAtTheNextWrite) {
  PortalFolder folder;
  datetime::FixedClock clock(datetime::EncodeDate(2026, 3, 7));
  TSignInTokens store(SignInTokensPath(folder.Root()), clock);
  // One line holds a single word, the other 64 a, user 1, x and 64 b; the 64 a text is not
  // accepted, and the next Issue rewrites the file without these lines.
  WriteFile(store.File(), "garbage\n" + std::string(64, 'a') + " 1 x " + std::string(64, 'b') + "\n");
  EXPECT_FALSE(store.IsValid(std::string(64, 'a'), 1, ""));
  const std::string token = store.Issue(3, "", datetime::EncodeDate(2027, 1, 1));
  // An empty password at issue also matches a missing one when checked.
  EXPECT_TRUE(store.IsValid(token, 3, std::nullopt));
  EXPECT_EQ(ReadFile(store.File()).find("garbage"), std::string::npos);
}

// A link planted as the store is never written through: the file it points at keeps its bytes and its mode.
TEST(SignInTokens, ALinkInTheStoresPlaceIsNotWrittenThrough) {
  PortalFolder folder;
  const std::filesystem::path target = folder.Root() / "Server.ini";
  { std::ofstream(target, std::ios::binary) << "[DB]\nDatabaseName=org.sqlite\n"; }
  ::chmod(target.c_str(), 0644);
  // A symbolic link to Server.ini stands where the store file goes; Issue must throw rather than
  // write through it, leaving the target's bytes, its 0644 mode and the link itself unchanged.
  std::filesystem::create_symlink(target, SignInTokensPath(folder.Root()));
  datetime::FixedClock clock(datetime::EncodeDate(2026, 3, 7));
  TSignInTokens store(SignInTokensPath(folder.Root()), clock);
  EXPECT_ANY_THROW(store.Issue(1, "a", datetime::EncodeDate(2026, 3, 8)));
  std::ifstream in(target, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[DB]\nDatabaseName=org.sqlite\n");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_TRUE(std::filesystem::is_symlink(SignInTokensPath(folder.Root())));
}

}  // namespace
