// Qt's font set-up leaves fontconfig's process-wide cache allocated at exit; it is not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
