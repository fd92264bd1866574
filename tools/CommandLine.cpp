/*
 * Parses argv once in the constructor into a map from option name to value, and the accessors only
 * read that map. Value gives the raw text, Has tests presence, and Number and Date parse the text
 * and throw std::invalid_argument naming the option when it does not fit.
 */
#include "tools/CommandLine.h"

#include <charconv>
#include <cmath>
#include <set>

#include "platform/datetime/Clock.h"
#include "platform/datetime/Format.h"

namespace tools {

CommandLine::CommandLine(int argc, char** argv, std::initializer_list<std::string> withValue,
                         std::initializer_list<std::string> switches) {
  const std::set<std::string> valued(withValue), flags(switches);
  // Starts at 1 to skip the program name. When an option is repeated, the later value replaces the
  // earlier one.
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (valued.count(word)) {
      if (i + 1 >= argc) throw std::invalid_argument(word + " needs a value");
      // The next word is taken as the value even if it looks like an option, so "--out --quiet"
      // sets --out to "--quiet".
      values_[word] = argv[++i];
    } else if (flags.count(word)) {
      // Switches are stored with an empty value so that Has and Value see them.
      values_[word] = "";
    } else {
      throw std::invalid_argument("unknown option " + word);
    }
  }
}

std::optional<std::string> CommandLine::Value(const std::string& name) const {
  const auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

long long CommandLine::Number(const std::string& name, long long def, long long minimum) const {
  const auto v = Value(name);
  if (!v) return def;
  long long n = 0;
  const auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
  // from_chars must consume the whole text. "12x" fails because end stops at x, "+5" fails because
  // from_chars takes no plus sign, and an out-of-range number sets ec.
  if (ec != std::errc() || end != v->data() + v->size() || n < minimum)
    throw std::invalid_argument(name + " needs a whole number of at least " + std::to_string(minimum) + ", not \"" +
                                *v + "\"");
  return n;
}

datetime::TDateTime CommandLine::Date(const std::string& name) const {
  const auto v = Value(name);
  if (!v) return datetime::DateOf(datetime::SystemClock().Now());
  const auto t = datetime::FromIsoText(*v);
  // The length check of 10 admits only the bare YYYY-MM-DD form, even when FromIsoText would parse
  // a longer text.
  if (!t || v->size() != 10) throw std::invalid_argument(name + " needs a date as YYYY-MM-DD, not \"" + *v + "\"");
  return datetime::DateOf(*t);
}

}  // namespace tools
