// Existing nodes in the editor: a change saved, validity changes refused with their messages, and
// deletes of whole subtrees or refused with theirs.
#include "ProdLineEditFixture.h"

#include "platform/data/DataSet.h"

using namespace editortest;

namespace {

// Drives the editor the way the viewer does and checks the result in two places: the database rows
// and the messages collected in m_prompts. Open loads an existing node, NewLeaf saves a fresh one,
// Delete runs the check and then the delete, and RowsOf counts what an item still has in the
// tables. The prompts pile up across calls, so a test that compares them exactly clears them just
// before the action it is about.
class ProdLineEditChange : public EditorFixture {
protected:
    // The node's position opened in the editor, as the viewer opens the focused record.
    kv::TfrmProdLineEdit* Open(const TNode& ANode, const TNode& AParent) {
        kv::TfrmProdLineEdit* form = MakeEditor();
        if (!form) return nullptr;
        // A node without a parent passes Null rather than an empty string as its parent position.
        auto params =
            Params(ANode.Position, AParent.Position.isEmpty() ? kv::Null() : QVariant(AParent.Position));
        // An EXPECT, because ASSERT cannot be used in a function that returns a value. A failed
        // open is recorded but the form is still returned, so a caller's null check only covers a
        // form that was never made.
        EXPECT_TRUE(form->OpenRecord(params.get())) << m_prompts->texts.join(QLatin1Char('|')).toStdString();
        return form;
    }

    // A leaf saved through the editor below AParent: its item and position.
    TNode NewLeaf(kv::TfrmProdLineEdit* AForm, const TNode& AParent) {
        auto params = Params(AParent.Position);
        // With ChildNew set, the position in the parameters is that of the parent, and the new
        // record goes below it.
        params->SetValue(QStringLiteral("ChildNew"), true);
        EXPECT_TRUE(AForm->NewRecord(params.get()));
        AForm->PositionData()->fieldByName(QStringLiteral("cir_ccId")).setValue(3);
        Type(AForm, QStringLiteral("lntShortText"), QStringLiteral("Leaf"));
        // SaveRecord reports its outcome through this structure, so Failed has to be read after
        // each save.
        kv::TkvSaveInfo info;
        AForm->SaveRecord(&info);
        EXPECT_FALSE(info.Failed);
        // Both ids are read after the save: the item from the bag, the position from the form's
        // key value.
        return {AForm->Bag()->GetValue(QStringLiteral("CirID")).toString(), AForm->GetKeyValue().toString()};
    }

    // The viewer's delete: every check first, then the deletes in one transaction.
    bool Delete(kv::TfrmProdLineEdit* AForm, const TNode& ANode, bool ACascade) {
        auto params = Params(ANode.Position);
        params->SetValue(QStringLiteral("CascadeDelete"), ACascade);
        // The read-only state is asked of the database for this node and the current user at the
        // time of the delete, not taken from what the form showed earlier.
        params->SetValue(
            QStringLiteral("ReadOnly"),
            kv::DB()->QueryBoolean(QStringLiteral("SELECT dbo.IsCirReadOnly(%1,%2,GETDATE())")
                                       .arg(Quoted(ANode.Item), Quoted(kv::App()->GetUserID()))));
        // A refused check returns before a transaction is started, so DeleteRecord is never
        // reached.
        if (!AForm->CheckDelete(params.get())) return false;
        return kv::DB()->RunInTransaction([&] { return AForm->DeleteRecord(params.get()); });
    }

