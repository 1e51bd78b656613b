// The table registry and the audit log: the generator registers the tables it is given with their
// prefix and keys; switching the log on creates the log table with columns never narrower than
// the source and a trigger that logs the old rows of every UPDATE and DELETE, aligns them after
// the table changed, and undoes everything when a statement fails.
#include "admin/kvTableRegistry.h"
#include "admin/kvTablesForm.h"
#include "forms/langtexts/kvLangEditDialogs.h"
#include "tests/admin/RightsFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

using namespace kv;
using namespace kvtest;

namespace {

// The tests drive the real TfrmTablesFields form with clicks and keys, then read the outcome
// straight from the database, so a form that merely displays the right thing does not pass. SetUp
// logs the administrator in after the base fixture has been set up; IdOf finds a table's registry
// key, and LogColumns describes a log table as it exists on the server.
class TableLog : public RightsFixture {
protected:
    void SetUp() override {
        RightsFixture::SetUp();
        LogIn(QStringLiteral("admin"), kAdminPassword);
    }
    // Looks the registry key up by the table's name. The result is trimmed so that padding blanks
    // spoil neither the length checks nor the queries that embed the key.
    QString IdOf(const QString& ATable) {
        QString id;
        DB()->QueryString(
            QStringLiteral("SELECT tblID FROM _Tables WHERE tblName=%1").arg(VarToQuotedSQL(ATable)), id);
        return id.trimmed();
    }
    // The log table's columns with their types as INFORMATION_SCHEMA gives them.
    QStringList LogColumns(const QString& ALogTable) {
        // The list follows the column order of the table, so callers may compare it as a whole. A
        // table that does not exist gives no rows and so an empty list, which the rollback test
        // relies on.
        QStringList columns;
        for (const QStringList& row :
             Rows(QStringLiteral(
                      "SELECT COLUMN_NAME,DATA_TYPE,CHARACTER_MAXIMUM_LENGTH,NUMERIC_PRECISION,NUMERIC_SCALE "
                      "FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME=%1 ORDER BY ORDINAL_POSITION")
                      .arg(VarToQuotedSQL(ALogTable)))) {
            const QString type = row[1].toLower();
            QString text = row[0] + QLatin1Char(' ') + type;
            // Only types with a length fill the third field, and -1 there means max: a varchar of
            // 50 becomes "wCode varchar(50)", one of -1 "wText varchar(MAX)". A decimal has no
            // length and takes precision and scale instead, as in "wCost decimal(12,2)". An int
            // also reports a precision, but it is left out, giving plain "int".
            if (!row[2].isEmpty())
                text += QLatin1Char('(') + (row[2] == QLatin1String("-1") ? QStringLiteral("MAX") : row[2]) +
                        QLatin1Char(')');
            else if (type == QLatin1String("decimal"))
                text += QStringLiteral("(%1,%2)").arg(row[3], row[4]);
            columns << text;
        }
        return columns;
    }
};

} // namespace

