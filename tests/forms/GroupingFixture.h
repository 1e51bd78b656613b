#pragma once
// Work orders of four departments and two kinds (some costs null) in a fresh embedded database,
// shown in a grid view on a form of its own with the grid tools set up and the prompts caught; and
// what the grouping tests do there as a user does (the grid's menus, mouse drags), with the
// database's own GROUP BY to check the view's groups against.
#include "controls/grid/kvGridTableView.h"
#include "core/services/kvPrompter.h"
#include "core/services/kvToolsImpl.h"
#include "forms/gridtools/kvGridMenus.h"
#include "forms/gridtools/kvGridSetup.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "tests/data/dataset_MSFixture.h"

#include <functional>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

namespace kvtest {

class OrdersGroupingFixture : public MSDataSetFixture {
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
        oldPrompter = kv::SetPrompter([this](const kv::TkvPrompt& P) {
            prompts << P.Text;
            return int(kv::mrOk);
        });
        ds = make(QStringLiteral("SELECT ordID, ordDept, ordKind, ordCost FROM kvt_Order"), false, false);
        source.setDataSet(ds.get());
        auto* layout = new QVBoxLayout(&form);
        view = AMakeView(&form);
        view->setObjectName(QStringLiteral("grdOrdersView"));
        layout->addWidget(view);
        view->SetDataSource(&source);
        kv::SetupGridView(view);
        ds->open();
        view->CreateAllItems();
    }
    void ShowForm(int AWidth, int AHeight) {
        form.resize(AWidth, AHeight);
        form.show();
        QApplication::setActiveWindow(&form);
        QApplication::processEvents();
    }
    void TearDown() override { kv::SetPrompter(oldPrompter); }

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
    // A group's key as sqlGroups writes it: the values of its group levels joined by "/".
    QString groupKey(int AGroup) {
        QStringList key;
        for (int g = AGroup; g >= 0; g = view->groupParent(g))
            key.prepend(view->groupValue(g).toString());
        return key.join(u'/');
    }

    kv::TkvPrompter oldPrompter;
    QStringList prompts;
    std::unique_ptr<kv::TkvDS> ds;
    kvdata::DataSource source;
    QWidget form;
    kv::TkvGridDBTableView* view = nullptr;
};

} // namespace kvtest
