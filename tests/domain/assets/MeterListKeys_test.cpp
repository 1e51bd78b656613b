// The meter-node list of the frequency editor gives each node's key as the node holds it, whatever
// the letter case its tree position holds it in (keys compare without case everywhere).
#include "tests/domain/assets/TaskContainerFixture.h"

#include "core/interfaces/kvCore_Interfaces.h"
#include "domain/assets/kvCirFrequencyEdit.h"
#include "domain/assets/kvCirFrequencyStatements.h"
#include "domain/assets/kvProdLineViewer.h"
#include "forms/containers/kvContainerKinds.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <memory>
#include <QMap>

namespace assetstest {
namespace {

class MeterListKeys : public TaskContainerFixture {
protected:
    // The list's rows: each node's key with its path.
    QMap<QString, QString> List(const QString& ATaskKey) {
        std::unique_ptr<kvdata::DataSet> list(kv::DB()->CreateDataSet(
            kv::CirFrequencyMeterListSql(1033, 0, QStringLiteral("'%1'").arg(ATaskKey),
                                         kv::cirfsql::MeterListAny),
            false, true));
        list->open();
        QMap<QString, QString> rows;
        for (; !list->eof(); list->next())
            rows.insert(list->field(0)->asString(), list->field(1)->asString());
        return rows;
    }
};

TEST_F(MeterListKeys, TheNodesKeyIsListedAsTheNodeHoldsIt) {
    const QString task = NodeOf(QStringLiteral("L001-M002-C02"));
    const QString node = NodeOf(QStringLiteral("L001-M001-C02"));
    Exec(QStringLiteral("UPDATE CatalogueItem SET catIsMetricsReadings=1 WHERE catId=(SELECT cir_catId FROM "
                        "CatItemRole WHERE cirId='%1')")
             .arg(node));
    const QMap<QString, QString> before = List(task);
    ASSERT_TRUE(before.contains(node));
    struct Case {
        const char* Name;
        QString TreeKey; // the node's key as its position holds it
    };
    const Case cases[] = {{"lower case", node.toLower()}, {"upper case", node.toUpper()}, {"as held", node}};
    for (const Case& c : cases) {
        Exec(QStringLiteral("UPDATE EI2EI SET e2e_eitID='%1' WHERE e2e_eitID='%2'").arg(c.TreeKey, node));
        const QMap<QString, QString> rows = List(task);
        EXPECT_EQ(rows, before) << c.Name;
        EXPECT_FALSE(rows.value(node).isEmpty()) << c.Name << ": the node's path";
        EXPECT_FALSE(rows.contains(task)) << c.Name << ": never the task itself";
    }
}

} // namespace
} // namespace assetstest
