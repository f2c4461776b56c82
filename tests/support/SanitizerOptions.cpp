// Defaults of the sanitizer runtimes for every test program: any finding
// ends the test with a failure, and leaks count.
extern "C" {

const char* __asan_default_options()
{
    return "detect_leaks=1:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1";
}

const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

// Findings inside system libraries that are not ours to fix. Keep these
// lists short.

// The X11 keymap reader hands strndup a buffer that ends without a NUL;
// strict_string_checks reads past it. Only under the xcb platform.
const char* __asan_default_suppressions()
{
    return "interceptor_via_lib:libxkbcommon-x11.so\n";
}

// Leaks.
const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}

} // extern "C"
