// Ground floor: message-box styles, answer codes and the line and column marks of box texts.
//
// The values are those of the Windows constants. Styles are the sum of a button set and an
// icon; answers are compared only against kIdYes and kIdNo.
#pragma once

#include <optional>
#include <string>

#include "base/fixed_text.h"

namespace globals {

inline constexpr int kStyleOk = 0;                 // MB_OK
inline constexpr int kStyleYesNoCancel = 3;        // MB_YESNOCANCEL
inline constexpr int kStyleError = 16;             // MB_OK + MB_ICONERROR
inline constexpr int kStyleWait = 32;              // MB_OK + MB_ICONQUESTION
inline constexpr int kStyleQuestion = 36;          // MB_YESNO + MB_ICONQUESTION
inline constexpr int kStyleInformation = 64;       // MB_OK + MB_ICONINFORMATION

// The two parts of a style: the button set (0 OK, 3 Yes/No/Cancel, 4 Yes/No) and the icon.
inline constexpr int kButtonSetMask = 0x0F;  // MB_TYPEMASK
inline constexpr int kIconMask = 0xF0;       // MB_ICONMASK

inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

inline constexpr FixedText kCrLf = L"\r\n";
inline constexpr FixedText kTab = L"\t";

// The title shown when a box has none of its own.
inline constexpr FixedText kAppTitle = L"morvalen";

}  // namespace globals
