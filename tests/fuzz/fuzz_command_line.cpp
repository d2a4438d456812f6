// The command-line splitter on arbitrary bytes.
//
// Checked: it gives words or fails with its own failure (5, an open quote), nothing else;
// the words, quoted again (single quotes, double quotes or backslashes, chosen by the first
// byte) and joined by blanks, split into the same words.
#include <cstdint>
#include <string>
#include <vector>

#include "base/failure.h"
#include "check.h"
#include "platform/command_line.h"

namespace {

using fuzz::show;

std::string single_quoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string double_quoted(const std::string& word) {
  std::string out = "\"";
  for (char c : word) {
    if (c == '"' || c == '\\' || c == '$' || c == '`') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Backslashes alone cannot carry a line break (backslash and line break join lines), nor
// an empty word; those go in single quotes.
std::string escaped(const std::string& word) {
  if (word.empty() || word.find('\n') != std::string::npos) return single_quoted(word);
  std::string out;
  for (char c : word) {
    out += '\\';
    out += c;
  }
  return out;
}

std::string show_words(const std::vector<std::string>& words) {
  std::string out = "{";
  for (const std::string& w : words) out += show(w) + " ";
  return out + "}";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string line(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::string> words;
  try {
    words = platform::split_command_line(line);
  } catch (const globals::Failure& f) {
    FUZZ_CHECK(f.number() == globals::kErrInvalidCall, "%s failed with %d", show(line).c_str(),
               static_cast<int>(f.number()));
    return 0;
  }
  std::string again;
  for (const std::string& word : words) {
    if (!again.empty()) again += data[0] & 4 ? "\t" : " ";
    switch (data[0] % 3) {
      case 0: again += single_quoted(word); break;
      case 1: again += double_quoted(word); break;
      default: again += escaped(word); break;
    }
  }
  std::vector<std::string> split_again;
  try {
    split_again = platform::split_command_line(again);
  } catch (const globals::Failure&) {
    FUZZ_CHECK(false, "the quoted words %s of %s do not split", show(again).c_str(),
               show(line).c_str());
  }
  FUZZ_CHECK(split_again == words, "%s gave %s; quoted again as %s they gave %s",
             show(line).c_str(), show_words(words).c_str(), show(again).c_str(),
             show_words(split_again).c_str());
  return 0;
}
