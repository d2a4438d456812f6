// Our profile engine against the Windows private-profile functions, question by question.
//
// Every settings file of the corpus is written to a folder; each interesting section and
// key is asked of the engine and of kernel32 (here under Wine), with the buffer sizes the
// program uses, and the answers must be equal: the "A" functions answer for the ASCII and
// ANSI files, the "W" functions for the UTF-16 ones, as in the program (platform/private_profile.h),
// all answers in UTF-8. Writes are compared by their effect: after
// the same writes, the file Windows rewrote and the file the engine changed must answer
// every question alike. Where Wine is known to differ from Windows, Windows is the
// reference; such a case says so and is not compared.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/private_profile.h"
#include "platform/profile_engine.h"
#include "platform/profile_text.h"
#include "platform/utf8.h"
#include "support/fixture.h"
#include "support/unicode.h"

namespace {

using namespace std::string_literals;
using testing_support::utf16le_file;

constexpr std::size_t kValueBuffer = 150;
constexpr std::size_t kNamesBuffer = 2000;
constexpr std::int32_t kIntFallback = 7;

struct CorpusCase {
  const char* name;
  std::string bytes;
  // Empty when Wine answers as Windows does; otherwise why the case is not compared.
  const char* wine_difference = "";
};

std::string many_sections(int count, const std::string& eol) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    out += "[Task number " + std::to_string(i) + "]" + eol + "DateType=day" + eol +
           "DateTypeValue=" + std::to_string(i) + eol;
  }
  return out;
}

// Section names of the given lengths whose NUL-separated list is exactly `total` bytes.
std::string sections_totalling(std::size_t total) {
  std::string out;
  std::size_t used = 0;
  for (int i = 0; used < total; ++i) {
    std::size_t len = std::min<std::size_t>(40, total - used - 1);
    std::string name = "S" + std::to_string(i) + "_";
    name += std::string(len > name.size() ? len - name.size() : 0, 'n');
    name.resize(len);
    out += "[" + name + "]\r\nk=" + std::to_string(i) + "\r\n";
    used += name.size() + 1;
  }
  return out;
}


