// Settings of the sanitizers for the checked build (MORVALEN_SANITIZE), compiled into the
// executable and the test binary so that they hold in every environment the tests give them.
//
// Every finding ends the process with the exit code 86, which the end-to-end harness turns
// into a failed test; leaks are looked for at every normal exit.

extern "C" const char* __asan_default_options() {
  return "detect_leaks=1:halt_on_error=1:abort_on_error=0:exitcode=86:"
         "detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1";
}

extern "C" const char* __ubsan_default_options() {
  return "halt_on_error=1:print_stacktrace=1:exitcode=86";
}

extern "C" const char* __lsan_default_options() { return "exitcode=86:print_suppressions=0"; }

// Libraries of the desktop that keep their caches until the process ends: what they still
// hold at exit is theirs, not a leak of the program's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
