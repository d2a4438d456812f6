// Linux message boxes, in one of three faces chosen once per run:
// - a desktop dialog window, when a desktop display is reachable and the dialog module
//   morvalen-gtk.so (beside the executable, or in ../lib/morvalen for a system install)
//   loads and can open it; the module, and GTK with it, is loaded only when the first box
//   or beep comes, so a run with nothing to say costs no GTK at all. A module that someone
//   other than root and the user could have put there or changed (a program folder in /tmp,
//   say) runs code with the user's rights, so it is never loaded: it counts as missing,
//   with one line on standard error that says why;
// - else the terminal, when the program runs in one;
// - else (a scheduler, output captured) every box is logged to standard error and answered
//   the safe way: OK for a notice, Cancel for a question, so that nothing is ever changed
//   without an explicit Yes. (The run asks can_ask_user before its task prompts and, with
//   nobody to ask, leaves one log line instead of them.)
// Falling from one face to the next is silent. A user on a desktop who wants the terminal
// boxes runs the program with DISPLAY and WAYLAND_DISPLAY unset.
#include "platform/dialog.h"

#include <langinfo.h>
#include <regex.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/box.h"
#include "platform/encoding.h"
#include "platform/gtk_module.h"
#include "platform/module_posix.h"
#include "platform/program.h"
#include "platform/utf8.h"

namespace platform {
namespace {

enum class Kind { desktop, terminal, headless };

// The dialog module with its display open, or null. It is looked for beside the
// executable first (a build or a private install), then where a system package puts it.
const morvalen_gtk_entry* load_desktop() {
  if (!desktop_display_named()) return nullptr;
  auto entry = reinterpret_cast<morvalen_gtk_entry_fn>(
      desktop_module_entry(MORVALEN_GTK_MODULE_FILE, MORVALEN_GTK_ENTRY, L"desktop dialogs"));
  if (!entry) return nullptr;
  const morvalen_gtk_entry* desktop = entry();
  // A module whose GTK cannot reach the display stays loaded: GTK cannot be unloaded.
  return desktop->open() ? desktop : nullptr;
}

// The loaded module lives for the rest of the run, so it is kept here once found.
const morvalen_gtk_entry* desktop() {
  static const morvalen_gtk_entry* const loaded = load_desktop();
  return loaded;
}

Kind choose_kind() {
  if (desktop()) return Kind::desktop;
  // Only a user who can both see the question and type the answer gets asked.
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) ? Kind::terminal : Kind::headless;
}

struct Button {
  int answer;
  const char* word;   // typed in full or by its first letter, case ignored (and for Yes and
                      // No the locale's own words)
  const char* label;  // on a desktop button, with its mnemonic
};

struct Buttons {
  const char* answer_line;  // printed just before the answer is read
  std::vector<Button> buttons;
  int dismissed;  // the answer to Escape or the end of input
};

// The button sets the program asks with; any other set shows as an OK box.
Buttons buttons_of(int style) {
  using namespace globals;
  switch (style & kButtonSetMask) {
    case 3:
      return {"[Yes/No/Cancel] ", {{kIdYes, "yes", "_Yes"}, {kIdNo, "no", "_No"}, {kIdCancel, "cancel", "_Cancel"}}, kIdCancel};
    case 4:
      // Leaving a question unanswered is never a Yes: like every question box, Cancel.
      return {"[Yes/No] ", {{kIdYes, "yes", "_Yes"}, {kIdNo, "no", "_No"}}, kIdCancel};
    default:
      return {"[OK] ", {{kIdOk, "ok", "_OK"}}, kIdOk};
  }
}

bool is_ok_box(int style) { return buttons_of(style).dismissed == globals::kIdOk; }

// The icon kind shown beside the title, as Windows would show its symbol.
const char* icon_word(int style) {
  switch (style & globals::kIconMask) {
    case 0x10: return "error";
    case 0x20: return "question";
    case 0x30: return "warning";
    case 0x40: return "information";
    default: return nullptr;
  }
}

std::string title_line(int style, const std::optional<std::wstring>& title) {
  std::string line = to_system(title ? *title : globals::kAppTitle);
  if (const char* icon = icon_word(style)) {
    line += " [";
    line += icon;
    line += ']';
  }
  return line + "\n";
}

// The text with its CR LF (or lone CR) line breaks as plain line breaks; tabs stay tabs.
std::string plain_lines(const std::string& bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') {
      out += '\n';
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      out += bytes[i];
    }
  }
  return out;
}