TEST_F(TableLog, TheGeneratorRegistersTheMarkedTablesWithPrefixAndKeys) {
    // The tables differ in what their column names share. pipID, pipName and pipValid have "pip"
    // in common; the single hoseCode is its own prefix in full; vlvID, vlvWidth and vtype agree on
    // "v" alone. Pipe is also the one with a primary key, so the other two must be registered
    // without keys.
    Exec(QStringLiteral(
        "CREATE TABLE Pipe (pipID int NOT NULL PRIMARY KEY, pipName varchar(40), pipValid bit)"));
    Exec(QStringLiteral("CREATE TABLE Hose (hoseCode varchar(10))"));
    Exec(QStringLiteral("CREATE TABLE Valve (vlvID int, vlvWidth int, vtype int)"));
    // Pump is offered by the generator but never marked, so it shows that the generator leaves
    // unmarked tables alone.
    Exec(QStringLiteral("CREATE TABLE Pump (pmpID int)"));
    // A registry row whose name differs from a table's only in letter case does not register it.
    Exec(QStringLiteral(
        "INSERT INTO _Tables (tblID,tblName,tblValid) VALUES ('A7000000000000000000000000000001','PUMP',1)"));
    struct Case {
        const char* Table;
        const char* Prefix;
        QString Keys;
    };
    const Case cases[] = {
        {"Pipe", "pip", QStringLiteral("pipID")}, {"Hose", "hoseCode", QString()}, {"Valve", "v", QString()}};
    auto form = std::make_unique<TfrmTablesFields>();
    form->Initialize(nullptr);
    form->show();
    // The handler has to be in place before btnNew is clicked below, because the modal generator
    // keeps that click from returning until it is closed.
    WhenModal<TfrmTablesGener>([&](TfrmTablesGener& AGenerator) {
        for (const Case& c : cases) {
            bool offered = false;
            // Tables are found by the name in the first column, not by position, since the
            // database holds further tables that may be listed too.
            for (int i = 0; i < AGenerator.tlTables->TopCount(); ++i)
                if (AGenerator.tlTables->TopNode(i)->Values(0).toString() == QLatin1String(c.Table)) {
                    offered = true;
                    ClickMark(AGenerator.tlTables, AGenerator.tlTables->TopNode(i));
                }
            EXPECT_TRUE(offered) << c.Table;
        }
        bool pumpOffered = false;
        for (int i = 0; i < AGenerator.tlTables->TopCount(); ++i)
            pumpOffered |= AGenerator.tlTables->TopNode(i)->Values(0).toString() == QLatin1String("Pump");
        EXPECT_TRUE(pumpOffered);
        screenshot(AGenerator, QStringLiteral("admin"), QStringLiteral("tables_generator"));
        // Pipe, Hose and Valve are marked; Pump is in the list but does not count.
        EXPECT_EQ(AGenerator.Selected().size(), 3);
        QTest::mouseClick(AGenerator.btnGenerate, Qt::LeftButton);
    });
    QTest::mouseClick(form->btnNew, Qt::LeftButton);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Table);
        const QString id = IdOf(QString::fromLatin1(c.Table));
        // The key goes into the queries that follow, so without a full one of 32 characters there
        // is no point in going on.
        ASSERT_EQ(id.size(), 32);
        // ISNULL turns a missing key list into the text '(null)', which tells NULL apart from an
        // empty string. Hose and Valve must hold NULL.
        EXPECT_EQ(
            Rows(QStringLiteral("SELECT tblPrefix,ISNULL(tblKeys,'(null)'),tblReplicTypeUp,tblReplicTypeDown "
                                "FROM _Tables WHERE tblID='%1'")
                     .arg(id)),
            (QList<QStringList>{{QString::fromLatin1(c.Prefix),
                                 c.Keys.isEmpty() ? QStringLiteral("(null)") : c.Keys, QStringLiteral("0"),
                                 QStringLiteral("0")}}));
        // The table name must be stored as the text in each language, so the count has to equal
        // the number of languages, neither fewer nor with duplicates.
        EXPECT_EQ(
            Count(QStringLiteral("SELECT COUNT(*) FROM _LangText WHERE lnt_obtID=14 AND lntObjectID='%1' AND "
                                 "lntShortText='%2'")
                      .arg(id, QString::fromLatin1(c.Table))),
            DB()->GetLanguages()->recordCount());
        // The open list must show the new tables by itself; the form is not reopened here.
        EXPECT_NE(form->FindNode(QString::fromLatin1(c.Table)), nullptr);
    }
    EXPECT_FALSE(TkvTableRegistry::UnregisteredTables().contains(QStringLiteral("Pipe")));
    // Pump still counts as unregistered although the registry holds a row named PUMP.
    EXPECT_TRUE(TkvTableRegistry::UnregisteredTables().contains(QStringLiteral("Pump")));
    // The comparison ignores letter case: FRMValid shares its first three letters with the other
    // two, and the fourth letters I, N and V differ, so the prefix ends there. The result keeps
    // the lower-case spelling.
    EXPECT_EQ(TkvTableRegistry::CommonPrefix(
                  {QStringLiteral("frmID"), QStringLiteral("frmName"), QStringLiteral("FRMValid")}),
              QStringLiteral("frm"));
    screenshot(*form, QStringLiteral("admin"), QStringLiteral("tables_registry"));
}