    // Adds up the rows naming the item over several tables, so 0 means that none of them mentions
    // it, while a positive sum does not tell which one does. Where %1 stands twice, a single arg
    // call fills both places, and a row matching on both columns still counts once.
    static int RowsOf(const QString& AItem) {
        int rows = 0;
        for (const char* sql : {"SELECT COUNT(*) FROM CatItemRole WHERE cirId=%1",
                                "SELECT COUNT(*) FROM EntityItem WHERE eitId=%1",
                                "SELECT COUNT(*) FROM _LangText WHERE lnt_obtID=112 AND lntObjectID=%1",
                                "SELECT COUNT(*) FROM EI2EI WHERE e2e_eitID=%1 OR e2eParent_eitID=%1",
                                "SELECT COUNT(*) FROM CirFrequency WHERE cirf_cirId=%1",
                                "SELECT COUNT(*) FROM Res2CatItemRole WHERE r2c_cirId=%1",
                                "SELECT COUNT(*) FROM TranMeasure WHERE trm_cirId=%1 OR trmMeasure_cirId=%1"})
            rows += Count(QString::fromLatin1(sql).arg(Quoted(AItem)));
        return rows;
    }
};

TEST_F(ProdLineEditChange, ARenamedNodeKeepsItsCodeAndPosition) {
    const TNode line = NodeByCode(QStringLiteral("L001")), machine = NodeByCode(QStringLiteral("L001-M001"));
    kv::TfrmProdLineEdit* form = Open(machine, line);
    ASSERT_NE(form, nullptr);
    // An existing node shows who made it and when, and its component stays (no catalogue item).
    EXPECT_TRUE(form->EditorOf(QStringLiteral("eitWhoInserted"))->isVisible());
    Shot(QStringLiteral("ProdLineEdit_2_open"));
    // The apostrophes are deliberate: inside an SQL literal an unescaped one would end the string,
    // so the text must come back from the table exactly as typed.
    Type(form, QStringLiteral("lntShortText"), QStringLiteral("Press 'A'"));
    ASSERT_TRUE(form->IsEditing());
    kv::TkvSaveInfo info;
    form->SaveRecord(&info);
    EXPECT_FALSE(info.Failed) << m_prompts->texts.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(form->IsEditing());
    // Texts are stored per language, so the row is looked up for the language the application is
    // running in.
    EXPECT_EQ(
        Sql(QStringLiteral("SELECT lntShortText FROM _LangText WHERE lnt_obtID=112 AND lntObjectID=%1 AND "
                           "lnt_lngID=%2")
                .arg(Quoted(machine.Item))
                .arg(kv::App()->GetLangID())),
        QStringLiteral("Press 'A'"));
    EXPECT_EQ(Sql(QStringLiteral("SELECT cirCode FROM CatItemRole WHERE cirId=%1").arg(Quoted(machine.Item))),
              QStringLiteral("L001-M001"));
    EXPECT_EQ(
        Sql(QStringLiteral("SELECT eitWhoUpdated FROM EntityItem WHERE eitId=%1").arg(Quoted(machine.Item))),
        kv::App()->GetUserName());
}

// A bound moved past a document of the node or of a node below it leaves that document outside
// every position: refused, naming the document.
TEST_F(ProdLineEditChange, AValidityThatLeavesADocumentOutsideIsRefusedNamingIt) {
    // Takes the item of the latest dated document that also has a position in structure 45001, so
    // there is a document for the bounds to collide with.
    const QString item = Sql(QStringLiteral(
        "SELECT TOP 1 tr_cirId FROM Transactions INNER JOIN EI2EI ON e2e_eitID=tr_cirId AND e2e_esuID=45001 "
        "WHERE trADate IS NOT NULL ORDER BY trADate DESC"));
    ASSERT_FALSE(item.isEmpty());
    const QString code =
        Sql(QStringLiteral("SELECT cirCode FROM CatItemRole WHERE cirId=%1").arg(Quoted(item)));
    const TNode node = NodeByCode(code);
    // Item and position of the parent come from the node's own EI2EI row, in the order TNode
    // expects them.
    const TNode parent{
        Sql(QStringLiteral("SELECT e2eParent_eitID FROM EI2EI WHERE e2eID=%1").arg(Quoted(node.Position))),
        Sql(QStringLiteral("SELECT e2eParent_e2eID FROM EI2EI WHERE e2eID=%1").arg(Quoted(node.Position)))};
    QDateTime first, last;
    kv::DB()->QueryDateTime(
        QStringLiteral("SELECT MIN(trADate) FROM Transactions WHERE tr_cirId=%1").arg(Quoted(item)), first);
    kv::DB()->QueryDateTime(
        QStringLiteral("SELECT MAX(trADate) FROM Transactions WHERE tr_cirId=%1").arg(Quoted(item)), last);
    // A valid minimum means at least one dated document exists, so the maximum exists too.
    ASSERT_TRUE(first.isValid());
    struct Case {
        const char* Field;
        QDate Value;
        // %1 takes the date of the colliding document and %2 its number.
        QString Message;
        QDateTime Date;
        const char* Aggregate;
    };
    // Each bound is moved one day past the outermost document. With documents from 10 to 20 March,
    // a From of 11 March leaves out the first and a To of 19 March leaves out the last, so each
    // case names a different document.
    const Case cases[] = {
        {"e2eFrom", first.date().addDays(1),
         QStringLiteral("Value of 'Validity date from' cannot be higher than %1.\r\n"
                        "Collision in document no. %2."),
         first, "MIN"},
        {"e2eTo", last.date().addDays(-1),
         QStringLiteral("Value of 'Validity date to' cannot be lower than %1.\r\n"
                        "Collision in document no. %2."),
         last, "MAX"},
    };
    kv::TfrmProdLineEdit* form = Open(node, parent);
    ASSERT_NE(form, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Field);
        Type(form, QString::fromLatin1(c.Field), DateText(c.Value));
        // Cleared after typing, so the single message expected below can only come from the save.
        m_prompts->texts.clear();
        kv::TkvSaveInfo info;
        form->SaveRecord(&info);
        EXPECT_TRUE(info.Failed);
        EXPECT_TRUE(form->IsEditing()) << "the user keeps the values";
        const QStringList numbers = QStringList{
            Sql(QStringLiteral("SELECT TOP 1 trADocNo FROM Transactions WHERE tr_cirId=%1 AND trADate=%2")
                    .arg(Quoted(item), kv::DB()->DateTimeToSQL(c.Date)))};
        ASSERT_EQ(m_prompts->texts.size(), 1);
        EXPECT_EQ(m_prompts->texts.first(), c.Message.arg(kv::VarToStr(QVariant(c.Date)), numbers.first()));
        Shot(QStringLiteral("ProdLineEdit_collision_%1").arg(QLatin1String(c.Field)));
        // The refused value is still in the form. Without cancelling and reopening, the To case
        // would be saved together with the bad From and could be refused for the wrong bound.
        form->CancelRecord();
        ASSERT_TRUE(form->OpenRecord(Params(node.Position, parent.Position).get()));
    }
    QDateTime stored;
    kv::DB()->QueryDateTime(
        QStringLiteral("SELECT e2eFrom FROM EI2EI WHERE e2eID=%1").arg(Quoted(node.Position)), stored);
    // The refused From lay a day after the first document, so a stored From before that document
    // cannot be the refused one.
    EXPECT_LT(stored, first) << "nothing was written";
}

