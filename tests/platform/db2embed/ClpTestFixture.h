#pragma once
// Runs the db2embed command line processor as a program, in a private engine folder with a database
// SHELLDB owned by "dev" (password "pw").
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "support/TestSupport.h"

struct TResult {
    int Status;
    std::string Out;
};

class ClpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TResult create = Run("-u dev create database SHELLDB");
        ASSERT_EQ(0, create.Status) << create.Out;
        EXPECT_EQ("DB20000I  The CREATE DATABASE command completed successfully.\n", create.Out);
    }

    // Runs db2embed with the given environment and arguments (shell words) and stdin file; stderr joins
    // stdout.
    TResult Run(const std::string& args, const std::string& environment = "MARROWGATE_PASSWORD=pw",
                const std::string& input = "") {
        std::string command =
            "DB2EMBED_HOME='" + Home.Path() + "' " + environment + " '" + MG_BIN_DIR + "/db2embed' " + args;
        if (!input.empty()) {
            WriteFileText(Home.File("script.sql"), input);
            command += " < '" + Home.File("script.sql") + "'";
        } else {
            command += " < /dev/null";
        }
        return RunShell(command);
    }

    // Runs a shell command; stderr joins stdout.
    static TResult RunShell(const std::string& shellCommand) {
        std::string command = "{ " + shellCommand + "; } 2>&1";
        TResult r{};
        FILE* p = popen(command.c_str(), "r");
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.Out.append(buf, n);
        int status = pclose(p);
        r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r;
    }
    TTempDir Home;
};
