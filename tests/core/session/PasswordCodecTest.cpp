#include "core/session/PasswordCodec.h"

#include <gtest/gtest.h>

// Stored texts computed by an independent implementation of the desktop program's codec.
TEST(PasswordCodec, KnownStoredTexts) {
  const struct { const char* password; const char* stored; } cases[] = {
      {"a", "dSI="},
      {"admin", "dSJfgiJbM7wuOw=="},
      {"Admin", "VfCeWzf/AzojjA=="},
      {"pass", "ZNETfC9YuaM="},
      {"password", "ZNETfC9YuaPy17q6C483wg=="},
      {"Secret123", "R5FbF35IMR5u+LRxvUVuA2x0"},
      {"Пароль", "C8ya0DaOdIkuqsJi"},
      {"P@ss wörd €", "ROTQ6QKYAo9Q6nzQ+uFdMqUEryOGoA=="},
      {"\U0001F600x", "KZDadTSZ"},  // a surrogate pair: four cipher bytes for one character
  };
  const PasswordCodec codec;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password);
    EXPECT_EQ(codec.Encode(c.password), c.stored);
    EXPECT_EQ(codec.Decode(c.stored), c.password);
    EXPECT_TRUE(codec.CheckPassword(c.stored, c.password));
  }
}

TEST(PasswordCodec, PassPhraseSelectsTheKey) {
  EXPECT_EQ(PasswordCodec::DefaultPassPhrase, "qubj7");
  EXPECT_EQ(PasswordCodec("Abc12").Encode("a"), "mRo=");
  EXPECT_EQ(PasswordCodec("").Encode("a"), "dSI=") << "an empty pass phrase means the default";
  EXPECT_EQ(PasswordCodec("qubj7").Encode("a"), "dSI=");
  EXPECT_NE(PasswordCodec("Abc12").Decode("dSI="), "a");
  EXPECT_FALSE(PasswordCodec("Abc12").CheckPassword("dSI=", "a"));
  EXPECT_THROW(PasswordCodec("\xff"), PasswordCodecError);
}

TEST(PasswordCodec, RoundTripsAndIsDeterministic) {
  std::string longest;
  for (int i = 0; i < 300; ++i) longest += "Ключ-key-\U0001F511";
  const std::string passwords[] = {"x", "correct horse battery staple", "ЁжИк Пароль", "日本語のパスワード",
                                   "emoji \U0001F600\U0001F469\u200D\U0001F4BB end", "tab\tand \"quotes\" <>&",
                                   longest};
  const PasswordCodec codec;
  for (const auto& p : passwords) {
    SCOPED_TRACE(p.substr(0, 30));
    const std::string stored = codec.Encode(p);
    EXPECT_EQ(codec.Encode(p), stored);
    EXPECT_EQ(codec.Decode(stored), p);
    EXPECT_EQ(codec.DecodeUtf16(stored), codec.DecodeUtf16(codec.Encode(codec.DecodeUtf16(stored))));
    EXPECT_EQ(stored.find_first_of("\r\n"), std::string::npos);
  }
  EXPECT_EQ(codec.Encode(u"\U0001F600x"), "KZDadTSZ");
  EXPECT_EQ(codec.DecodeUtf16("KZDadTSZ"), u"\U0001F600x");
  // one character: two cipher bytes, four characters ending in "="
  EXPECT_EQ(codec.Encode("Z").size(), 4u);
  EXPECT_EQ(codec.Encode("Z").back(), '=');
  EXPECT_EQ(codec.Encode(""), "");
  EXPECT_THROW(codec.Encode("bad \xc3"), PasswordCodecError);
  EXPECT_THROW(codec.Encode("\xed\xa0\x80"), PasswordCodecError);  // an encoded surrogate is no UTF-8
  EXPECT_THROW(codec.Encode("\xc0\xaf"), PasswordCodecError);      // overlong
}

// Decoding never fails: whatever is stored gives some text, and only the text it was made from matches.
TEST(PasswordCodec, LenientDecoding) {
  const PasswordCodec codec;
  const struct { const char* stored; const char* decoded; } cases[] = {
      {"ZNETfC9YuaPy17q6C483wg==X", "password"},  // a character beyond the last group is ignored
      {"ZNETfC9YuaPy17q6C483wg==XYZ", "password"},
      {"abc", ""},                                 // shorter than one group
      {"", ""},
      {"dSJZ", "a"},                               // three bytes: the odd last byte is dropped
      {"dSI=", "a"},
      {"dS==", ""},                                // one byte only
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(codec.Decode(c.stored), c.decoded);
  }
  // characters outside the alphabet count as zero bits
  EXPECT_EQ(codec.DecodeUtf16("dSI*"), codec.DecodeUtf16("dSIA"));
  EXPECT_EQ(codec.DecodeUtf16("d\xffI="), codec.DecodeUtf16("dAI="));
  for (const char* garbage : {"!!!!", "====", "\x01\x02\x03\x04\x05\x06\x07\x08", "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ",
                              "=\n=\n=\n=\n", "\xd0\x9f\xd0\xb0\xd1\x80\xd0\xbe"}) {
    SCOPED_TRACE(garbage);
    const std::string decoded = codec.Decode(garbage);  // valid UTF-8 even when the units are not
    EXPECT_NO_THROW(codec.Encode(decoded));
    EXPECT_FALSE(codec.CheckPassword(garbage, "password"));
  }
}

TEST(PasswordCodec, SignInCheck) {
  const PasswordCodec codec;
  const std::string stored = codec.Encode("Пароль");
  const struct { std::string stored, typed; bool accepted; } cases[] = {
      {"", "", true},                  // no password, nothing typed
      {"", "anything", false},
      {stored, "Пароль", true},
      {stored, "пароль", false},       // case counts
      {stored, "Пароль ", false},
      {stored, "Парол", false},
      {stored, "", false},
      {"abc", "", false},              // a stored value that decodes to nothing is still a password
      {stored, "\xd0", false},         // typed text that is not UTF-8
      {"d\xed\xa0\x80=", "\xef\xbf\xbd", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored + " / " + c.typed);
    EXPECT_EQ(codec.CheckPassword(c.stored, c.typed), c.accepted);
  }
  // a stored value whose units hold an unpaired surrogate never matches its U+FFFD rendering
  const std::string lone = codec.Encode(u"\xD800");
  EXPECT_EQ(codec.Decode(lone), "\xef\xbf\xbd");
  EXPECT_FALSE(codec.CheckPassword(lone, "\xef\xbf\xbd"));
}
