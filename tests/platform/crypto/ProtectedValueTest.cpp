/*
 * Tests ProtectValue and UnprotectValue, which store a value as "ENC1:" followed by Base64, using
 * a key file made on first use. Each test gets a fresh temporary folder and a key path that does
 * not yet exist. The tests cover round trips and the key file's mode and size, a new output on
 * each call under a kept key, plain values read back without any key, damaged marked values, wrong
 * or missing keys, and racing first uses that must agree on one key.
 */
#include "platform/crypto/ProtectedValue.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <latch>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/crypto/Base64.h"
#include "platform/crypto/CryptoError.h"
#include "platform/crypto/Random.h"
#include "tests/support/TempFolder.h"

#include <memory>

using namespace crypto;
namespace fs = std::filesystem;

namespace {

class ProtectedValueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A new folder per test, so machine.key never exists when a test starts.
    temp_ = std::make_unique<TempFolder>("kr-crypto");
    dir_ = temp_->path();
    keyFile_ = dir_ / "machine.key";
  }

  // Reads the whole file as binary, so key bytes compare exactly.
  static std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::unique_ptr<TempFolder> temp_;
  fs::path dir_;
  fs::path keyFile_;
};

}  // namespace

TEST_F(ProtectedValueTest, RoundTripsAndCreatesPrivateKeyFile) {
  const std::string values[] = {"", "secret", "Пароль", std::string("a\0b", 3), std::string(10000, 'x')};
  for (const auto& v : values) {
    SCOPED_TRACE(v.substr(0, 10));
    const std::string stored = ProtectValue(v, keyFile_);
    EXPECT_TRUE(stored.starts_with("ENC1:"));
    EXPECT_TRUE(IsProtectedValue(stored));
    // substr(5) skips the five characters of "ENC1:".
    EXPECT_TRUE(Base64Decode(stored.substr(5)).has_value());
    // A value of three bytes or fewer could turn up in the Base64 text by chance, and "" always
    // would, so only longer values are checked as hidden.
    if (v.size() > 3) {
      EXPECT_EQ(stored.find(v), std::string::npos);
    }
    EXPECT_EQ(UnprotectValue(stored, keyFile_), v);
  }
  struct stat st {};
  ASSERT_EQ(::stat(keyFile_.c_str(), &st), 0);
  // 07777 masks off the file type bits; 0600 is owner read and write only.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_size, 32);
  // only the key file is left in the folder
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// The key file is read between the two calls to show the second reuses it, and the two outputs
// still differ, so each call draws a new nonce.
TEST_F(ProtectedValueTest, KeyIsKeptAndNoncesDiffer) {
  const std::string first = ProtectValue("secret", keyFile_);
  const std::string key = ReadFile(keyFile_);
  const std::string second = ProtectValue("secret", keyFile_);
  EXPECT_EQ(ReadFile(keyFile_), key);
  EXPECT_NE(first, second);
  EXPECT_EQ(UnprotectValue(first, keyFile_), "secret");
  EXPECT_EQ(UnprotectValue(second, keyFile_), "secret");
}

TEST_F(ProtectedValueTest, PlainValueReadsAsItself) {
  for (const char* plain : {"", "secret", "enc1:lowercase is no marker", "ENC1", " ENC1:leading space"}) {
    EXPECT_FALSE(IsProtectedValue(plain)) << plain;
    EXPECT_EQ(UnprotectValue(plain, keyFile_), plain);
  }
  // Unmarked values are returned as they are without reading or creating the key file.
  EXPECT_FALSE(fs::exists(keyFile_)) << "reading clear values needs no key";
}

TEST_F(ProtectedValueTest, BadMarkedValuesThrow) {
  const std::string stored = ProtectValue("secret", keyFile_);
  std::string flipped = stored;
  // Index 10 lies in the Base64 payload after "ENC1:"; swapping A and B always changes it and so
  // changes the decoded bytes.
  flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
  // Empty payload, non-Base64 text, 27 bytes that cannot hold nonce and tag, a cut tail, a changed
  // byte and extra bytes must all throw rather than yield text.
  const std::string cases[] = {
      "ENC1:",
      "ENC1:@@@@",
      "ENC1:" + Base64Encode(std::string(27, 'x')),  // shorter than nonce and tag
      stored.substr(0, stored.size() - 4),
      flipped,
      stored + "AAAA",
  };
  for (const auto& bad : cases) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(UnprotectValue(bad, keyFile_), CryptoError);
  }
}

TEST_F(ProtectedValueTest, OtherKeyOrNoKeyThrows) {
  const std::string stored = ProtectValue("secret", keyFile_);
  const fs::path otherKey = dir_ / "other.key";
  // Makes a second, different key file, so the value below is opened with a wrong key.
  ProtectValue("x", otherKey);
  EXPECT_THROW(UnprotectValue(stored, otherKey), CryptoError);

  const fs::path missing = dir_ / "missing.key";
  EXPECT_THROW(UnprotectValue(stored, missing), CryptoError);
  // A missing key file is reported, not created, when reading.
  EXPECT_FALSE(fs::exists(missing));

  std::ofstream(dir_ / "short.key") << "too short";
  // A key file of the wrong size is refused both when storing and when reading.
  EXPECT_THROW(ProtectValue("x", dir_ / "short.key"), CryptoError);
  EXPECT_THROW(UnprotectValue(stored, dir_ / "short.key"), CryptoError);

  // A folder that does not exist is an error, not created.
  EXPECT_THROW(ProtectValue("x", dir_ / "no-such-folder" / "k.key"), CryptoError);
}

TEST_F(ProtectedValueTest, ConcurrentFirstUseMakesOneKey) {
  constexpr int kThreads = 8;
  for (int round = 0; round < 20; ++round) {
    const fs::path keyFile = dir_ / ("race-" + std::to_string(round) + ".key");
    std::vector<std::string> stored(kThreads);
    // The latch holds all eight threads until each is ready, so they race on making the key file.
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&, i] {
        start.arrive_and_wait();
        stored[i] = ProtectValue("value " + std::to_string(i), keyFile);
      });
    }
    for (auto& t : threads) t.join();
    // Every thread's value opens with the single key file left, so no thread kept a key that
    // another overwrote; the folder count after the loop shows one file per round and no
    // leftovers.
    for (int i = 0; i < kThreads; ++i) EXPECT_EQ(UnprotectValue(stored[i], keyFile), "value " + std::to_string(i));
  }
  // no temporary key files are left behind
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 20);
}
