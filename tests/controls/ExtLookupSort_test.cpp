// The extended lookup combo's list sorted by a column: the order the user sees after edits and
// refreshes of the listed rows, with ties, Nulls, case and accents, and in the plant's language.
#include "KitTestSupport.h"

#include "controls/editors/kvExtLookupComboBox.h"
#include "controls/editors/kvExtLookupView.h"

#include <QLineEdit>

using namespace kv;
using namespace kvtest;

namespace {

// Items: ID int, Code varchar (with Nulls, ties by case, accents), Name varchar.
std::unique_ptr<MemoryTable> Items() {
    using kvdata::makeColumn;
    const QVariantList codes = {"b-2",        Null(),   u"Äpfel"_qs, "apple", "B-2",
                                u"éclair"_qs, "eclair", "Apple",     Null(),  "zebra"};
    QVector<kvdata::Row> rows;
    for (int i = 0; i < codes.size(); ++i)
        rows.append({i + 1, codes[i], QStringLiteral("Item %1").arg(QChar('J' - i))});
    return std::make_unique<MemoryTable>(
        QVector<sqlclient::ColumnInfo>{makeColumn("ID", "int", 0, "Items", true),
                                       makeColumn("Code", "varchar", 10), makeColumn("Name", "varchar", 20)},
        rows, "Items");
}

class ExtLookupSortTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        items = Items();
        view = std::make_unique<TkvExtLookupView>();
        view->SetDataSource(&items->source);
        code = view->AddColumn("colCode", "Code", "Code", 80);
        name = view->AddColumn("colName", "Name", "Name", 120);
        edit = w.Add(new TkvExtLookupComboBox);
        edit->ExtProperties()->KeyFieldNames = "ID";
        edit->ExtProperties()->SetView(view.get());
        edit->ExtProperties()->SetListFieldItem(code);
        code->SetSortOrder(TkvExtLookupColumn::soAscending);
        w.Show();
        edit->LineEdit()->setFocus();
    }
    void TearDown() override { QLocale::setDefault(m_locale); }
    // The IDs in the order the list shows them.
    QList<int> Ids() const {
        QList<int> ids;
        kvdata::Field* id = items->dataSet.findField("ID");
        for (int r = 0; r < view->rowCount(); ++r)
            ids << items->dataSet.withRecord(view->modelRow(r), [id] { return id->value(); }).toInt();
        return ids;
    }
    void Open() {
        QTest::keyClick(edit->LineEdit(), Qt::Key_Down);
        ASSERT_TRUE(edit->IsDroppedDown());
    }
    void Close() { QTest::keyClick(view.get(), Qt::Key_Escape); }
    void SetCode(int AId, const QVariant& ACode) {
        ASSERT_TRUE(items->dataSet.locate("ID", AId));
        items->dataSet.edit();
        items->dataSet.fieldByName("Code").setValue(ACode);
        items->dataSet.post();
    }
    QLocale m_locale;
    std::unique_ptr<MemoryTable> items;
    std::unique_ptr<TkvExtLookupView> view;
    TkvExtLookupColumn* code = nullptr;
    TkvExtLookupColumn* name = nullptr;
    Window w;
    TkvExtLookupComboBox* edit = nullptr;
};

TEST_F(ExtLookupSortTest, NullsComeFirstTiesKeepTheirRecordOrderAndCaseIsIgnoredButAccentsAreNot) {
    Open();
    // Null, Null, Äpfel, apple = Apple, b-2 = B-2, eclair, éclair, zebra.
    EXPECT_EQ(Ids(), QList<int>({2, 9, 3, 4, 8, 1, 5, 7, 6, 10}));
    Shot(edit->PopupWindow(), "ext_lookup_sorted_ascending");
    // Descending turns the order round, but tied rows still keep their record order.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(view->cellRect(0, code).center().x(), 5));
    ASSERT_EQ(code->SortOrder(), TkvExtLookupColumn::soDescending);
    EXPECT_EQ(Ids(), QList<int>({10, 6, 7, 1, 5, 4, 8, 3, 2, 9}));
    Shot(edit->PopupWindow(), "ext_lookup_sorted_descending");
}

