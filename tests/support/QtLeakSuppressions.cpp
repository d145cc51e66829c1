// fontconfig keeps its font cache until the process ends; the one QApplication of a widget test
// never goes away, so LeakSanitizer would blame every test binary for it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