std::vector<CorpusCase> corpus() {
  std::vector<CorpusCase> c;
  c.push_back({"plain",
               "[COMMON]\r\nStartText=starting task:\r\n[Backup]\r\nDateType=day\r\n"
               "DateTypeValue=3\r\nDateRemind=01.02.2026 10:00\r\nTaskCommand=cmd /c echo\r\n"});
  c.push_back({"whitespace",
               "  [ Backup ]  \r\n  DateType  =  day  \r\n\tTaskText\t=\tcopy  files\t\r\n"
               "Empty=\r\nBlanks=   \r\n DateTypeValue = 12 \r\n"});
  c.push_back({"case",
               "[Backup]\r\ndatetype=Day\r\nDATETYPEVALUE=2\r\n[backup]\r\nDateType=week\r\n"
               "NextFromSince=true\r\n[COMMON]\r\n[Common]\r\nNoText=no\r\n"});
  c.push_back({"quotes",
               "[Q]\r\ndq=\"a b\"\r\nsq='a b'\r\ninner=\" a \"\r\nmismatch=\"a'\r\nlone=\"\r\n"
               "empty=\"\"\r\ntwopairs=\"\"x\"\"\r\nnumq=\"12\"\r\nnumq2=\"12\r\n"
               "spaced=  \"x\"  \r\nmiddle=a\"b\"c\r\n"});
  c.push_back({"quoted command lines",
               "[Task]\r\nTaskCommand=\"C:\\Program Files\\7-Zip\\7z.exe\" a \"D:\\b.7z\" \"C:\\Docs\"\r\n"
               "Single='/bin/sh' '-c' 'echo started > out.txt'\r\nSpaced =  \"x y\"  \r\n"
               "Inner=a \"b\" c\r\nHalf=\"a\r\nDouble=\"\"x\"\"\r\n"
               "Q148=\"" + std::string(148, 'q') + "\"\r\nQ147=\"" + std::string(147, 'q') + "\"\r\n"});
  c.push_back({"comments",
               "; heading\r\n[A]\r\n;DateType=day\r\n  ; indented=1\r\nk=v ; not a comment\r\n"
               ";[B]\r\nx=1\r\n[C]\r\n;only comments\r\n"});
  c.push_back({"duplicates",
               "[A]\r\nk=1\r\nk=2\r\nK=3\r\n[B]\r\nk=b\r\n[A]\r\nk=4\r\nnew=5\r\n[a]\r\nz=6\r\n"});
  c.push_back({"before first section",
               "k=top\r\nDateType=day\r\n\r\n[A]\r\nx=1\r\n"});
  c.push_back({"LF line ends", "[COMMON]\nStartText=go\n[Backup]\nDateType=day\nk=v\n"});
  c.push_back({"CR line ends", "[COMMON]\rStartText=go\r[Backup]\rDateType=day\rk=v\r"});
  c.push_back({"no final line end", "[A]\r\nx=1\r\nk=v"});
  c.push_back({"no final line end after header", "[A]\r\nx=1\r\n[B]"});
  c.push_back({"long values",
               "[L]\r\nv148=" + std::string(148, 'a') + "\r\nv149=" + std::string(149, 'b') +
                   "\r\nv150=" + std::string(150, 'c') + "\r\nv200=" + std::string(200, 'd') +
                   "\r\nq147=\"" + std::string(147, 'e') + "\"\r\nq200=\"" +
                   std::string(200, 'f') + "\"\r\n" + std::string(300, 'K') + "=longkey\r\n"
                   "[" + std::string(250, 'S') + "]\r\nk=longsection\r\n"});
  c.push_back({"many sections", many_sections(300, "\r\n")});
  c.push_back({"section list one byte short of fitting", sections_totalling(1999)});
  c.push_back({"section list with one byte to spare", sections_totalling(1998)});
  c.push_back({"non-ASCII names",
               "[\xDC" "bung]\r\nSchl\xFC" "ssel=gr\xF6\xDF" "er\r\n[Caf\xE9]\r\n"
               "No\xEBl=\xE9t\xE9\r\n"});
  c.push_back({"integers",
               "[I]\r\na=12\r\nb=-1\r\nc=+5\r\nd=12abc\r\ne=abc\r\nf=4294967296\r\n"
               "g=4294967297\r\nh=-4294967297\r\ni=2147483648\r\nj=\"7\"\r\nl=1.5\r\n"
               "m=\r\nn= - 3\r\no=--1\r\np=-32769\r\nq=32768\r\nr=  42  \r\n"});
  // Integers with a base prefix: the Windows conversion detects the base (0x, 0o, 0b), and
  // the engine reads them alike.
  c.push_back({"integers with a base prefix",
               "[I]\r\nhex=0x1F\r\nlower=0x1f\r\nneg=-0x10\r\nplus=+0x10\r\noct=0o17\r\n"
               "bin=0b101\r\nbin2=0b102\r\noct9=0o19\r\ntail=0xffzz\r\nmax=0xFFFFFFFF\r\n"
               "wrap=0x100000001\r\nbare=0x\r\nnodigit=0xg\r\nupper=0X1F\r\nupperb=0B101\r\n"
               "zeros=00x10\r\nlead=012\r\nzero=0\r\nspaced=  0x10  \r\nquoted=\"0x10\"\r\n"});
  c.push_back({"mixed line ends", "[A]\r\na=1\n[B]\rb=2\r\nc=3\n\r[C]\r\nd=4\r"});
  c.push_back({"other control characters around values",
               "[A]\r\nvt=\x0bv\x0b\r\nff=\x0c v\x0c\r\nsub=v\x1a\r\nnbsp=\xa0v\xa0\r\n"
               "\x0bkey=1\r\n[\x0b" "B" "\x0b]\r\nk=2\r\n"});
  // A UTF-8 file, with or without its mark, is read by the engine on Windows too, since the
  // Windows functions would read it in the ANSI code page: nothing to compare.
  c.push_back({"UTF-8 byte order mark", "\xEF\xBB\xBF[A]\r\nk=v\r\n[B]\r\nk=w\r\n",
               "the program reads UTF-8 files with the engine on Windows as well"});
  // A quoted value whose inner text exactly fills the buffer: Wine cuts the quoted text to
  // the buffer and then drops the last character as if it were the closing quote, returning
  // 148 characters. Windows returns the value, which fits: 149 characters.
  c.push_back({"quoted value of exactly 149 characters",
               "[L]\r\nq149=\"" + std::string(149, 'q') + "\"\r\nq148=\"" + std::string(148, 'r') +
                   "\"\r\n",
               "Wine loses the last character of a quoted value that exactly fills the buffer"});
  c.push_back({"bare name before the key", "[A]\r\nk\r\nk=v\r\nj=1\r\n"});
  // Two spellings of one name: one section to Windows (and to the engine), whose first
  // spelling wins, but two to Wine, which matches letters beyond ASCII only in their own case.
  c.push_back({"non-ASCII letters in other case", "[\xC4rger]\r\n\xDC=1\r\n[\xE4rger]\r\nx=2\r\n",
               "Wine matches letters beyond ASCII only in their own case; Windows in either"});
  c.push_back({"equals and brackets",
               "[A]\r\nk=a=b\r\n[B] trailing\r\nk=2\r\n[C\r\nk=3\r\n[a]b]\r\nk=4\r\nbare\r\n"
               "bare=5\r\n"});
  // Files saved as UTF-16 LE: the "W" functions hand over every character (Greek, an emoji),
  // and writes keep UTF-16.
  c.push_back({"UTF-16 plain",
               utf16le_file(u"[COMMON]\r\nStartText=starting task:\r\n[Backup]\r\nDateType=day\r\n"
                       u"DateTypeValue=0x3\r\nDateRemind=2026-02-01\r\nTaskCommand=\"C:\\Program Files\\x.exe\"\r\n")});
  c.push_back({"UTF-16 non-ASCII",
               utf16le_file(u"; \u03a9 \U0001F600\r\n[\u00dcbung]\r\nSchl\u00fcssel=gr\u00f6\u00dfer \u20ac\r\n"
                       u"[Caf\u00e9]\r\nGreek=\u03a9mega\r\nEmoji=a\U0001F331b\r\n")});
  c.push_back({"UTF-16 whitespace, quotes, comments and duplicates",
               utf16le_file(u"  [ A ]  \r\n  k  =  \" v \"  \r\n;x=1\r\nk=2\r\n[a]\r\nj=3\n[B]\rq='w'\r\n"
                       u"n=-0x10\r\nlong=" + std::u16string(200, u'\u00e4') + u"\r\n")});
  c.push_back({"UTF-16 without final line end", utf16le_file(u"[A]\r\nx=1\r\nk=v")});
  c.push_back({"empty file", ""});
  c.push_back({"only blank lines and comments", "\r\n  \r\n; [A]\r\n\t\r\n"});
  return c;
}