TEST_F(ExtLookupSortTest, WithoutALocaleTextsCompareByCodeIgnoringCase) {
    QLocale::setDefault(QLocale::c());
    code->SetSortOrder(TkvExtLookupColumn::soNone);
    code->SetSortOrder(TkvExtLookupColumn::soAscending);
    // Null, Null, apple = Apple, b-2 = B-2, eclair, zebra, Äpfel, éclair.
    EXPECT_EQ(Ids(), QList<int>({2, 9, 4, 8, 1, 5, 7, 10, 3, 6}));
}

TEST_F(ExtLookupSortTest, TheListSortsInThePlantsLanguage) {
    // In Czech "ch" is a letter of its own, after "h".
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    SetCode(1, "chata");
    SetCode(4, "hrad");
    SetCode(7, "cena");
    code->SetSortOrder(TkvExtLookupColumn::soNone);
    code->SetSortOrder(TkvExtLookupColumn::soAscending);
    const QList<int> ids = Ids();
    EXPECT_LT(ids.indexOf(7), ids.indexOf(4)); // cena < hrad
    EXPECT_LT(ids.indexOf(4), ids.indexOf(1)); // hrad < chata
}

TEST_F(ExtLookupSortTest, AnEditedOrRefreshedRowTakesItsPlaceWhenTheListOpensAgain) {
    Open();
    Close();
    // "zebra" becomes "aardvark": first after the Nulls on the next opening.
    SetCode(10, "aardvark");
    Open();
    EXPECT_EQ(Ids(), QList<int>({2, 9, 10, 3, 4, 8, 1, 5, 7, 6}));
    Close();
    // Rows changed behind the dataset come in sorted with a refresh (which also reads "zebra"
    // back: without a resolver the edit stayed in the fetched rows).
    items->provider->rows[0][1] = QStringLiteral("0-first");
    items->provider->rows[1][1] = QStringLiteral("zz-last");
    items->dataSet.refresh();
    Open();
    EXPECT_EQ(Ids(), QList<int>({9, 1, 3, 4, 8, 5, 7, 6, 10, 2}));
    Close();
    // A new row and a deleted one.
    items->dataSet.append();
    items->dataSet.fieldByName("ID").setValue(11);
    items->dataSet.fieldByName("Code").setValue("apricot");
    items->dataSet.post();
    ASSERT_TRUE(items->dataSet.locate("ID", 3));
    items->dataSet.deleteRecord();
    Open();
    EXPECT_EQ(Ids(), QList<int>({9, 1, 4, 8, 11, 5, 7, 6, 10, 2}));
}

TEST_F(ExtLookupSortTest, SwitchingBackToAnEarlierSortShowsEditsMadeMeanwhile) {
    Open();
    QWidget* port = view->viewport();
    const auto clickHeader = [&](TkvExtLookupColumn* AColumn) {
        QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier,
                          QPoint(view->cellRect(0, AColumn).center().x(), 5));
    };
    clickHeader(name); // names run from "Item J" (ID 1) down to "Item A" (ID 10)
    EXPECT_EQ(Ids(), QList<int>({10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    clickHeader(code);
    EXPECT_EQ(Ids(), QList<int>({2, 9, 3, 4, 8, 1, 5, 7, 6, 10}));
    Close();
    ASSERT_TRUE(items->dataSet.locate("ID", 10));
    items->dataSet.edit();
    items->dataSet.fieldByName("Name").setValue("Item Z");
    items->dataSet.post();
    Open();
    clickHeader(name);
    EXPECT_EQ(Ids(), QList<int>({9, 8, 7, 6, 5, 4, 3, 2, 1, 10}));
}

} // namespace
