#pragma once
// Where a command-line program takes a password that must not appear among its arguments: the
// environment variable MARROWGATE_PASSWORD (DB2EMBED_PASSWORD is read as another name of it;
// MARROWGATE_SSH_PASSPHRASE for an SSH key), else the user at the terminal.
#include <optional>
#include <string>

// MARROWGATE_PASSWORD when it is set (also when empty), else DB2EMBED_PASSWORD when that is.
std::optional<std::string> EnvironmentPassword();
// MARROWGATE_SSH_PASSPHRASE when it is set.
std::optional<std::string> EnvironmentPassphrase();
// Shows the prompt on the terminal and reads one line without echo; empty when there is no terminal.
std::string PromptPassword(const std::string& prompt);
