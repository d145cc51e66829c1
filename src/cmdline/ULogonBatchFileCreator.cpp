#include "cmdline/ULogonBatchFileCreator.h"

#include "db/UDBLogonOption.h"
#include "platform/os/UErrors.h"
#include "platform/os/UTextUtil.h"

namespace {
TBatchFileDialogRunner& DialogRunner() {
    static TBatchFileDialogRunner runner;
    return runner;
}
}  // namespace

void TLogonBatchFileCreator::SetLogonOptions(TDBLogonOption* source, TDBLogonOption* dest) {
    FSource = source;
    FDest = dest;
}

std::unique_ptr<TLogonBatchOptions> TLogonBatchFileCreator::NewOptions(const std::string& sessionFile) const {
    auto options = std::make_unique<TLogonBatchOptions>();
    options->SourceLogon = FSource;
    options->DestLogon = FDest;
    if (SameText(Mode, "task")) options->ParamName = "task";
    if (!sessionFile.empty()) options->PrefillFor(sessionFile);
    return options;
}

std::string TLogonBatchFileCreator::ParamsText(const TDBLogonOption* option) {
    return option ? MaskParamsPassword(option->GetParamsText()) : "";
}

std::string TLogonBatchFileCreator::KindText(const TDBLogonOption* option, const std::string& side) {
    if (!option || option->GetDBTypeName().empty()) return "";
    return option->GetDBTypeName() + " (" + side + " DB)";
}

bool TLogonBatchFileCreator::ShowDialogFor(const std::string& sessionFile) const {
    if (!DialogRunner()) throw EError("The batch file dialog needs the window mode.");
    return DialogRunner()(*this, sessionFile);
}

void TLogonBatchFileCreator::SetDialogRunner(TBatchFileDialogRunner runner) {
    DialogRunner() = std::move(runner);
}
