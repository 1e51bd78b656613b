// New nodes in the editor: the rows a saved node writes, and each refusal with its message.
#include "ProdLineEditFixture.h"

#include "controls/editors/kvLookupComboEdit.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QTableView>

using namespace editortest;

namespace {

// The component step for the cases below. It goes through the visible drop-down instead of setting
// a value, so opening and filling the list run as they do for a user.
class ProdLineEditInsert : public EditorFixture {
protected:
    // Opens the component list with the keyboard and picks the component ACcId from it.
    static void PickComponent(kv::TfrmProdLineEdit* AForm, int ACcId) {
        auto* combo =
            qobject_cast<kv::TkvDBLookupComboBox*>(AForm->EditorOf(QStringLiteral("ComponentLook")));
        // A failed ASSERT leaves only this helper; the test then goes on to its own check that
        // lntShortText has appeared.
        ASSERT_NE(combo, nullptr);
        QLineEdit* edit = InnerEdit(combo);
        QTest::mouseClick(edit ? static_cast<QWidget*>(edit) : combo, Qt::LeftButton);
        QTest::keyClick(edit ? static_cast<QWidget*>(edit) : combo, Qt::Key_Down);
        ASSERT_NE(combo->ListView(), nullptr) << "the list opens";
        kvdata::DataSet* list = combo->KitLookupDataSet();
        ASSERT_NE(list, nullptr);
        int row = -1;
        // PickRow takes the row's index in the look-up's data set; -1 remains when the component
        // is not offered.
        for (int r = 0; r < list->recordCount(); ++r)
            if (list->valueAt(r, list->fieldByName(QStringLiteral("ccId"))).toInt() == ACcId) row = r;
        ASSERT_GE(row, 0) << "component " << ACcId << " is offered below this parent";
        EXPECT_TRUE(combo->PickRow(row));
    }
};

// One new node: where it stands, what is entered and how saving ends. Message decides which half
// of the test runs.
struct InsertCase {
    const char* Name;
    const char* Parent; // code of the parent node; "" the top level
    int Component;      // 0: none picked
    // Zero leaves the field untouched, so a case cannot ask for today's date to be typed.
    int FromDays;       // the validity typed, days from today (0: as proposed)
    int ToDays;
    const char* Message; // "" when the node is saved
};

// ToBeforeFrom types today+10 as the start and today+5 as the end. BeforeParent goes 9000 days
// back, over 24 years, and needs a parent that starts later than that day; the test fills in its
// %1.
const InsertCase kInsertCases[] = {
    {"Machine", "L001", 2, 0, 0, ""},
    {"NoComponent", "L001", 0, 0, 0, "Item 'Component' must be filled!"},
    {"ToBeforeFrom", "L001", 2, 10, 5,
     "Value of 'Validity date from' cannot be higher than value of 'Validity date to'."},
    {"BeforeParent", "L001", 2, -9000, 0, "Value of 'Validity date from' cannot be lower than %1."},
    {"Line", "", 1, 0, 0, ""},
};

class ProdLineEditInsertCases : public ProdLineEditInsert,
                                public ::testing::WithParamInterface<InsertCase> {};

// Enters the case through the editor, saves once and then reads the tables. A refused node must
// show exactly one message, stay in insert mode and leave no item or text rows; a saved one is
// followed through item, entity, texts, code and position.
TEST_P(ProdLineEditInsertCases, SavesTheNodeOrRefusesWithItsMessage) {
    const InsertCase& c = GetParam();
    kv::TfrmProdLineEdit* form = MakeEditor();
    ASSERT_NE(form, nullptr);
    const TNode parent = NodeByCode(QString::fromLatin1(c.Parent));
    // A top-level node passes Null as the ID and ChildNew as false; both follow from the parent's
    // empty position.
    auto params = Params(parent.Position.isEmpty() ? kv::Null() : QVariant(parent.Position));
    params->SetValue(QStringLiteral("ChildNew"), !parent.Position.isEmpty());
    ASSERT_TRUE(form->NewRecord(params.get())) << m_prompts->texts.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(form->IsInserting());
    Shot(QStringLiteral("ProdLineEdit_new_%1").arg(QLatin1String(c.Name)));
    // Without a component only the component is offered.
    EXPECT_FALSE(form->EditorOf(QStringLiteral("lntShortText"))->isVisible());
    if (c.Component) {
        PickComponent(form, c.Component);
        ASSERT_TRUE(form->EditorOf(QStringLiteral("lntShortText"))->isVisible());
        Type(form, QStringLiteral("lntShortCut"), QStringLiteral("NEW"));
        // The apostrophes check that the text reaches the table as typed; the query below doubles
        // them for SQL.
        Type(form, QStringLiteral("lntShortText"), QStringLiteral("New node 'quoted'"));
    }
    const QDate today = QDate::currentDate();
    if (c.FromDays) Type(form, QStringLiteral("e2eFrom"), DateText(today.addDays(c.FromDays)));
    if (c.ToDays) Type(form, QStringLiteral("e2eTo"), DateText(today.addDays(c.ToDays)));
    Shot(QStringLiteral("ProdLineEdit_%1_%2").arg(c.Component).arg(QLatin1String(c.Name)));
    // Messages raised while typing are dropped, so the count below covers SaveRecord alone.
    m_prompts->texts.clear();
    kv::TkvSaveInfo info;
    form->SaveRecord(&info);
    // Read before the branch, since the refused half also needs the id to look for rows left
    // behind.
    const QString item = form->Bag()->GetValue(QStringLiteral("CirID")).toString();
    if (*c.Message) {
        ASSERT_EQ(m_prompts->texts.size(), 1) << m_prompts->texts.join(QLatin1Char('|')).toStdString();
        QString expected = QString::fromUtf8(c.Message);
        if (expected.contains(QStringLiteral("%1"))) {
            // The parent's start, as the program shows dates.
            QDateTime parentFrom;
            kv::DB()->QueryDateTime(
                QStringLiteral("SELECT e2eFrom FROM EI2EI WHERE e2eID=%1").arg(Quoted(parent.Position)),
                parentFrom);
            expected = expected.arg(kv::VarToStr(QVariant(parentFrom)));
        }
        EXPECT_EQ(m_prompts->texts.first(), expected);
        EXPECT_TRUE(form->IsInserting()) << "the user keeps the values";
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CatItemRole WHERE cirId=%1").arg(Quoted(item))),
                  0);
        EXPECT_EQ(
            Count(QStringLiteral("SELECT COUNT(*) FROM _LangText WHERE lntObjectID=%1").arg(Quoted(item))),
            0);
        return;
    }
    ASSERT_TRUE(m_prompts->texts.isEmpty()) << m_prompts->texts.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(form->IsInserting());
    // The item, its entity row, its names in every language and its position below the parent.
    EXPECT_EQ(Count(QStringLiteral("SELECT cir_ccId FROM CatItemRole WHERE cirId=%1").arg(Quoted(item))),
              c.Component);
    EXPECT_EQ(Sql(QStringLiteral("SELECT eit_entID FROM EntityItem WHERE eitId=%1").arg(Quoted(item))),
              QStringLiteral("450"));
    // The name is typed once, yet one text row per active language must carry it.
    EXPECT_EQ(
        Count(QStringLiteral("SELECT COUNT(*) FROM _LangText WHERE lnt_obtID=112 AND lntObjectID=%1 AND "
                             "lntShortText='New node ''quoted'''")
                  .arg(Quoted(item))),
        Count(QStringLiteral("SELECT COUNT(*) FROM _Language WHERE lngActive<>0")));
    // Indexed by the component type, so Component must stay within 0 to 4: type 2 gives NM0001,
    // type 1 gives NL0001.
    const char* prefixes[] = {"", "NL", "NM", "NC", "NT"};
    EXPECT_EQ(Sql(QStringLiteral("SELECT cirCode FROM CatItemRole WHERE cirId=%1").arg(Quoted(item))),
              QLatin1String(prefixes[c.Component]) + QStringLiteral("0001"));
    // The editor's key is the position, not the item; the position points to the item through
    // e2e_eitID.
    const QString position = form->GetKeyValue().toString();
    EXPECT_EQ(Sql(QStringLiteral("SELECT e2e_eitID FROM EI2EI WHERE e2eID=%1").arg(Quoted(position))), item);
    EXPECT_EQ(Sql(QStringLiteral("SELECT e2eParent_e2eID FROM EI2EI WHERE e2eID=%1").arg(Quoted(position))),
              parent.Position);
    // A top-level position has an empty parent position but still names a parent item, a fixed id.
    EXPECT_EQ(Sql(QStringLiteral("SELECT e2eParent_eitID FROM EI2EI WHERE e2eID=%1").arg(Quoted(position))),
              parent.Item.isEmpty() ? QStringLiteral("E68277CAD2BC47DEBF75ED65E2C7C73A") : parent.Item);
    // The closure follows the new position.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM EntityReferences WHERE eref_e2eID=%1")
                        .arg(Quoted(position))),
              parent.Position.isEmpty() ? 0 : 1);
    Shot(QStringLiteral("ProdLineEdit_%1_saved").arg(c.Component));
}

// The case's Name ends the test's name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Nodes, ProdLineEditInsertCases, ::testing::ValuesIn(kInsertCases),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

} // namespace
