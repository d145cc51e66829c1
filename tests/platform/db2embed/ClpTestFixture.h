#pragma once
// Runs the db2embed command line processor as a program, in a private engine folder with a database
// SHELLDB owned by "dev" (password "pw").
#include <cstdlib>
#include <filesystem>

#include "support/TestSupport.h"

class ClpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TCommandResult create = Run("-u dev create database SHELLDB");
        ASSERT_EQ(0, create.Status) << create.Output;
        EXPECT_EQ("DB20000I  The CREATE DATABASE command completed successfully.\n", create.Output);
    }

    // Runs db2embed with the given environment and arguments (shell words) and standard input;
    // stderr joins stdout.
    TCommandResult Run(const std::string& args, const std::string& environment = "MARROWGATE_PASSWORD=pw",
                       const std::string& input = "") {
        std::string command =
            "DB2EMBED_HOME='" + Home.Path() + "' " + environment + " '" + MG_BIN_DIR + "/db2embed' " + args;
        if (!input.empty()) {
            WriteFileText(Home.File("script.sql"), input);
            command += " < '" + Home.File("script.sql") + "'";
        }
        return RunCommand("{ " + command + "; } 2>&1");
    }
    TTempDir Home;
};
