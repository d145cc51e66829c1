#pragma once
// TCronTable: the text of a user's crontab with the Marrowgate tasks in it. A task is a marker
// comment naming it and the entry below; a disabled task has its entry commented out. Every other
// line is kept byte for byte.
#include <optional>
#include <string>
#include <vector>

struct TCronTask {
    std::string Name;
    std::string Schedule;  // the five fields or an @ word
    std::string Command;   // as cron hands it to sh
    bool Enabled = true;

    // The script the command runs when it is one quoted path (as Add writes it); otherwise empty.
    std::string ScriptFile() const;
};

class TCronTable {
  public:
    explicit TCronTable(const std::string& text = "");

    std::string Text() const;
    std::vector<TCronTask> Tasks() const;

    // Raises EError for an empty or taken name, a line break or an invalid schedule.
    void Add(const std::string& name, const std::string& schedule, const std::string& scriptFile);
    // Raise EError when no task has that name.
    void SetEnabled(const std::string& name, bool enabled);
    // Also raises EError for an invalid schedule.
    void SetSchedule(const std::string& name, const std::string& schedule);
    void Remove(const std::string& name);

    // The command that runs the script: one single-quoted word, with cron's "%" escaped, after
    // DB2EMBED_HOME='<folder>' while that is set, so the run finds the same embedded databases.
    static std::string CommandFor(const std::string& scriptFile);

  private:
    struct TFound {
        size_t Line;  // the marker; the entry is the next line
        TCronTask Task;
    };
    std::vector<TFound> Scan() const;
    TFound Find(const std::string& name) const;
    // The task's entry without its line end.
    std::string EntryLine(const TCronTask& task) const;

    std::vector<std::string> FLines;  // each with its own line end, if it has one
};
