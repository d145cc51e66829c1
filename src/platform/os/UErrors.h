#pragma once
// The error types of the whole program: every failure carries an English message text.
#include <stdexcept>
#include <string>

// Base of every error the program raises on purpose.
class EError : public std::runtime_error {
  public:
    explicit EError(const std::string& message) : std::runtime_error(message) {}
};

// A silent stop: unwinds without a message of its own.
class EAbort : public EError {
  public:
    EAbort() : EError("") {}
};