// The kind of reference put on the leaf before its delete is tried.
enum class Setup { Nothing, Document, AlternativeLink, Meter };

struct DeleteCase {
    // Becomes the last part of the test name, so it must be unique and made of letters, digits or
    // underscores.
    const char* Name;
    Setup Use;
    bool Cascade;
    const char* Message; // "" deleted
};

// UsedInDocuments and UsedButCascaded share the same setup and differ only in Cascade, which turns
// the refusal into a delete.
const DeleteCase kDeleteCases[] = {
    {"Unused", Setup::Nothing, false, ""},
    {"UsedInDocuments", Setup::Document, false, "Record is used in Transactions and cannot be deleted."},
    {"LinkedInAlternative", Setup::AlternativeLink, false,
     "Record is used in Alternative structure and cannot be deleted."},
    {"MeterOfAFrequency", Setup::Meter, false,
     "Record is used in Line structure frequences and cannot be deleted."},
    {"UsedButCascaded", Setup::Document, true, ""},
};

// WithParamInterface adds the parameter to the existing fixture, so the helpers above stay usable.
class ProdLineEditDeleteCases : public ProdLineEditChange,
                                public ::testing::WithParamInterface<DeleteCase> {};

// Each case makes its own leaf, so the only reference that can stop the delete is the one its
// setup adds.
TEST_P(ProdLineEditDeleteCases, DeletesTheLeafOrRefusesWithItsMessage) {
    const DeleteCase& c = GetParam();
    kv::TfrmProdLineEdit* form = MakeEditor();
    ASSERT_NE(form, nullptr);
    const TNode machine = NodeByCode(QStringLiteral("L002-M002"));
    const TNode leaf = NewLeaf(form, machine);
    ASSERT_FALSE(leaf.Item.isEmpty());
    // ASSERT_TRUE leaves only the lambda: a failed statement fails the test, but the lines after
    // the call still run.
    auto exec = [](const QString& ASql) {
        ASSERT_TRUE(kv::DB()->ExecSQL(ASql, false, true)) << ASql.toStdString();
    };
    switch (c.Use) {
    case Setup::Nothing:
        break;
    case Setup::Document:
        // An existing document is pointed at the leaf, which avoids filling in a whole new one.
        exec(QStringLiteral(
                 "UPDATE Transactions SET tr_cirId=%1 WHERE trId=(SELECT TOP 1 trId FROM Transactions "
                 "ORDER BY trId)")
                 .arg(Quoted(leaf.Item)));
        break;
    case Setup::AlternativeLink:
        // Gives the leaf a second EI2EI row in structure 45002, beside the position it got when it
        // was saved.
        exec(QStringLiteral(
                 "INSERT INTO EI2EI (e2eID,e2e_eitID,e2eParent_eitID,e2e_esuID,e2eFrom,e2eTo) VALUES "
                 "('A55E7000000000000000000000000A01',%1,'E68277CAD2BC47DEBF75ED65E2C7C73A',45002,"
                 "'2003-01-01','2100-01-01')")
                 .arg(Quoted(leaf.Item)));
        break;
    case Setup::Meter:
        exec(QStringLiteral("UPDATE CirFrequency SET cirfMetricsReadings_cirId=%1 WHERE cirfId=(SELECT TOP 1 "
                            "cirfId FROM CirFrequency ORDER BY cirfId)")
                 .arg(Quoted(leaf.Item)));
        break;
    }
    // Rows hanging on the leaf that its delete takes along.
    exec(QStringLiteral("INSERT INTO TranMeasure (trmId,trm_cirId,trmMeasure_cirId) VALUES "
                        "('A55E7000000000000000000000000B01',%1,NULL)")
             .arg(Quoted(leaf.Item)));
    m_prompts->texts.clear();
    const bool deleted = Delete(form, leaf, c.Cascade);
    // Tests the first character: an empty message means the delete must succeed, any other text is
    // the exact refusal expected.
    if (*c.Message) {
        EXPECT_FALSE(deleted);
        EXPECT_EQ(m_prompts->texts, QStringList{QString::fromLatin1(c.Message)});
        EXPECT_EQ(
            Count(QStringLiteral("SELECT COUNT(*) FROM CatItemRole WHERE cirId=%1").arg(Quoted(leaf.Item))),
            1);
        return;
    }
    EXPECT_TRUE(deleted) << m_prompts->texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(RowsOf(leaf.Item), 0);
}

