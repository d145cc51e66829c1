/*
 * Registers the Access classes, then checks that Access maps to the qualified provider class name
 * and that an instance created by that name reports Access.
 */
#include <gtest/gtest.h>

#include "db/URttiUtil.h"
#include "main/UAccessDBClassInit.h"
#include "platform/access/UAccessUniProvider.h"

// The logon creates the provider component by its class name.
TEST(AccessProviderClass, RegisteredUnderItsQualifiedNameAndPlugsIn) {
    RegisterAccessDBClasses();
    std::string name = GetProviderClassName("Access");
    EXPECT_EQ(name, "AccessUniProvider.TAccessUniProvider");
    auto provider = TRttiUtil::CreateInstanceAs<TUniProvider>(name, "TUniProvider");
    ASSERT_TRUE(provider);
    EXPECT_EQ(provider->GetProviderName(), "Access");
}
