#include "platform/run_lock.h"

namespace platform {

std::wstring run_lock_file_name(const std::wstring& full_path) {
  // FNV-1a over the characters: two settings files sharing a name would only share a guard,
  // which costs one of them a run, never an answer.
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (wchar_t c : full_path) {
    hash ^= static_cast<std::uint32_t>(c);
    hash *= 0x100000001b3ull;
  }
  static const wchar_t digits[] = L"0123456789abcdef";
  std::wstring name = L"run-";
  for (int shift = 60; shift >= 0; shift -= 4) name += digits[(hash >> shift) & 0xF];
  return name + L".lock";
}

}  // namespace platform
