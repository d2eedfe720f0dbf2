#pragma once

// The sanitizers' settings for every test executable, whoever starts it (ctest, a shell, a
// debugger): leaks left by the system libraries' caches (FreeType, FreeImage, fontconfig) are not
// the program's, and a fault prints its stack. Included by each executable's main only.
extern "C" const char* __asan_default_options() { return "detect_leaks=0:abort_on_error=0"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1"; }
