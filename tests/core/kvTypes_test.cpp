#include "core/kvTypes.h"
#include <gtest/gtest.h>

TEST(kvTypes, TellsUnassignedNullAndEmptyStringApart) {
    EXPECT_TRUE(kv::VarIsEmpty(kv::Unassigned()));
    EXPECT_FALSE(kv::VarIsNull(kv::Unassigned()));
    EXPECT_TRUE(kv::VarIsNull(kv::Null()));
    EXPECT_FALSE(kv::VarIsEmpty(kv::Null()));
    const QVariant empty{QString()};
    EXPECT_FALSE(kv::VarIsClear(empty));
    EXPECT_TRUE(kv::VarIsBlank(empty));
    EXPECT_FALSE(kv::VarIsBlank(QVariant(0)));
}
