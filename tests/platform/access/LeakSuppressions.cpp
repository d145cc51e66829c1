// libmdb leaks property blocks it gives up on in damaged files (mdb_kkd_to_props); its frames have
// no frame pointers, so the leak report only shows glib's allocator. This program calls glib only
// through libmdb.
extern "C" const char* __lsan_default_suppressions() { return "leak:libglib-2.0.so\n"; }