std::string prompt_text(const std::wstring& prompt) { return plain_lines(to_system(prompt)) + "\n"; }

// UTF-8 for the desktop, whatever the locale's character set. A byte the settings file
// held that was no character in the locale (carried as U+DC80..U+DCFF) shows as U+FFFD.
std::string utf8(const std::wstring& text) { return utf8_text(text); }

int ask_on_desktop(const std::wstring& prompt, int style, const std::optional<std::wstring>& title) {
  const Buttons set = buttons_of(style);
  std::vector<morvalen_gtk_button> buttons;
  for (const Button& b : set.buttons) buttons.push_back({b.label, b.answer});
  const std::string title_text = utf8(title ? *title : globals::kAppTitle);
  const std::string text = plain_lines(utf8(prompt));
  const morvalen_gtk_box box{title_text.c_str(), text.c_str(), icon_word(style), buttons.data(),
                             static_cast<int>(buttons.size()), set.dismissed};
  return desktop()->show(&box);
}

std::string trimmed(const std::string& line) {
  std::size_t begin = 0;
  std::size_t end = line.size();
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (begin < end && blank(line[begin])) ++begin;
  while (end > begin && blank(line[end - 1])) --end;
  return line.substr(begin, end - begin);
}

std::string trimmed_lower(const std::string& line) {
  std::string s = trimmed(line);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// One line from standard input; false at the end of input.
bool read_line(std::string& line) {
  char* buffer = nullptr;
  size_t capacity = 0;
  const ssize_t n = getline(&buffer, &capacity, stdin);
  if (n >= 0) line.assign(buffer, static_cast<std::size_t>(n));
  free(buffer);
  return n >= 0;
}

// The answers a question box takes in the terminal: each button's word, its first letter,
// and the locale's own yes and no (nl_langinfo: "j" and "ja" under German as well as "y").
class TerminalAnswers {
 public:
  explicit TerminalAnswers(const Buttons& set) : set_(set) {
    yes_ = compiled(nl_langinfo(YESEXPR));
    no_ = compiled(nl_langinfo(NOEXPR));
    for (const Button& b : set_.buttons) {
      std::string letters(1, b.word[0]);
      if (b.answer == globals::kIdYes) letters = locale_letters(nl_langinfo(YESEXPR), b.word[0]);
      if (b.answer == globals::kIdNo) letters = locale_letters(nl_langinfo(NOEXPR), b.word[0]);
      std::string shown;
      for (char c : letters) shown += shown.empty() ? std::string(1, c) : std::string("/") + c;
      shown_.push_back(shown);
    }
  }
  ~TerminalAnswers() {
    for (regex_t* r : {yes_, no_})
      if (r) {
        regfree(r);
        delete r;
      }
  }
  TerminalAnswers(const TerminalAnswers&) = delete;
  TerminalAnswers& operator=(const TerminalAnswers&) = delete;

  // What the answer line offers after the button words: "(j/y, n, c) ".
  std::string offer() const {
    std::string out = "(";
    for (std::size_t i = 0; i < shown_.size(); ++i) out += (i ? ", " : "") + shown_[i];
    return out + ") ";
  }

  // Said after a line that is no answer: "Please answer j/y, n or c."
  std::string hint() const {
    std::string out = "Please answer ";
    for (std::size_t i = 0; i < shown_.size(); ++i) {
      if (i) out += i + 1 == shown_.size() ? " or " : ", ";
      out += shown_[i];
    }
    return out + ".\n";
  }

  // The answer a typed line gives, or 0.
  int answer(const std::string& line) const {
    const std::string typed = trimmed_lower(line);
    if (typed.empty()) return 0;
    for (const Button& b : set_.buttons)
      if (typed == b.word || typed == std::string(1, b.word[0])) return b.answer;
    const std::string as_typed = trimmed(line);
    for (const Button& b : set_.buttons) {
      const regex_t* expr = b.answer == globals::kIdYes ? yes_ : b.answer == globals::kIdNo ? no_ : nullptr;
      if (expr && regexec(expr, as_typed.c_str(), 0, nullptr, 0) == 0) return b.answer;
    }
    return 0;
  }

 private:
  static regex_t* compiled(const char* expr) {
    if (!expr || !*expr) return nullptr;
    auto* r = new regex_t;
    if (regcomp(r, expr, REG_EXTENDED | REG_NOSUB) != 0) {
      delete r;
      return nullptr;
    }
    return r;
  }

  // The ASCII letters of the expression's first bracket ("^[+1jJyY]" gives "jy"), with the
  // English letter, which is always taken, added where the locale has not got it.
  static std::string locale_letters(const char* expr, char english) {
    std::string letters;
    const char* open = expr ? std::strchr(expr, '[') : nullptr;
    const char* close = open ? std::strchr(open, ']') : nullptr;
    for (const char* p = open; p && p < close; ++p) {
      char c = *p;
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c >= 'a' && c <= 'z' && letters.find(c) == std::string::npos) letters += c;
    }
    if (letters.find(english) == std::string::npos) letters += english;
    return letters;
  }

  const Buttons& set_;
  regex_t* yes_ = nullptr;
  regex_t* no_ = nullptr;
  std::vector<std::string> shown_;
};

