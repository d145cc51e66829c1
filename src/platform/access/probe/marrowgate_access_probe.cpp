// marrowgate-access-probe FILE UNICODE SECONDS: reads the catalogue, the links and every table definition of
// an Access file, so that a file that makes libmdb crash or loop takes down this process, not
// the caller. Exit 0: readable; 3: refused with an error the caller reports itself.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/access/UAccessFile.h"

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    alarm(static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)));
    try {
        TAccessFile file(argv[1], std::string(argv[2]) == "1", false);
        for (const auto& table : file.TableNames()) {
            if (file.LinkOf(table)) continue;  // another file's, probed when it is opened
            try {
                file.TableDef(table);
            } catch (const EUniError&) {
                // Reported for that table when it is used.
            }
        }
    } catch (...) {
        return 3;
    }
    return 0;
}
