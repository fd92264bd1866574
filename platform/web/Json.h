#pragma once
#include <string>
#include <string_view>

namespace web {

// A JSON string literal. "<", ">" and "&" are written as \u escapes, so the text is also safe inside an HTML
// <script> element.
std::string JsonString(std::string_view text);

// Builds one JSON object member by member.
class JsonObject {
 public:
  JsonObject& Add(std::string_view key, std::string_view text);
  JsonObject& Add(std::string_view key, const char* text) { return Add(key, std::string_view(text)); }
  JsonObject& Add(std::string_view key, const std::string& text) { return Add(key, std::string_view(text)); }
  JsonObject& Add(std::string_view key, long long number);
  JsonObject& Add(std::string_view key, int number) { return Add(key, static_cast<long long>(number)); }
  JsonObject& Add(std::string_view key, bool flag);
  JsonObject& AddRaw(std::string_view key, std::string_view json);  // an already written JSON value
  std::string Str() const { return body_ + "}"; }

 private:
  void Key(std::string_view key);
  std::string body_ = "{";
};

// Builds one JSON array element by element.
class JsonArray {
 public:
  JsonArray& Add(std::string_view text);
  JsonArray& AddRaw(std::string_view json);  // an already written JSON value
  std::string Str() const { return body_ + "]"; }

 private:
  std::string body_ = "[";
};

}  // namespace web
