#include "base/ULogger.h"

#include <sys/time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <utility>

#include "base/UMemoryLogAppender.h"
#include "base/USettings.h"
#include "platform/os/UErrors.h"
#include "platform/os/ULocaleSettings.h"
#include "platform/os/UTextUtil.h"
#include "platform/os/UWindowsTextFile.h"

const char* LogLevelTag(TLogLevel level) {
    switch (level) {
        case TLogLevel::Debug:
            return "[debug]\t";
        case TLogLevel::Info:
            return "[info]\t";
        case TLogLevel::Warn:
            return "[warn]\t";
        case TLogLevel::Error:
            return "[error]\t";
        case TLogLevel::Fatal:
            return "[fatal]\t";
    }
    return "";
}

void TLogger::AddAppender(TLogAppender* appender) {
    FAppenders.push_back(appender);
}

void TLogger::RemoveAppender(TLogAppender* appender) {
    FAppenders.erase(std::remove(FAppenders.begin(), FAppenders.end(), appender), FAppenders.end());
}

namespace {

thread_local const TThreadLogRedirect* ThreadRedirects = nullptr;

}  // namespace

TThreadLogRedirect::TThreadLogRedirect(TLogger& logger, std::vector<TLogAppender*> appenders)
    : FLogger(logger), FAppenders(std::move(appenders)), FOuter(ThreadRedirects) {
    ThreadRedirects = this;
}

TThreadLogRedirect::~TThreadLogRedirect() {
    ThreadRedirects = FOuter;
}

const TThreadLogRedirect* TThreadLogRedirect::Current() {
    return ThreadRedirects;
}

const std::vector<TLogAppender*>* TThreadLogRedirect::For(const TLogger& logger) {
    for (const TThreadLogRedirect* redirect = ThreadRedirects; redirect; redirect = redirect->FOuter)
        if (&redirect->FLogger == &logger) return &redirect->FAppenders;
    return nullptr;
}

TInheritedLogRedirects::TInheritedLogRedirects(const TThreadLogRedirect* redirects)
    : FOuter(ThreadRedirects) {
    ThreadRedirects = redirects;
}

TInheritedLogRedirects::~TInheritedLogRedirects() {
    ThreadRedirects = FOuter;
}

void TLogger::Log(TLogLevel level, const std::string& text) {
    // The row loop's reader thread logs too; appenders are not made for concurrent lines.
    static std::mutex guard;
    std::lock_guard<std::mutex> lock(guard);
    const std::vector<TLogAppender*>* redirected = TThreadLogRedirect::For(*this);
    for (TLogAppender* appender : redirected ? *redirected : FAppenders)
        if (static_cast<uint8_t>(level) >= static_cast<uint8_t>(appender->Threshold))
            appender->Append(LogLevelTag(level) + text);
}

TLogger& TLog::GetLogger(const std::string& name) {
    static std::map<std::string, std::unique_ptr<TLogger>> loggers;
    static std::mutex guard;
    std::lock_guard<std::mutex> lock(guard);
    auto& logger = loggers[LowerCase(name)];
    if (!logger) logger = std::make_unique<TLogger>();
    return *logger;
}

std::string LogTimeStamp() {
    timeval now{};
    ::gettimeofday(&now, nullptr);
    std::tm local{};
    ::localtime_r(&now.tv_sec, &local);
    char sep = FormatSettings().TimeSeparator;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d%c%02d%c%02d%c%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, sep, local.tm_min, sep, local.tm_sec, sep,
                  static_cast<int>(now.tv_usec / 1000));
    return buffer;
}

namespace {

void AppendBytes(const std::string& fileName, const std::string& bytes) {
    FILE* f = std::fopen(fileName.c_str(), "ab");
    if (!f) throw EError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !ok) throw EError("Cannot write file \"" + fileName + "\".");
}

}  // namespace

void AppendLogLine(const std::string& fileName, const std::string& text) {
    if (fileName.empty()) return;
    const bool windows = WindowsLogFiles();
    AppendBytes(fileName, "[" + LogTimeStamp() + "] " + (windows ? text : ReplaceAll(text, "\r\n", "\n")) +
                              (windows ? "\r\n" : "\n"));
}

void AppendLogFile(const std::string& fileName, const std::string& linesFile) {
    std::error_code ec;
    if (fileName.empty() || !std::filesystem::exists(linesFile, ec)) return;
    AppendBytes(fileName, ReadFileBytes(linesFile));
}

std::string CheckFileWritable(const std::string& fileName) {
    FILE* existing = std::fopen(fileName.c_str(), "rb");
    bool exists = existing != nullptr;
    if (existing) std::fclose(existing);
    // Opened for appending, so an existing file keeps its content.
    FILE* f = std::fopen(fileName.c_str(), "ab");
    if (!f) return "Cannot open file \"" + fileName + "\". " + std::strerror(errno);
    if (!exists && WindowsLogFiles()) std::fputs("\r\n", f);
    if (std::fclose(f) != 0) return "Cannot write file \"" + fileName + "\".";
    return "";
}

namespace {

std::unique_ptr<TMemoryLogAppender>& DiagnosticLogSlot() {
    static std::unique_ptr<TMemoryLogAppender> log;
    return log;
}

TMemoryLogAppender*& PendingErrorLog() {
    static TMemoryLogAppender* log = nullptr;
    return log;
}

std::function<void(const std::string&, const std::string&)>& ErrorReportHandler() {
    static std::function<void(const std::string&, const std::string&)> handler;
    return handler;
}

}  // namespace

void StartDiagnosticLog() {
    if (DiagnosticLogSlot()) return;
    DiagnosticLogSlot() = std::make_unique<TMemoryLogAppender>(524288);
    DiagnosticLogSlot()->Threshold = TLogLevel::Debug;
    TLog::GetLogger().AddAppender(DiagnosticLogSlot().get());
}

TMemoryLogAppender* DiagnosticLog() {
    return DiagnosticLogSlot().get();
}

void SetPendingErrorLog(TMemoryLogAppender* log) {
    PendingErrorLog() = log;
}

bool HasPendingErrors() {
    return PendingErrorLog() && !PendingErrorLog()->GetText().empty();
}

void ClearPendingErrors() {
    if (PendingErrorLog()) PendingErrorLog()->Clear();
}

void ReportPendingErrors(const std::string& message) {
    if (!HasPendingErrors()) return;
    ShowErrorReport(message);
    ClearPendingErrors();
}

bool ShowErrorReport(const std::string& message) {
    if (!ErrorReportHandler()) return false;
    ErrorReportHandler()(message, DiagnosticLog() ? DiagnosticLog()->GetText() : "");
    return true;
}

void SetErrorReportHandler(std::function<void(const std::string&, const std::string&)> handler) {
    ErrorReportHandler() = std::move(handler);
}
