/*
 * Checks that a newly created Jet4 database has no tables.
 */
#include <gtest/gtest.h>

#include "platform/access/jet/UJetDatabase.h"
#include "support/TestSupport.h"

TEST(JetSmoke, CreatesEmptyFile) {
    TTempDir dir;
    auto db = TJetDatabase::Create(dir.File("a.mdb"), TJetFormat::Jet4);
    EXPECT_TRUE(db->TableNames().empty());
}
