#pragma once
// The wizard tests' source: the Access fixture file copied into the test's home, writable.
#include <filesystem>
#include <string>

inline void CopyAccessFixture(const std::string& to) {
    std::filesystem::copy_file(MG_FIXTURES "/access/V2000/test.mdb", to);
    std::filesystem::permissions(to, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}