TEST_F(TableLog, TheLogKeepsEveryColumnAsWideAsItsSourceAndLogsOldRows) {
    // A table whose name needs quoting, with every kind of column.
    const QString table = QStringLiteral("Work Order's]");
    // The name holds a blank, an apostrophe and a closing bracket, so it breaks a careless string
    // literal as well as a bracketed identifier. For the log, the suffix is added before quoting;
    // added afterwards it would land outside the quoted name.
    const QString quoted = TkvTableRegistry::QuoteIdentifier(table);
    const QString log = TkvTableRegistry::QuoteIdentifier(table + QStringLiteral("Log"));
    Exec(QStringLiteral(
             "CREATE TABLE %1 (wID int NOT NULL PRIMARY KEY, wCode varchar(50), wText varchar(max), "
             "wCost decimal(12,2), wName nvarchar(40), wHash varbinary(16))")
             .arg(quoted));
    // The table is registered before the form is created, so the form finds it when it loads its
    // list.
    ASSERT_TRUE(TkvTableRegistry::Register(table));
    auto form = std::make_unique<TfrmTablesFields>();
    form->Initialize(nullptr);
    form->show();
    // One click on the mark switches the log on. The checks after it cover each trace of that: no
    // message, the mark, the flag in the registry and the new log table.
    ClickMark(form->tlTables, form->FindNode(table));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(form->FindNode(table)->CheckState(), Qt::Checked);
    EXPECT_TRUE(
        DB()->QueryBoolean(QStringLiteral("SELECT tblLog FROM _Tables WHERE tblID='%1'").arg(IdOf(table))));
    // Four columns of the log's own come first, then the source columns in their order with
    // unchanged types and lengths.
    EXPECT_EQ(LogColumns(table + QStringLiteral("Log")),
              (QStringList{QStringLiteral("logID int"), QStringLiteral("logType char(1)"),
                           QStringLiteral("logDate datetime"), QStringLiteral("logHost varchar(128)"),
                           QStringLiteral("wID int"), QStringLiteral("wCode varchar(50)"),
                           QStringLiteral("wText varchar(MAX)"), QStringLiteral("wCost decimal(12,2)"),
                           QStringLiteral("wName nvarchar(40)"), QStringLiteral("wHash varbinary(16)")}));
    screenshot(*form, QStringLiteral("admin"), QStringLiteral("tables_log_on"));

    // Full-width values pass through the trigger: the old rows of an UPDATE and a DELETE.
    const QString name40 = QString(40, QChar(0x010D)); // forty "č"
    // The values fill their columns to the limit: 50 characters for wCode, ten digits before the
    // point and two after it for decimal(12,2), 40 characters beyond Latin-1 for wName and 16
    // bytes for wHash. A log column narrower than its source would fail or lose data here.
    Exec(QStringLiteral("INSERT INTO %1 VALUES (1,'%2','long "
                        "text',1234567890.12,N'%3',0x00112233445566778899AABBCCDDEEFF)")
             .arg(quoted, QString(50, QLatin1Char('c')), name40));
    Exec(QStringLiteral("UPDATE %1 SET wCode='new', wCost=1 WHERE wID=1").arg(quoted));
    Exec(QStringLiteral("DELETE FROM %1 WHERE wID=1").arg(quoted));
    // The INSERT leaves no row. The U row holds the values from before the UPDATE, the D row those
    // the UPDATE had left, hence 'new' and 1.
    EXPECT_EQ(Rows(QStringLiteral("SELECT logType,wID,wCode,wCost,wName FROM %1 ORDER BY logID").arg(log)),
              (QList<QStringList>{{QStringLiteral("U"), QStringLiteral("1"), QString(50, QLatin1Char('c')),
                                   QStringLiteral("1234567890.12"), name40},
                                  {QStringLiteral("D"), QStringLiteral("1"), QStringLiteral("new"),
                                   QStringLiteral("1"), name40}}));

    // Off: the trigger stays but writes nothing.
    ClickMark(form->tlTables, form->FindNode(table));
    // A row is inserted and deleted while the log is off, so the count must stay at the two rows
    // logged earlier.
    Exec(QStringLiteral("INSERT INTO %1 (wID) VALUES (2); DELETE FROM %1").arg(quoted));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(log)), 2);

    // The table changes (its trigger out of the way first): a column dropped, one widened, one
    // added; on again aligns the log.
    Exec(QStringLiteral("DROP TRIGGER %1")
             .arg(TkvTableRegistry::QuoteIdentifier(QStringLiteral("TL_") + table)));
    Exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN wText").arg(quoted));
    Exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN wCode varchar(80)").arg(quoted));
    Exec(QStringLiteral("ALTER TABLE %1 ADD wNote nvarchar(max)").arg(quoted));
    ClickMark(form->tlTables, form->FindNode(table));
    // mid(4) skips the log's own columns. wText has gone from the log as well, wCode has grown
    // from 50 to 80, and the added wNote stands at the end.
    EXPECT_EQ(LogColumns(table + QStringLiteral("Log")).mid(4),
              (QStringList{QStringLiteral("wID int"), QStringLiteral("wCode varchar(80)"),
                           QStringLiteral("wCost decimal(12,2)"), QStringLiteral("wName nvarchar(40)"),
                           QStringLiteral("wHash varbinary(16)"), QStringLiteral("wNote nvarchar(MAX)")}));
    // The 80 characters fit only if the log column was widened along with the table's, and the D
    // row shows that the trigger was created anew with wNote in it.
    Exec(QStringLiteral("INSERT INTO %1 (wID,wCode,wNote) VALUES (3,'%2',N'x'); DELETE FROM %1")
             .arg(quoted, QString(80, QLatin1Char('w'))));
    EXPECT_EQ(Rows(QStringLiteral("SELECT wCode,wNote FROM %1 WHERE logType='D' AND wID=3").arg(log)),
              (QList<QStringList>{{QString(80, QLatin1Char('w')), QStringLiteral("x")}}));
}

