#include "platform/command_line.h"

#include "base/failure.h"

namespace platform {

std::vector<std::string> split_command_line(const std::string& command_line) {
  std::vector<std::string> words;
  std::string word;
  // A word exists as soon as anything belonging to it was seen, even an empty pair of
  // quotes, so that '' passes an empty argument as a shell does.
  bool in_word = false;
  const std::size_t n = command_line.size();
  std::size_t i = 0;

  auto end_word = [&] {
    if (in_word) words.push_back(word);
    word.clear();
    in_word = false;
  };

  while (i < n) {
    const char c = command_line[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      end_word();
      ++i;
    } else if (c == '\\') {
      if (i + 1 < n) {
        // Backslash and line break join the lines; anything else is taken literally.
        if (command_line[i + 1] != '\n') {
          word += command_line[i + 1];
          in_word = true;
        }
        i += 2;
      } else {
        // A lone backslash at the very end stays what it is.
        word += c;
        in_word = true;
        ++i;
      }
    } else if (c == '\'') {
      const std::size_t close = command_line.find('\'', i + 1);
      if (close == std::string::npos)
        throw globals::Failure(globals::kErrInvalidCall,
                               L"Unterminated single quote in the command line");
      word.append(command_line, i + 1, close - i - 1);
      in_word = true;
      i = close + 1;
    } else if (c == '"') {
      in_word = true;
      ++i;
      bool closed = false;
      while (i < n) {
        const char d = command_line[i];
        if (d == '"') {
          closed = true;
          ++i;
          break;
        }
        if (d == '\\' && i + 1 < n) {
          const char e = command_line[i + 1];
          if (e == '"' || e == '\\' || e == '$' || e == '`') {
            word += e;
            i += 2;
            continue;
          }
          if (e == '\n') {
            i += 2;
            continue;
          }
        }
        word += d;
        ++i;
      }
      if (!closed)
        throw globals::Failure(globals::kErrInvalidCall,
                               L"Unterminated double quote in the command line");
    } else {
      word += c;
      in_word = true;
      ++i;
    }
  }
  end_word();
  return words;
}

}  // namespace platform
