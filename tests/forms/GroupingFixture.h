#pragma once
// Work orders of four departments and two kinds (some costs null) shown in a grid view on a form of
// its own; and what the grouping tests do there as a user does (the grid's menus, mouse drags),
// with the database's own GROUP BY to check the view's groups against.
#include "core/services/kvToolsImpl.h"
#include "forms/gridtools/kvGridMenus.h"
#include "platform/data/Field.h"
#include "tests/forms/GridFixture.h"

#include <functional>
#include <QApplication>
#include <QMenu>
#include <QTest>

namespace kvtest {

class OrdersGroupingFixture : public GridFormFixture {
protected:
    // ARows orders in kvt_Order; the view AMakeView creates on the form shows them, all fields
    // made columns.
    void MakeOrdersView(int ARows, const std::function<kv::TkvGridDBTableView*(QWidget*)>& AMakeView) {
        MSDataSetFixture::SetUp();
        kv::SetTools(std::make_shared<kv::TkvToolsImpl>());
        exec("CREATE TABLE kvt_Order (ordID int NOT NULL PRIMARY KEY, ordDept varchar(20) NULL,"
             " ordKind varchar(10) NULL, ordCost float NULL)");
        const char* depts[] = {"Weld", "Assembly", "Paint", "Stores"};
        f->BeginTransaction();
        for (int i = 1; i <= ARows; ++i)
            exec(QStringLiteral("INSERT INTO kvt_Order VALUES (%1, '%2', '%3', %4)")
                     .arg(i)
                     .arg(QString::fromLatin1(depts[(i * 7) % 4]))
                     .arg(i % 3 == 0 ? QStringLiteral("Check") : QStringLiteral("Repair"))
                     .arg(i % 11 == 0 ? QStringLiteral("NULL") : QString::number(i * 1.25)));
        f->CommitTransaction();
        PlaceGrid(QStringLiteral("SELECT ordID, ordDept, ordKind, ordCost FROM kvt_Order"),
                  QStringLiteral("grdOrdersView"), AMakeView);
    }
    void ShowForm(int AWidth, int AHeight) {
        form.resize(AWidth, AHeight);
        form.show();
        QApplication::setActiveWindow(&form);
        QApplication::processEvents();
    }
    kv::TkvGridColumn* col(const char* AField) {
        return view->GetColumnByFieldName(QString::fromLatin1(AField));
    }
    QWidget* port() { return view->viewport(); }
    QMenu* rightClick(const QPoint& APos) {
        QTest::mousePress(port(), Qt::RightButton, {}, APos);
        QTest::mouseRelease(port(), Qt::RightButton, {}, APos);
        QApplication::processEvents();
        return kv::CurrentGridMenu();
    }
    // Clicks the item of AMenu reading AText, which must be there and enabled.
    void choose(QMenu* AMenu, const QString& AText) {
        QAction* a = nullptr;
        for (QAction* item : AMenu ? AMenu->actions() : QList<QAction*>())
            if (!a && item->text() == AText) a = item;
        ASSERT_TRUE(a) << AText.toStdString();
        ASSERT_TRUE(a->isVisible() && a->isEnabled()) << AText.toStdString();
        a->trigger();
        QApplication::processEvents();
    }
    // A mouse drag in small steps, as the hand moves.
    void drag(const QPoint& AFrom, const QPoint& ATo) {
        QTest::mousePress(port(), Qt::LeftButton, {}, AFrom);
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(port(), AFrom + (ATo - AFrom) * i / 4);
        QTest::mouseRelease(port(), Qt::LeftButton, {}, ATo);
        QApplication::processEvents();
    }
    QStringList grouped() {
        QStringList names;
        for (kvgrid::GridColumn* c : view->groupColumns())
            names << c->fieldName();
        return names;
    }
    // Rows of a GROUP BY over the table: key text -> the aggregates.
    QMap<QString, QVariantList> sqlGroups(const QString& AKeys, const QString& AAggregates) {
        std::unique_ptr<kvdata::DataSet> rows(f->CreateDataSet(
            QStringLiteral("SELECT %1, %2 FROM kvt_Order GROUP BY %1").arg(AKeys, AAggregates), false, true));
        rows->open();
        const int keys = int(AKeys.count(u',')) + 1;
        QMap<QString, QVariantList> out;
        for (rows->first(); !rows->eof(); rows->next()) {
            QStringList key;
            QVariantList values;
            for (int i = 0; i < rows->fieldCount(); ++i)
                if (i < keys)
                    key << rows->field(i)->asString();
                else
                    values.append(rows->field(i)->value());
            out.insert(key.join(u'/'), values);
        }
        return out;
    }
    // Every group of the two levels (department, then kind) against the database's GROUP BY: its
    // sum of the costs (the view's last group summary; nulls ignored as SUM ignores them) and its
    // count (the first), which its row ends with. AAlso checks more of group AGroup, given its key
    // and the database's [sum, count].
    void checkGroupsAgainstSql(
        const std::function<void(int AGroup, const QString& AKey, const QVariantList& AExpected)>& AAlso) {
        const auto byDept =
            sqlGroups(QStringLiteral("ordDept"), QStringLiteral("SUM(ordCost) AS s, COUNT(ordID) AS n"));
        const auto byDeptKind = sqlGroups(QStringLiteral("ordDept, ordKind"),
                                          QStringLiteral("SUM(ordCost) AS s, COUNT(ordID) AS n"));
        ASSERT_EQ(view->groupCount(), byDept.size() + byDeptKind.size());
        const kvgrid::GroupSummaryItem count = view->groupSummaries().first();
        const kvgrid::GroupSummaryItem sum = view->groupSummaries().last();
        for (int g = 0; g < view->groupCount(); ++g) {
            const auto& expected = view->groupLevel(g) == 0 ? byDept : byDeptKind;
            const QString key = groupKey(g);
            ASSERT_TRUE(expected.contains(key)) << key.toStdString();
            EXPECT_NEAR(view->groupSummaryValue(g, sum).toDouble(), expected[key][0].toDouble(), 1e-6)
                << key.toStdString();
            EXPECT_EQ(view->groupSummaryValue(g, count).toLongLong(), expected[key][1].toLongLong())
                << key.toStdString();
            EXPECT_TRUE(view->groupRowText(g).endsWith(QString::number(expected[key][1].toLongLong()) + u')'))
                << view->groupRowText(g).toStdString();
            AAlso(g, key, expected[key]);
        }
    }
    // A group's key as sqlGroups writes it: the values of its group levels joined by "/".
    QString groupKey(int AGroup) {
        QStringList key;
        for (int g = AGroup; g >= 0; g = view->groupParent(g))
            key.prepend(view->groupValue(g).toString());
        return key.join(u'/');
    }
};

} // namespace kvtest