TEST_F(TableLog, AFailingStatementUndoesTheLogAndTheFlag) {
    Exec(QStringLiteral("CREATE TABLE Gauge (ggID int NOT NULL PRIMARY KEY, ggValue int)"));
    ASSERT_TRUE(TkvTableRegistry::Register(QStringLiteral("Gauge")));
    // Something else already holds the trigger's name: creating the trigger fails.
    Exec(QStringLiteral("CREATE TABLE TL_Gauge (x int)"));
    auto form = std::make_unique<TfrmTablesFields>();
    form->Initialize(nullptr);
    form->show();
    ClickMark(form->tlTables, form->FindNode(QStringLiteral("Gauge")));
    // One message reports the failure, and mark, flag and log table are all back where they were
    // before the click.
    EXPECT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(form->FindNode(QStringLiteral("Gauge"))->CheckState(), Qt::Unchecked);
    EXPECT_FALSE(DB()->QueryBoolean(QStringLiteral("SELECT tblLog FROM _Tables WHERE tblName='Gauge'")));
    EXPECT_TRUE(LogColumns(QStringLiteral("GaugeLog")).isEmpty()) << "the log table went with the rollback";
    // A trigger fires for a statement even when it touches no row, so this UPDATE would fail if a
    // trigger writing to the vanished log table had been left behind.
    Exec(QStringLiteral("UPDATE Gauge SET ggValue=1"));

    // Deleting the row keeps the log objects; with physical deletes its names go too.
    Exec(QStringLiteral("DROP TABLE TL_Gauge"));
    // With the name free again the same click succeeds. The six columns checked next are the log's
    // own four plus ggID and ggValue.
    ClickMark(form->tlTables, form->FindNode(QStringLiteral("Gauge")));
    ASSERT_EQ(LogColumns(QStringLiteral("GaugeLog")).size(), 6);
    // The key is read before the deletion, because afterwards there is no registry row to find it
    // by, while the check for leftover texts still needs it.
    const QString id = IdOf(QStringLiteral("Gauge"));
    form->FindNode(QStringLiteral("Gauge"))->SetFocused(true);
    // The answer to the confirmation is laid ready before the click, and the focus set above
    // decides which table btnDelete removes.
    boxes.answers = {mrYes};
    QTest::mouseClick(form->btnDelete, Qt::LeftButton);
    EXPECT_EQ(form->FindNode(QStringLiteral("Gauge")), nullptr);
    EXPECT_EQ(
        Count(
            QStringLiteral("SELECT COUNT(*) FROM _LangText WHERE lnt_obtID=14 AND lntObjectID='%1'").arg(id)),
        0);
    EXPECT_EQ(LogColumns(QStringLiteral("GaugeLog")).size(), 6);
}