int ask_in_terminal(const std::wstring& prompt, int style, const std::optional<std::wstring>& title) {
  const Buttons set = buttons_of(style);
  const bool ok_box = is_ok_box(style);
  const TerminalAnswers answers(set);
  const std::string head = title_line(style, title) + prompt_text(prompt);
  fwrite(head.data(), 1, head.size(), stdout);
  const std::string answer_line = std::string(set.answer_line) + (ok_box ? "" : answers.offer());
  for (;;) {
    fputs(answer_line.c_str(), stdout);
    fflush(stdout);
    std::string line;
    if (!read_line(line)) {
      // The end of input leaves the cursor on the answer line.
      fputs("\n\n", stdout);
      fflush(stdout);
      return set.dismissed;
    }
    int answer = 0;
    if (line.find('\x1b') != std::string::npos) {
      answer = set.dismissed;
    } else if (ok_box) {
      answer = globals::kIdOk;
    } else {
      answer = answers.answer(line);
    }
    if (answer != 0) {
      fputs("\n", stdout);
      fflush(stdout);
      return answer;
    }
    fputs(answers.hint().c_str(), stdout);
  }
}

int answer_headless(const std::wstring& prompt, int style, const std::optional<std::wstring>& title) {
  const std::string text = title_line(style, title) + prompt_text(prompt) + "\n";
  fwrite(text.data(), 1, text.size(), stderr);
  fflush(stderr);
  return is_ok_box(style) ? globals::kIdOk : globals::kIdCancel;
}

}  // namespace

int show_message_box(const std::wstring& prompt, int style,
                     const std::optional<std::wstring>& title) {
  try {
    // The dialog module and the terminal speak the user's language and character set.
    ensure_user_locale();
    switch (choose_kind()) {
      case Kind::desktop: return ask_on_desktop(prompt, style, title);
      case Kind::terminal: return ask_in_terminal(prompt, style, title);
      case Kind::headless: return answer_headless(prompt, style, title);
    }
  } catch (...) {
    // A box never fails; one that cannot be shown counts as dismissed.
  }
  return is_ok_box(style) ? globals::kIdOk : globals::kIdCancel;
}

void write_log_line(const std::wstring& line) {
  try {
    ensure_user_locale();
    const std::string text = "morvalen: " + to_system(line) + "\n";
    fwrite(text.data(), 1, text.size(), stderr);
    fflush(stderr);
  } catch (...) {
  }
}

bool can_ask_user() {
  try {
    ensure_user_locale();
    return choose_kind() != Kind::headless;
  } catch (...) {
    return false;
  }
}

void beep() {
  ensure_user_locale();
  const Kind kind = choose_kind();
  if (kind == Kind::desktop) {
    desktop()->beep();
  } else if (kind == Kind::terminal) {
    fputs("\a", stdout);
    fflush(stdout);
  }
}

}  // namespace platform