// The generator supplies the suffix, giving names such as
// Leaves/ProdLineEditDeleteCases.DeletesTheLeafOrRefusesWithItsMessage/Unused.
INSTANTIATE_TEST_SUITE_P(Leaves, ProdLineEditDeleteCases, ::testing::ValuesIn(kDeleteCases),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

// A machine goes with its components, their links in the alternative structure, the positions
// below those links and the measures naming them; nothing of the subtree is left behind.
TEST_F(ProdLineEditChange, ACascadedDeleteTakesTheWholeSubtree) {
    const TNode machine = NodeByCode(QStringLiteral("L001-M001"));
    // The items are collected before the delete, since afterwards the machine's position is no
    // longer there to look them up by. The machine itself comes first in the list.
    const QStringList items = [&] {
        QStringList list{machine.Item};
        std::unique_ptr<kvdata::DataSet> ds(kv::DB()->CreateDataSet(
            QStringLiteral("SELECT eref_eitId FROM EntityReferences WHERE erefTop_e2eID=%1")
                .arg(Quoted(machine.Position)),
            false, true));
        ds->open();
        for (; !ds->eof(); ds->next())
            list << ds->fieldByName(QStringLiteral("eref_eitId")).asString().trimmed();
        return list;
    }();
    // Guards against an empty proof: with no components found, the loop below would check little
    // more than the machine.
    ASSERT_GE(items.size(), 3);
    ASSERT_GT(Count(QStringLiteral("SELECT COUNT(*) FROM EI2EI WHERE e2e_esuID=45002 AND e2e_eitID=%1")
                        .arg(Quoted(machine.Item))),
              0)
        << "the plant links the first machine in its alternative structure";
    kv::TfrmProdLineEdit* form = MakeEditor();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(Delete(form, machine, true)) << m_prompts->texts.join(QLatin1Char('|')).toStdString();
    for (const QString& item : items)
        EXPECT_EQ(RowsOf(item), 0) << item.toStdString();
    // Looks at the whole table, not just the collected items, so it also catches a position of
    // some other item left below a deleted one. Top-level positions have a null parent and are
    // left out.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM EI2EI WHERE e2eParent_e2eID IS NOT NULL AND "
                                   "e2eParent_e2eID NOT IN (SELECT e2eID FROM EI2EI)")),
              0)
        << "no position is left without its parent";
}

