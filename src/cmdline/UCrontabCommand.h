#pragma once
// TCrontabCommand: reads and installs the user's crontab through the crontab program
// ($MARROWGATE_CRONTAB names another one, such as a test's wrapper).
#include <functional>
#include <string>

class TCronTable;

class TCrontabCommand {
  public:
    TCrontabCommand();

    // The crontab's text; empty when the user has none. Raises EError when crontab fails.
    std::string Read() const;
    // Installs the text as the user's crontab; raises EError with crontab's own complaint.
    void Write(const std::string& text) const;
    // Reads the crontab, applies the change and installs the result; raises EError as Read, Write
    // and the change do, leaving the crontab as it was.
    void Change(const std::function<void(TCronTable&)>& change) const;

    const std::string& Program() const { return FProgram; }

  private:
    std::string FProgram;
};
