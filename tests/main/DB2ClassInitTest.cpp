/*
 * After registration, the DB2 provider is created from its class name and must report DB2, and DB2
 * must also be registered as a DAL provider.
 */
#include <gtest/gtest.h>

#include "db/URttiUtil.h"
#include "main/UDB2DBClassInit.h"
#include "platform/dal/UDalProvider.h"
#include "platform/dal/UUniProvider.h"

namespace {

TEST(DB2ClassInitTest, ProviderComponentIsFoundByItsClassName) {
    RegisterDB2DBClasses();
    auto provider = TRttiUtil::CreateInstanceAs<TUniProvider>(GetProviderClassName("DB2"), "TUniProvider");
    EXPECT_EQ(provider->GetProviderName(), "DB2");
    EXPECT_TRUE(IsDalProviderRegistered("DB2"));
}

}  // namespace