std::string ascii_upper(std::string s) {
  for (char& ch : s) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return s;
}
std::string ascii_lower(std::string s) {
  for (char& ch : s) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return s;
}
// Letters of the Latin-1 range and of Greek in the other case, in a UTF-8 text.
std::string latin1_other_case(const std::string& s) {
  std::wstring w = platform::utf8_wide(s);
  for (wchar_t& ch : w) {
    if ((ch >= 0xC0 && ch <= 0xDE && ch != 0xD7) || (ch >= 0x391 && ch <= 0x3A9)) {
      ch = static_cast<wchar_t>(ch + 0x20);
    } else if ((ch >= 0xE0 && ch <= 0xFE && ch != 0xF7) || (ch >= 0x3B1 && ch <= 0x3C9 && ch != 0x3C2)) {
      ch = static_cast<wchar_t>(ch - 0x20);
    }
  }
  return platform::wide_utf8(w);
}
std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// The questions worth asking of a file: every name that looks like a section or a key,
// in a few spellings, and names that are not there. The program never asks for an empty
// name or a comment, so neither do we. Each question maps to the spelling Windows is asked
// in: itself, except for a name with letters beyond ASCII in the other case. Windows
// matches those too, and so does the engine, but Wine matches them only in their own case;
// Windows is the reference, so Wine is asked the file's own spelling and the engine's
// answer to the other case must be the same.
using Questions = std::map<std::string, std::string>;

void collect_names(const std::string& bytes, Questions& sections, Questions& keys) {
  std::vector<std::string> lines;
  std::string current;
  for (char ch : bytes) {
    if (ch == '\r' || ch == '\n') {
      lines.push_back(current);
      current.clear();
    } else {
      current += ch;
    }
  }
  lines.push_back(current);
  std::size_t section_count = 0;
  for (const auto& raw : lines) {
    const std::string t = trim(raw);
    if (t.empty() || t[0] == ';') continue;
    if (t[0] == '[' && t.find(']') != std::string::npos) {
      const std::string name = trim(t.substr(1, t.rfind(']') - 1));
      if (!name.empty() && section_count++ < 12) {
        for (const auto& v : {name, ascii_upper(name), ascii_lower(name), " " + name + "\t"}) {
          sections.emplace(v, v);
        }
        sections.emplace(latin1_other_case(name), name);
      }
      continue;
    }
    const std::string name = trim(t.substr(0, t.find('=')));
    if (!name.empty() && keys.size() < 60) {
      keys.emplace(name, name);
      keys.emplace(ascii_upper(name), ascii_upper(name));
      keys.emplace(latin1_other_case(name), name);
    }
  }
  sections.emplace("Missing", "Missing");
  keys.emplace("Missing", "Missing");
}

