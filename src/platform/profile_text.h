// The settings file's bytes as the profile engine works on them.
//
// A settings file is 8-bit text in the system code page, or, when an editor saved it as
// "Unicode", UTF-16 LE after the byte-order mark FF FE. The Windows functions read the
// latter and hand its values to an 8-bit caller in the system code page, and write it back
// in UTF-16 LE. This does the same for our engine: plain portable code on the file's bytes,
// converting through the platform's system code page (platform/encoding.h).
#pragma once

#include <optional>
#include <string>

namespace platform {

// True when the bytes begin with the UTF-16 LE byte-order mark.
bool is_utf16le(const std::string& file);

// The text to ask the engine: an 8-bit file as it is; a UTF-16 LE file in the system code
// page, characters it cannot hold as the system's replacement (Windows does the same).
std::string profile_text(const std::string& file);

// The file's new bytes once key in section is set to value (8-bit texts in the system code
// page, as the engine's set_string takes them). A UTF-16 LE file is changed on a lossless
// 8-bit form of its text and written back in UTF-16 LE, so that all but the value stays as
// it was, characters outside the code page included. Nothing when a UTF-16 file could not
// be written back unchanged (an odd number of bytes).
std::optional<std::string> changed_profile(const std::string& file, const std::string& section,
                                           const std::string& key, const std::string& value,
                                           const std::string& default_eol);

}  // namespace platform
