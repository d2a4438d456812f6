// The run itself: one pass from the command line over the settings file to the task prompts.
//
// Main answers "?" with the help box, locates "morvalen.ini" (in the program directory, or
// else in the user's settings folder), ends silently when it is missing, scans for due tasks
// and hands them to the prompt loop.
#pragma once

#include <string>

namespace app_code {

// The entry procedure: one run, then return. Never fails.
void Main();

// Shows the help box when the command line holds a "?" anywhere. True when help was shown
// (the run must end); after a failure, true once the "?" had been found.
bool ShowHelp();

// Answers --help (or -h) and --version, when the command line holds one as a word of its
// own: on Linux printed on standard output, on Windows in the help box (the version in a
// box of its own). True when one was answered and the run must end.
bool answer_option();

// The executable's base name, followed by " V <major>.<minor>" when the base name is the
// product name (compared in lower case). "" after a failure.
std::wstring Get_VersionsInfo();

// The settings path: "morvalen.ini" in the program directory when that file exists;
// otherwise "morvalen/morvalen.ini" in the user's settings folder when that one exists;
// with neither, the place where the user can put one (which the run then finds missing): the
// program directory when that folder takes new files, else the user's settings folder.
// "" after a failure.
std::wstring Get_Inifile();

// The sample settings that came with the program, whose comments explain every key:
// "morvalen.sample.ini" beside the executable, else where a system package puts it
// (share/morvalen beside the folder of the executable). "" when there is none in either.
std::wstring sample_file();

}  // namespace app_code

namespace api {

// True when the logic runs inside a host process rather than as its own executable; a
// normal run gives false. Reports nothing.
bool API_IsHostedRun();

}  // namespace api
