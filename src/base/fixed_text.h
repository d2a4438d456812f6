// A fixed text of the program, such as a key name of the settings file. It stays where the
// compiler put it: a constant of this type costs nothing when the program starts, where a
// std::wstring constant allocates its text and registers a destructor before main. It turns
// into a std::wstring wherever one is wanted, and joins and compares like one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace globals {

class FixedText {
 public:
  template <std::size_t N>
  constexpr FixedText(const wchar_t (&text)[N]) : text_(text, N - 1) {}

  operator std::wstring() const { return std::wstring(text_); }
  constexpr operator std::wstring_view() const { return text_; }
  std::wstring str() const { return std::wstring(text_); }
  constexpr std::size_t size() const { return text_.size(); }
  constexpr bool empty() const { return text_.empty(); }

  friend bool operator==(const std::wstring& a, FixedText b) { return std::wstring_view(a) == b.text_; }
  friend bool operator==(FixedText a, FixedText b) { return a.text_ == b.text_; }

  friend std::wstring operator+(std::wstring a, FixedText b) { return a.append(b.text_); }
  friend std::wstring operator+(const wchar_t* a, FixedText b) { return std::wstring(a).append(b.text_); }
  friend std::wstring operator+(FixedText a, const std::wstring& b) { return a.str().append(b); }
  friend std::wstring operator+(FixedText a, const wchar_t* b) { return a.str().append(b); }
  friend std::wstring operator+(FixedText a, wchar_t b) { return a.str() + b; }
  friend std::wstring operator+(FixedText a, FixedText b) { return a.str().append(b.text_); }

 private:
  std::wstring_view text_;
};

}  // namespace globals
