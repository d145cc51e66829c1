// marrowgate: copies data from Access databases into DB2.
#include <cstdio>

#include "main/UStartup.h"

int main(int argc, char** argv) {
    RunStartupModules();
    std::fprintf(stderr,
                 "usage: %s name=value ...\n"
                 "  session=FILE | workspace=FILE | source_sql=FILE | dest_sql=FILE | sql=FILE, logfile=FILE\n"
                 "Conversions are not runnable yet in this build.\n",
                 argc > 0 ? argv[0] : "marrowgate");
    return 2;
}
