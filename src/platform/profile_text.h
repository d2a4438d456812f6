// The settings file's bytes as the profile engine works on them.
//
// A settings file may come from any editor on either platform, so its encoding is found from
// its own bytes, never from the locale:
//   - UTF-16 LE after the byte-order mark FF FE ("Unicode" in Windows editors);
//   - UTF-8 after the byte-order mark EF BB BF;
//   - UTF-8 without a mark when all of its bytes are well-formed UTF-8 (plain ASCII included);
//   - otherwise the legacy 8-bit code page of a Western Windows, Windows-1252.
// The engine reads every one of them as UTF-8 text without a mark, so that names match by
// their characters, and a write changes that text and puts it back in the file's own
// encoding, the mark included: every byte outside the value written stays as it was.
//
// Plain portable code on the file's bytes; the Windows build reads only UTF-8 files through
// it (the system functions read the others there).
#pragma once

#include <optional>
#include <string>

namespace platform {

enum class FileEncoding {
  Ascii,    // no mark, nothing but 7-bit bytes: the same text in every encoding
  Utf8,     // no mark, well-formed UTF-8 beyond ASCII
  Utf8Bom,  // EF BB BF
  Utf16Le,  // FF FE
  Legacy,   // neither: Windows-1252
};

// The encoding of a file's bytes (see above). Costs one pass over the bytes of a file that
// holds anything but ASCII, a few instructions per eight bytes of one that does not.
FileEncoding encoding_of(const std::string& file);

// True when the bytes begin with the UTF-16 LE byte-order mark.
bool is_utf16le(const std::string& file);

// The text to ask the engine: the file as UTF-8 without its mark. A UTF-16 file's lone
// surrogates and an odd last byte (which belongs to no character) are kept as their
// three-byte form and left out, respectively. `encoding` is encoding_of(file).
std::string profile_text(std::string file, FileEncoding encoding);
std::string profile_text(const std::string& file);

// The file's new bytes once key in section is set to value (UTF-8 texts, as the engine's
// set_string takes them), in the file's encoding. Nothing when the file could not be written
// back so, or would then read as other text: a UTF-16 file with an odd number of bytes, a
// value that Windows-1252 cannot hold going into a file in that code page, a value that is
// no UTF-8 going into a UTF-8 file.
std::optional<std::string> changed_profile(const std::string& file, const std::string& section,
                                           const std::string& key, const std::string& value,
                                           const std::string& default_eol);

}  // namespace platform
