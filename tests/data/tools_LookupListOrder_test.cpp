// The tools service orders a lookup list by its shown fields (the list stays closed until its
// next use), unless the list's own statement sorts already.
#include "core/interfaces/kvKitIntrospect.h"
#include "core/services/kvToolsImpl.h"
#include "tests/data/dataset_MSFixture.h"

namespace {

// A lookup editor as the kit shows it to the service: its list and its properties' list fields.
class LookupCombo : public QObject, public kv::IkvKitIntrospect {
public:
    explicit LookupCombo(const QString& listFields) {
        properties.setProperty("ListFieldNames", listFields);
        setProperty("Properties", QVariant::fromValue<QObject*>(&properties));
    }
    kvdata::DataSet* KitLookupDataSet() override { return list; }
    kvdata::DataSet* list = nullptr;
    QObject properties;
};

using LookupListOrder = kvtest::MSDataSetFixture;

QStringList names(kvdata::DataSet& ds) {
    QStringList list;
    for (ds.first(); !ds.eof(); ds.next())
        list << ds.fieldByName(QStringLiteral("prtName")).asString();
    return list;
}

TEST_F(LookupListOrder, AListIsSortedByItsShownFieldsUnlessItsStatementSorts) {
    fill(3);
    exec("UPDATE kvt_Part SET prtName='Zeta' WHERE prtID='P00001'");
    kv::TkvToolsImpl tools;
    LookupCombo combo(QStringLiteral("prtName;prtQty"));
    auto list = make(QStringLiteral("SELECT prtID, prtName, prtQty FROM kvt_Part"), false);
    list->open();
    combo.list = list.get();
    tools.ApplyLookupListOrder(&combo);
    EXPECT_FALSE(list->isActive());
    list->open();
    EXPECT_EQ(names(*list), (QStringList{"Part 00002", "Part 00003", "Zeta"}));

    auto sorted = make(QStringLiteral("SELECT prtID, prtName FROM kvt_Part ORDER BY prtID DESC"), false);
    combo.list = sorted.get();
    tools.ApplyLookupListOrder(&combo);
    sorted->open();
    EXPECT_EQ(names(*sorted), (QStringList{"Part 00003", "Part 00002", "Zeta"}));

    // Nothing shown, nothing to order by: the list is left as it is.
    LookupCombo bare{QString()};
    bare.list = list.get();
    tools.ApplyLookupListOrder(&bare);
    EXPECT_TRUE(list->isActive());
}

} // namespace
