/*
 * An "upsert" load type, in any letter case, selects simple_upsert; all others one_by_one.
 */
#include "write/UAccessWriter.h"

#include "platform/os/UTextUtil.h"

void TAccessWriter::ChooseStrategy() {
    SetStrategy(SameText(LoadType(), "upsert") ? "simple_upsert" : "one_by_one");
}
