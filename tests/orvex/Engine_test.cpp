/*
 * Runs a package holding one new form against a newly created target database and checks that the
 * form, its control row and the update number are all written.
 */
#include "OrvexTestSupport.h"

using namespace orvextest;

namespace {

class Engine : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so neither the database nor the package
    // folder is shared.
    void SetUp() override { target = createTarget(); }
    QString folder() { return dir.path(); }
    std::unique_ptr<sqlclient::Connection> target;
    QTemporaryDir dir;
};

TEST_F(Engine, FormIsInsertedWithItsPartsAndTheUpdateNumberWritten) {
    PackageBuilder p(*target);
    p.flag("FormsChecked");
    addForm(p, "F1", QStringLiteral("frmNew"), kOrgGroup, QDateTime(QDate(2024, 1, 1), QTime(10, 0)));
    p.save(folder());
    const RunResult r = runUpdate(*target, folder(), 0);
    ASSERT_TRUE(r.ok) << qPrintable(r.log.join(u'\n'));
    EXPECT_EQ(count(*target, QStringLiteral("SELECT COUNT(*) FROM _Forms WHERE frmName='frmNew'")), 1);
    // The id comes from the tag F1 given to addForm, with V added for the version.
    EXPECT_EQ(count(*target,
                    QStringLiteral("SELECT COUNT(*) FROM _FormControls WHERE frc_frvID='%1'").arg(id("F1V"))),
              1);
    EXPECT_EQ(scalar(*target, QStringLiteral("SELECT verValue FROM _Versions WHERE verID='DBUN'")).toString(),
              QStringLiteral("AAE"));
    EXPECT_TRUE(logHas(r, QStringLiteral("Změny zapsány do databáze.")));
}

} // namespace
