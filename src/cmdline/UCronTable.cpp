/*
 * Keeps a crontab's text as a list of lines, each holding its own line end, so Text returns an
 * unedited table byte for byte. Scan finds each task as a pair of lines: a marker comment carrying
 * the name, then the entry, which starts with '#' when the task is disabled. Tasks, Find and every
 * editor go through Scan, so each call reads the current lines afresh. Add appends a pair whose
 * command comes from CommandFor, and TCronTask::ScriptFile reverses that encoding to recover the
 * script path.
 */
#include "cmdline/UCronTable.h"

#include "cmdline/UBatchOptions.h"
#include "cmdline/UCronExpression.h"
#include "platform/os/UErrors.h"
#include "platform/os/UTextUtil.h"

namespace {

// The task name is whatever follows this prefix on the marker line.
const std::string kMarker = "# Marrowgate task: ";
// A command starting with this assignment has one extra leading word before the quoted script, and
// ScriptFile drops that word.
const std::string kEngineHome = "DB2EMBED_HOME=";

// cron turns a % into a line break unless written \%; a backslash just before that \% would take the
// escape itself, so such a % steps out of the quotes: '\%'.
std::string CronEscaped(const std::string& shellText) {
    // Example: "100%" becomes "100\%", while "a\%" becomes "a\'\%'".
    std::string command;
    for (char c : shellText) {
        if (c == '%')
            command += !command.empty() && command.back() == '\\' ? "'\\%'" : "\\%";
        else
            command += c;
    }
    return command;
}

// Where the first word of an escaped command ends: at a blank outside quotes.
size_t FirstWordEnd(const std::string& command) {
    // Each single quote toggles quoting. Outside quotes a backslash skips the next character, so
    // an escaped blank does not end the word.
    bool quoted = false;
    for (size_t i = 0; i < command.size(); ++i) {
        if (command[i] == '\'')
            quoted = !quoted;
        else if (!quoted && command[i] == '\\')
            ++i;
        else if (!quoted && command[i] == ' ')
            return i;
    }
    return command.size();
}

// Any trailing run of \n and \r is dropped, so CRLF lines match like LF lines.
std::string WithoutLineEnd(const std::string& line) {
    size_t end = line.size();
    while (end > 0 && (line[end - 1] == '\n' || line[end - 1] == '\r')) --end;
    return line.substr(0, end);
}

// "schedule command" into its parts: an @ word or five fields, then the rest.
bool SplitEntry(const std::string& entry, TCronTask& task) {
    // An entry starting with @ takes one word as its schedule; any other entry takes five.
    size_t pos = 0;
    int fields = !entry.empty() && entry[0] == '@' ? 1 : 5;
    for (int i = 0; i < fields; ++i) {
        // Each pass skips blanks and then finds where the word ends. Reaching the end of the line
        // means no command follows, so the line is no entry.
        pos = entry.find_first_not_of(" \t", pos);
        if (pos == std::string::npos) return false;
        pos = entry.find_first_of(" \t", pos);
        if (pos == std::string::npos) return false;
    }
    // Example: "0 3 * * * run" leaves pos at 9, so the schedule is "0 3 * * *" and the command is
    // "run".
    task.Schedule = entry.substr(0, pos);
    size_t command = entry.find_first_not_of(" \t", pos);
    if (command == std::string::npos) return false;
    task.Command = entry.substr(command);
    // A comment that merely has enough words is not taken for an entry unless its schedule passes
    // the check.
    return TCronExpression::Check(task.Schedule).empty();
}

// Also refuses line breaks: they make no valid field.
void CheckSchedule(const std::string& schedule) {
    std::string error = TCronExpression::Check(schedule);
    if (!error.empty()) throw EError(error);
}

}  // namespace

std::string TCronTask::ScriptFile() const {
    // The reverse of TCronTable::CommandFor: the engine's folder first when set, then the script in
    // '...' with '\'' for a quote, and \% or '\%' for a percent sign.
    std::string command = Command;
    // When nothing follows the first word, there is no script to find.
    if (StartsWith(command, kEngineHome)) {
        size_t end = FirstWordEnd(command);
        if (end == command.size()) return "";
        command.erase(0, end + 1);
    }
    if (command.size() < 2 || command.front() != '\'' || command.back() != '\'') return "";
    std::string inner = command.substr(1, command.size() - 2);
    std::string unquoted;
    for (size_t i = 0; i < inner.size();) {
        // '\%' and '\'' are four characters each, and the third is the literal one. Example: inner
        // "it'\''s" gives "it's".
        if (inner.compare(i, 4, "'\\%'") == 0 || inner.compare(i, 4, "'\\''") == 0) {
            unquoted += inner[i + 2];
            i += 4;
        } else if (inner.compare(i, 2, "\\%") == 0) {
            unquoted += '%';
            i += 2;
        } else {
            unquoted += inner[i++];
        }
    }
    // Re-encoding the decoded path as CommandFor does must reproduce the exact command. Two quoted
    // words or any extra text fail this test and yield an empty result.
    if (CronEscaped(ShellQuote(unquoted)) != command) return "";
    return unquoted;
}