// The demo user may not change a component of the line: the line cannot be deleted, and nothing of
// it is; a node below a read-only parent cannot be inserted either.
TEST_F(ProdLineEditChange, AReadOnlyNodeBelowStopsTheDeleteAndTheInsert) {
    const TNode line = NodeByCode(QStringLiteral("L002")),
                component = NodeByCode(QStringLiteral("L002-M001-C01"));
    // The administrator is never restricted: the plant's user is an ordinary one here.
    ASSERT_TRUE(kv::DB()->ExecSQL(QStringLiteral("UPDATE _UsersGroups SET usgAdmin=0 WHERE usgID=%1")
                                      .arg(Quoted(kv::App()->GetUserID())),
                                  false, true));
    // The restriction sits on the component two levels below the line, so the refusal has to come
    // from looking through the subtree and not from the line's own rights.
    ASSERT_TRUE(kv::DB()->ExecSQL(
        QStringLiteral("INSERT INTO CatItemRoleRight (crrID,crr_cirId,crr_usgID,crrReadOnly,"
                       "crrHidden) VALUES ('A55E7000000000000000000000000C01',%1,%2,1,0)")
            .arg(Quoted(component.Item), Quoted(kv::App()->GetUserID())),
        false, true));
    kv::TfrmProdLineEdit* form = MakeEditor();
    ASSERT_NE(form, nullptr);
    m_prompts->texts.clear();
    // Cascade is on, so the refusal cannot be put down to a delete that was not allowed to take
    // the children.
    EXPECT_FALSE(Delete(form, line, true));
    EXPECT_EQ(m_prompts->texts,
              QStringList{
                  QStringLiteral("You do not have edit rights to delete selected item or its child items.")});
    // Both ends of the branch must still have rows, which rules out a partial delete.
    EXPECT_EQ(RowsOf(component.Item) > 0 && RowsOf(line.Item) > 0, true);

    m_prompts->texts.clear();
    auto params = Params(component.Position);
    params->SetValue(QStringLiteral("ChildNew"), true);
    EXPECT_FALSE(form->NewRecord(params.get()));
    EXPECT_EQ(m_prompts->texts, QStringList{QStringLiteral(
                                    "You do not have edit rights to insert new item in current position.")});
    // A node at the top level is not refused by the flag of the node shown before.
    auto open = Params(component.Position, NodeByCode(QStringLiteral("L002-M001")).Position);
    open->SetValue(QStringLiteral("ReadOnly"), true);
    ASSERT_TRUE(form->OpenRecord(open.get()));
    // Makes sure the flag is really set first; otherwise the check after the top-level insert
    // would prove nothing.
    ASSERT_TRUE(form->IsNodeReadOnly());
    m_prompts->texts.clear();
    // The same form is used again with a null parent position, so a flag kept from the component
    // would show up here as a refusal.
    EXPECT_TRUE(form->NewRecord(Params(kv::Null()).get()))
        << m_prompts->texts.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(form->IsNodeReadOnly());
}

} // namespace
