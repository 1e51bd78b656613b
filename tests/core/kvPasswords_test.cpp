// Password digests: the salted form, the old code-page MD5 form and what never matches.
#include "core/util/kvPasswords.h"

#include "core/util/kvCoding.h"
#include "schema/PasswordHash.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(kvPasswords, StoredFormsAndWhatMatches) {
    // The second accented letter exists in code page 1250 but not in 1252, so the two pages yield
    // different bytes and different digests.
    const QString pw = QStringLiteral("P\u00E4ss\u0159");
    const QString salted = MakePasswordDigest(pw);
    const QString legacy1250 = MD5Hex(pw, 1250);
    // The last two columns are independent: legacy says only that the stored text has the old
    // form, not that the password fits it. A digest of UTF-8 bytes is therefore legacy and still
    // doesn't match, while a lower-case digest is not even recognised as old. An empty stored
    // value doesn't match an empty password.
    struct Case {
        const char* what;
        QString stored;
        QString plain;
        int codePage;
        bool match;
        bool legacy;
    } cases[] = {
        {"salted", salted, pw, 1250, true, false},
        {"salted, other password", salted, QStringLiteral("Pass"), 1250, false, false},
        {"old form in its code page", legacy1250, pw, 1250, true, true},
        {"old form read in another code page", legacy1250, pw, 1252, false, true},
        {"old form in lower case", legacy1250.toLower(), pw, 1250, false, false},
        {"old form of UTF-8 bytes", schema::legacyMd5Hex(pw), pw, 1250, false, true},
        {"empty stored value", QString(), QString(), 1250, false, false},
        {"malformed salted value", QStringLiteral("PBKDF2$x$00$00"), pw, 1250, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(VerifyPasswordDigest(c.stored, c.plain, c.codePage), c.match);
        EXPECT_EQ(IsLegacyPasswordDigest(c.stored), c.legacy);
    }
    EXPECT_TRUE(schema::isSaltedDigest(salted));
    EXPECT_NE(MakePasswordDigest(pw), salted); // a fresh salt each time
}

// The flag decides which text comes first. Swapping the order gives a different text, so both
// orders are pinned.
TEST(kvPasswords, AdministratorInternalOrder) {
    EXPECT_EQ(AdminInternalText(QStringLiteral("ID"), QStringLiteral("pw"), true), QStringLiteral("IDpw"));
    EXPECT_EQ(AdminInternalText(QStringLiteral("ID"), QStringLiteral("pw"), false), QStringLiteral("pwID"));
}