// Lines split after each \n and keep it. A final line without one is kept as it is, and empty text
// gives no lines. Example: "a\nb" gives "a\n" and "b".
TCronTable::TCronTable(const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        FLines.push_back(text.substr(start, end - start));
        start = end;
    }
}

std::string TCronTable::Text() const {
    std::string text;
    for (const std::string& line : FLines) text += line;
    return text;
}

std::vector<TCronTable::TFound> TCronTable::Scan() const {
    std::vector<TFound> found;
    // A marker needs a following line, so a marker on the last line is never a task.
    for (size_t i = 0; i + 1 < FLines.size(); ++i) {
        std::string marker = WithoutLineEnd(FLines[i]);
        if (!StartsWith(marker, kMarker)) continue;
        TCronTask task;
        task.Name = marker.substr(kMarker.size());
        std::string entry = WithoutLineEnd(FLines[i + 1]);
        // Only one leading '#' is removed. Blanks left after it are skipped by SplitEntry.
        task.Enabled = !StartsWith(entry, "#");
        if (!task.Enabled) entry = entry.substr(1);
        // A marker whose next line is no entry is somebody's comment, not ours.
        if (task.Name.empty() || !SplitEntry(entry, task)) continue;
        found.push_back({i, task});
        // Skips the entry, so an entry starting with the marker text is not read as a marker.
        ++i;
    }
    return found;
}

std::vector<TCronTask> TCronTable::Tasks() const {
    std::vector<TCronTask> tasks;
    for (const TFound& f : Scan()) tasks.push_back(f.Task);
    return tasks;
}

// Returns the first task whose name matches exactly. The returned line index holds only until
// FLines changes.
TCronTable::TFound TCronTable::Find(const std::string& name) const {
    for (const TFound& f : Scan())
        if (f.Task.Name == name) return f;
    throw EError("There is no scheduled task \"" + name + "\".");
}

std::string TCronTable::EntryLine(const TCronTask& task) const {
    // Schedule and command are joined by one blank, so the entry's original spacing is not kept.
    return (task.Enabled ? "" : "#") + task.Schedule + " " + task.Command;
}

void TCronTable::Add(const std::string& name, const std::string& schedule, const std::string& scriptFile) {
    std::string trimmedName = Trim(name);
    if (trimmedName.empty()) throw EError("Please enter a task name.");
    if (scriptFile.empty()) throw EError("Please enter the script file.");
    // The untrimmed inputs are tested, so a line break anywhere is refused, even one that trimming
    // would remove.
    if ((name + schedule + scriptFile).find_first_of("\r\n") != std::string::npos)
        throw EError("Task names, schedules and file names must not hold line breaks.");
    for (const TFound& f : Scan())
        if (f.Task.Name == trimmedName) throw EError("A task named \"" + trimmedName + "\" exists already.");
    CheckSchedule(schedule);

    // The schedule was checked untrimmed but is stored trimmed.
    TCronTask task{trimmedName, Trim(schedule), CommandFor(scriptFile), true};
    // cron needs the last line ended before another one follows.
    if (!FLines.empty() && !EndsWith(FLines.back(), "\n")) FLines.back() += "\n";
    // The new pair always goes at the end of the table.
    FLines.push_back(kMarker + task.Name + "\n");
    FLines.push_back(EntryLine(task) + "\n");
}

void TCronTable::SetEnabled(const std::string& name, bool enabled) {
    TFound found = Find(name);
    // Returning early keeps a disabled entry from getting a second '#'.
    if (found.Task.Enabled == enabled) return;
    std::string& entry = FLines[found.Line + 1];
    // Enabling drops the '#' that Scan saw. Both branches keep the line end.
    entry = enabled ? entry.substr(1) : "#" + entry;
}

void TCronTable::SetSchedule(const std::string& name, const std::string& schedule) {
    TFound found = Find(name);
    // Validating before any line is touched leaves the table unchanged on failure.
    CheckSchedule(schedule);
    found.Task.Schedule = Trim(schedule);
    std::string& entry = FLines[found.Line + 1];
    // The old line end ("\n", "\r\n" or none) is appended again. EntryLine keeps the '#' of a
    // disabled task.
    entry = EntryLine(found.Task) + entry.substr(WithoutLineEnd(entry).size());
}

void TCronTable::Remove(const std::string& name) {
    TFound found = Find(name);
    // Scan guarantees the entry line follows the marker, so two lines always exist to erase.
    FLines.erase(FLines.begin() + long(found.Line), FLines.begin() + long(found.Line) + 2);
}

std::string TCronTable::CommandFor(const std::string& scriptFile) {
    // The prefix and the quoted path are escaped together, so a % in either one is escaped.
    return CronEscaped(EngineHomePrefix() + ShellQuote(scriptFile));
}
