#include "UClpOptions.h"

#include <strings.h>
#include <cctype>
#include <cstring>
#include <iostream>

#include "UClpCommandText.h"

namespace {

class TOptionParser {
  public:
    TOptionParser(int argc, char** argv, TClpOptions& options)
        : FArgc(argc), FArgv(argv), FOptions(options) {}

    // Reads the flags; returns the index of the first argument that is not one.
    int Parse() {
        for (; FNext < FArgc && IsFlagWord(FArgv[FNext]); ++FNext) ParseWord(FArgv[FNext]);
        return FNext;
    }

  private:
    int FArgc;
    char** FArgv;
    TClpOptions& FOptions;
    int FNext = 1;

    static bool IsFlagWord(const char* word) { return (word[0] == '-' || word[0] == '+') && word[1]; }

    [[noreturn]] static void Invalid(const std::string& option) {
        throw EClpUsage("DB21001E  The option \"" + option +
                        "\" specified after the 'db2embed' command is incorrect.");
    }

    [[noreturn]] static void MissingParameter(char letter) {
        throw EClpUsage("DB21002E  The parameter for option \"-" + std::string(1, letter) +
                        "\" specified after the 'db2embed' command is missing or incorrect.");
    }

    // A flag's parameter: the rest of the word, else the next argument.
    std::string Parameter(const char* rest, char letter) {
        if (*rest) return rest;
        if (FNext + 1 >= FArgc) MissingParameter(letter);
        return FArgv[++FNext];
    }

    // The option that takes the rest of the word or the next argument as its value.
    std::string* ParameterTarget(char letter) {
        switch (letter) {
            case 'f':
                return &FOptions.ScriptFile;
            case 'z':
                return &FOptions.CopyFile;
            case 'u':
                return &FOptions.User;
            default:
                return nullptr;
        }
    }

    void ParseWord(const char* word) {
        char sign = word[0];
        if (sign == '-' && word[1] == '-') Invalid(word);
        for (const char* p = word + 1; *p; ++p) {
            char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
            // "-x-" turns an option off as "+x" does.
            bool on = sign == '-' && p[1] != '-';
            if (std::string* target = ParameterTarget(letter)) {
                if (sign == '+') Invalid({sign, *p});
                *target = Parameter(p + 1, letter);
                return;
            }
            switch (letter) {
                case 'c':
                    // Unlike DB2's processor, -c means CSV here; +c still turns autocommit off.
                    if (on)
                        FOptions.Csv = true;
                    else
                        FOptions.AutoCommit = false;
                    break;
                case 'v':
                    FOptions.Echo = on;
                    break;
                case 'x':
                    FOptions.Headings = !on;
                    break;
                case 's':
                    FOptions.StopOnError = on;
                    break;
                case 't':
                    if (std::tolower(static_cast<unsigned char>(p[1])) == 'd') {
                        if (!p[2] || std::isspace(static_cast<unsigned char>(p[2]))) MissingParameter('t');
                        FOptions.Terminator = p[2];
                        p += 2;
                    }
                    break;
                default:
                    Invalid({sign, *p});
            }
            if (!on && sign == '-') ++p;
        }
    }
};

bool IsWord(const char* arg, const char* word) {
    return strcasecmp(arg, word) == 0;
}

// Other users' ps shows the arguments for as long as the program runs, and a shell's history keeps them.
void HideArgumentPassword(char* argument) {
    std::optional<std::pair<size_t, size_t>> span = ConnectPasswordSpan(argument);
    if (!span) return;
    std::cerr << "warning: a password on the command line can be seen by other users; set "
                 "MARROWGATE_PASSWORD instead.\n";
    std::memset(argument + span->first, '*', span->second);
}

}  // namespace

TClpOptions ParseClpOptions(int argc, char** argv) {
    TClpOptions options;
    int i = TOptionParser(argc, argv, options).Parse();
    if (argc - i == 3 && IsWord(argv[i], "create") && IsWord(argv[i + 1], "database")) {
        options.CreateDatabase = true;
        options.Database = argv[i + 2];
        return options;
    }
    // A first argument of one word names the database; one with blanks is already a command.
    if (i < argc && !std::strpbrk(argv[i], " \t\n")) options.Database = argv[i++];
    for (; i < argc; ++i) {
        options.Commands.push_back(argv[i]);
        HideArgumentPassword(argv[i]);
    }
    return options;
}