TEST_F(TableLog, TheValuesKeptWithATableAreTypedBelowTheListAndItsTextsOpenFromTheToolBar) {
    const QString table = QStringLiteral("Spare's Parts");
    Exec(QStringLiteral("CREATE TABLE %1 (spID int NOT NULL PRIMARY KEY, spName varchar(20))")
             .arg(TkvTableRegistry::QuoteIdentifier(table)));
    ASSERT_TRUE(TkvTableRegistry::Register(table));
    const QString id = IdOf(table);
    auto form = std::make_unique<TfrmTablesFields>();
    form->Initialize(nullptr);
    form->show();
    // The boxes below the list belong to the focused table, so the table must have the focus
    // before anything is typed.
    ClickNode(form->tlTables, form->FindNode(table));
    ASSERT_EQ(form->FocusedID(), id);
    // What is typed, and what the row then holds; an emptied number is stored as none.
    struct Case {
        QSpinBox* Box;
        const char* Typed;
        const char* Column;
        const char* Stored;
    };
    const Case numbers[] = {{form->seUp, "2", "tblReplicTypeUp", "2"},
                            {form->seDown, "0", "tblReplicTypeDown", "0"},
                            {form->seCnt, "15", "tblCnt", "15"},
                            {form->seOrder, "7", "tblOrder", "7"}};
    for (const Case& c : numbers) {
        // Selecting the whole content first makes the typed digits replace the number shown
        // instead of joining it.
        c.Box->setFocus();
        c.Box->selectAll();
        QTest::keyClicks(c.Box, QString::fromLatin1(c.Typed));
    }
    // The note carries an apostrophe, a double dash and brackets, which must reach the column as
    // plain text and not end or alter the SQL statement.
    const std::pair<QLineEdit*, QString> texts[] = {{form->edNote, QStringLiteral("kept 'as' -- typed [x]")},
                                                    {form->edLinkTable, QStringLiteral("Parts")},
                                                    {form->edLinkKey, QStringLiteral("spID")},
                                                    {form->edExcluded, QStringLiteral("spName;spNote")}};
    for (const auto& [box, text] : texts) {
        box->setFocus();
        QTest::keyClicks(box, text);
    }
    // A single click toggles the box, so the later check that tblVisible is set relies on a
    // freshly registered table starting out unticked.
    QTest::mouseClick(form->chkVisible, Qt::LeftButton);
    screenshot(*form, QStringLiteral("admin"), QStringLiteral("tables_values"));
    QTest::mouseClick(form->btnSave, Qt::LeftButton);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('\n')).toStdString();
    // Reads one column of the table's row back as text, which lets numbers and strings be compared
    // in the same way.
    const auto stored = [&](const char* AColumn) {
        QString v;
        DB()->QueryString(
            QStringLiteral("SELECT %1 FROM _Tables WHERE tblID='%2'").arg(QLatin1String(AColumn), id), v);
        return v;
    };
    for (const Case& c : numbers)
        EXPECT_EQ(stored(c.Column), QString::fromLatin1(c.Stored)) << c.Column;
    EXPECT_EQ(stored("tblNote"), QStringLiteral("kept 'as' -- typed [x]"));
    EXPECT_EQ(stored("tblExcludedFields"), QStringLiteral("spName;spNote"));
    EXPECT_TRUE(
        DB()->QueryBoolean(QStringLiteral("SELECT tblVisible FROM _Tables WHERE tblID='%1'").arg(id)));
    // The list shows what was stored, the fields too after a reload.
    EXPECT_EQ(form->FindNode(table)->Values(TfrmTablesFields::ColLinkTable).toString(),
              QStringLiteral("Parts"));
    form->seCnt->setFocus();
    form->seCnt->selectAll();
    QTest::keyClick(form->seCnt, Qt::Key_Delete); // emptied: no number
    // Typing -1 into the emptied box stands for no number: the row must then hold NULL and not -1.
    QTest::keyClicks(form->seCnt, QStringLiteral("-1"));
    QTest::mouseClick(form->btnSave, Qt::LeftButton);
    EXPECT_EQ(
        Count(QStringLiteral("SELECT COUNT(*) FROM _Tables WHERE tblID='%1' AND tblCnt IS NULL").arg(id)), 1);
    // The second save concerned seCnt; the order typed earlier must survive it.
    EXPECT_EQ(form->seOrder->value(), 7);

    // ":tblID" names the focused table.
    QVariant param;
    ASSERT_TRUE(form->GetParamValue(QStringLiteral(":tblID"), param));
    EXPECT_EQ(param.toString(), id);

    // The texts of the focused table and the translation panel of the listed ones.
    ASSERT_TRUE(form->actEditLangText->isEnabled());
    QString shown;
    // The handler gathers the names from the grid for a check after the dialog has closed. A cell
    // without an item gives a null pointer, hence the test before its text is read.
    WhenModal<TfrmLngEditLocal>([&](TfrmLngEditLocal& ADialog) {
        for (int r = 0; r < ADialog.grdLang->rowCount(); ++r)
            if (auto* item = ADialog.grdLang->item(r, TfrmLngEditLocal::colName))
                shown += item->text() + u'|';
    });
    form->actEditLangText->trigger();
    EXPECT_TRUE(shown.contains(table));
    // Starting at -1 makes the comparison fail if the panel never opens, since a row count is
    // never negative.
    int rows = -1;
    WhenModal<TfrmLngEditGlobal>([&](TfrmLngEditGlobal& ADialog) { rows = ADialog.grdLang->rowCount(); });
    form->actTranslatePanel->trigger();
    EXPECT_EQ(rows, form->tlTables->TopCount());
    // Neither dialog may move the focus away from the table.
    EXPECT_EQ(form->FocusedID(), id);
}