class ProfileDifferential : public testing_support::TempDirTest {
 protected:
  // Asks every question of Windows (reading `windows_path`) and of the engine (reading
  // `engine_bytes`), and reports each answer that differs.
  static void compare(const std::string& what, const std::string& windows_path,
                      const std::string& engine_bytes) {
    Questions sections, keys;
    collect_names(platform::profile_text(read_bytes(windows_path)), sections, keys);
    collect_names(engine_bytes, sections, keys);
    EXPECT_EQ(platform::profile_section_names(windows_path, kNamesBuffer),
              profile_engine::get_section_names(engine_bytes, kNamesBuffer,
                                                platform::utf8_prefix))
        << what << ": section names";
    for (const auto& [s, windows_s] : sections) {
      for (const auto& [k, windows_k] : keys) {
        EXPECT_EQ(platform::profile_string(windows_path, windows_s, windows_k, "", kValueBuffer),
                  profile_engine::get_string(engine_bytes, s, k, "", kValueBuffer,
                                             platform::utf8_prefix))
            << what << ": [" << s << "] " << k;
        EXPECT_EQ(platform::profile_command_string(windows_path, windows_s, windows_k, kValueBuffer),
                  profile_engine::get_command_string(engine_bytes, s, k, kValueBuffer,
                                                     platform::utf8_prefix))
            << what << ": as written [" << s << "] " << k;
        EXPECT_EQ(platform::profile_int(windows_path, windows_s, windows_k, kIntFallback),
                  profile_engine::get_int(engine_bytes, s, k, kIntFallback))
            << what << ": int [" << s << "] " << k;
      }
    }
  }
};

TEST_F(ProfileDifferential, ReadsAsWindowsDoes) {
  int index = 0;
  for (const auto& c : corpus()) {
    ++index;
    if (*c.wine_difference) continue;  // see the case's reason
    const std::string path = write_bytes("read" + std::to_string(index) + ".ini", c.bytes);
    compare(c.name, path, platform::profile_text(c.bytes));
  }
}

struct Write {
  std::string section, key, value;
};

TEST_F(ProfileDifferential, WritesAsWindowsDoes) {
  int index = 0;
  for (const auto& c : corpus()) {
    ++index;
    if (*c.wine_difference) continue;
    Questions sections, keys;
    collect_names(platform::profile_text(c.bytes), sections, keys);
    sections.erase("Missing");
    keys.erase("Missing");
    // Spellings Wine matches as Windows does (see collect_names).
    const std::string section = sections.empty() ? "A" : trim(sections.rbegin()->second);
    const std::string key = keys.empty() ? "k" : keys.rbegin()->second;
    const Write writes[] = {
        {section, key, "written"},
        {ascii_lower(section), ascii_upper(key), "again 1"},
        {section, "DateRemind", "02.03.2026"},
        {"New section", "DateType", "none"},
        {"New section", "DateType", "once"},
    };
    const std::string windows_path = write_bytes("win" + std::to_string(index) + ".ini", c.bytes);
    std::string engine_bytes = c.bytes;
    for (const auto& w : writes) {
      EXPECT_TRUE(platform::profile_write_string(windows_path, w.section, w.key, w.value))
          << c.name;
      const auto changed = platform::changed_profile(engine_bytes, w.section, w.key, w.value, "\r\n");
      ASSERT_TRUE(changed.has_value()) << c.name;
      engine_bytes = *changed;
    }
    // A file saved as UTF-16 stays UTF-16, with Windows and with the engine.
    EXPECT_EQ(platform::is_utf16le(read_bytes(windows_path)), platform::is_utf16le(c.bytes))
        << c.name;
    EXPECT_EQ(platform::is_utf16le(engine_bytes), platform::is_utf16le(c.bytes)) << c.name;
    compare(std::string(c.name) + " (Windows rewrote)", windows_path, platform::profile_text(engine_bytes));
    // The engine's file must also read the same to Windows itself.
    const std::string engine_path =
        write_bytes("eng" + std::to_string(index) + ".ini", engine_bytes);
    compare(std::string(c.name) + " (engine wrote)", engine_path, platform::profile_text(engine_bytes));
  }
}

}  // namespace

#endif  // _WIN32
