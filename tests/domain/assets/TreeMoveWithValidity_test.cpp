// "Move with validity" reads every dragged subtree in one statement and writes in batches. Its
// result must be the one the plain way gives, a statement per position: here that way is done
// again (inside a transaction rolled back afterwards) on the same tiny plant, and the positions
// and the closure after both must match, key for key, each new key read as what it stands for.
#include "tests/domain/assets/AssetsFixture.h"
#include "tests/domain/assets/PrimaryTreeDrop.h"

#include "core/interfaces/kvCore_Interfaces.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvStrings.h"
#include "core/util/kvVariants.h"
#include "domain/assets/kvTreeCopy.h"
#include "domain/assets/kvTreeOperations.h"
#include "platform/data/DataSet.h"

#include <memory>
#include <QDate>
#include <QHash>

using namespace assetstest;

namespace {

// The literal stands for midnight at the start of ADate, so a comparison such as e2eTo>= keeps a
// position that ends on that very day.
QString DateLiteral(const QDate& ADate) {
    return kv::DB()->DateToSQL(QDateTime(ADate, QTime(0, 0)));
}

// Reads the whole result into memory and releases the data set on return, so callers can write to
// the same table while they loop over the rows. Values stand in the order of the SELECT list; no
// rows gives an empty list.
QList<QVariantList> Rows(const QString& ASql) {
    std::unique_ptr<kvdata::DataSet> rows(kv::DB()->CreateDataSet(ASql, false, true));
    rows->open();
    QList<QVariantList> result;
    for (; !rows->eof(); rows->next()) {
        QVariantList values;
        for (int i = 0; i < rows->fieldCount(); ++i)
            values << rows->field(i)->value();
        result << values;
    }
    return result;
}

// Goes through kv::DB(), so its writes belong to the transaction the test opens and vanish with
// the rollback. False means the statement failed, and the caller then stops.
bool Exec(const QString& ASql) {
    return kv::DB()->ExecSQL(ASql, false, false);
}

// The plain way: each dragged key's open subtree read by a recursive statement, then a statement
// per copy and two per old position.
bool MoveOnePositionAtATime(kv::TkvTreeDrop ADrop) {
    // ADrop is a copy, so normalizing its keys here leaves the caller's drop as it was for the
    // batched run that follows.
    kv::NormalizeDraggedKeys(ADrop.Keys, ADrop.SourceKey);
    // These values stand when the target key finds no position: the copies then hang under this
    // node, no start date limits them, and they may last until 2100-01-01.
    QString targetNode = QStringLiteral("'E68277CAD2BC47DEBF75ED65E2C7C73A'");
    QDate from, to(2100, 1, 1);
    for (const QVariantList& row :
         Rows(kv::Format(QStringLiteral("SELECT e2e_eitId,e2eFrom,e2eTo FROM EI2EI WHERE e2eId=%s"),
                         {kv::VarToQuotedSQL(ADrop.Target)}))) {
        targetNode = kv::VarToQuotedSQL(row[0]);
        from = row[1].toDate();
        if (!kv::VarIsNull(row[2])) to = row[2].toDate();
    }
    // The copies cannot start before the target does. With a drop date of 10 February and a target
    // starting on 1 March, start is 1 March and closing is the last day of February, so old and
    // new positions neither overlap nor leave a gap.
    const QDate start = from.isValid() ? qMax(from, ADrop.Date) : ADrop.Date;
    const QDate closing = start.addDays(-1);
    for (const QString& key : ADrop.Keys) {
        // The dragged position comes in at level 0 through the UNION, its descendants from level 1
        // on. Ordering by level puts a parent before its children, which the lookup of the
        // parent's copy below relies on. Only the end date is tested: a child that ended before
        // the drop date is left out together with what hangs below it, while one that starts later
        // is taken along.
        const QList<QVariantList> rows = Rows(kv::Format(
            QStringLiteral(
                "WITH LineStructure(ID,ParentID,Level,EitID) AS(SELECT E.e2eId,E.e2eParent_e2eId,1,"
                "E.e2e_eitId FROM EI2EI E WHERE E.e2e_esuID=%0:s AND E.e2eParent_e2eId=%1:s AND "
                "E.e2eTo>=%2:s UNION ALL SELECT E.e2eId,E.e2eParent_e2eId,Level + 1,E.e2e_eitId FROM EI2EI E "
                "INNER JOIN LineStructure ON E.e2eParent_e2eId=ID WHERE E.e2e_esuID=%0:s AND E.e2eTo>=%2:s) "
                "SELECT ID,ParentID,EitID FROM (SELECT ID,ParentID,EitID,Level FROM LineStructure UNION "
                "SELECT e2eID,NULL,e2e_eitID,0 FROM EI2EI WHERE e2eId=%1:s) X ORDER BY Level"),
            {kv::DB()->VarToSQL(ADrop.SourceStructure), kv::VarToQuotedSQL(key), DateLiteral(ADrop.Date)}));
        QHash<QString, std::pair<QString, QString>> copies;
        QStringList copied;
        for (const QVariantList& row : rows) {
            const QString old = kv::VarToStr(row[0]);
            const QString position = kv::VarToQuotedSQL(kv::GuidWithoutDashes());
            const QString node = kv::VarToQuotedSQL(row[2]);
            // Only the dragged position itself hangs under the target. A descendant takes the new
            // key and node stored for its old parent, so the copied subtree keeps its shape.
            std::pair<QString, QString> parent{kv::DB()->VarToSQL(ADrop.Target), targetNode};
            if (old != key) parent = copies.value(kv::VarToStr(row[1]), parent);
            // The new row is selected from the old one, which must therefore still have its
            // original dates. The start becomes the later of the old start and start, the end the
            // earlier of the old end and to: a component starting in five days keeps that date
            // even when the move starts today. Row number and note are carried over.
            if (!Exec(kv::Format(
                    QStringLiteral(
                        "INSERT INTO EI2EI "
                        "(e2eId,e2eParent_e2eId,e2e_eitId,e2eParent_eitId,e2e_esuId,e2eFrom,"
                        "e2eTo,e2eLastUpdated,e2eRowNo,e2eNote) SELECT %0:s,%1:s,%2:s,%3:s,%4:d,CASE WHEN "
                        "%5:s < e2eFrom THEN e2eFrom ELSE %5:s END,CASE WHEN e2eTo < %6:s THEN e2eTo ELSE "
                        "%6:s END,GETDATE(),e2eRowNo,e2eNote FROM EI2EI WHERE e2eId=%7:s"),
                    {position, parent.first, node, parent.second, ADrop.TargetStructure.toInt(),
                     DateLiteral(start), DateLiteral(to), kv::VarToQuotedSQL(old)})))
                return false;
            copies.insert(old, {position, node});
            copied << old;
        }
        // Runs after all copies of this key are written and goes from the deepest level upwards,
        // so children are handled before their parent. A position starting after the closing day
        // would have no day left and is deleted; the UPDATE then finds nothing for it. One that
        // started earlier stays and is cut to the closing day.
        for (qsizetype i = copied.size() - 1; i >= 0; --i) {
            const QString old = kv::VarToQuotedSQL(copied[i]);
            if (!Exec(kv::Format(QStringLiteral("DELETE FROM EI2EI WHERE e2eID=%0:s AND e2eFrom>%1:s"),
                                 {old, DateLiteral(closing)})) ||
                !Exec(kv::Format(QStringLiteral("UPDATE EI2EI SET e2eTo=%s,e2eWhoUpdated=%s,e2eLastUpdated="
                                                "GETDATE() WHERE e2eId=%s AND e2eTo>%s"),
                                 {DateLiteral(closing), kv::VarToQuotedSQL(kv::App()->GetUserName()), old,
                                  DateLiteral(closing)})))
                return false;
        }
    }
    return true;
}

class TreeMoveWithValidity : public AssetsFixture {
protected:
    QString NodeOf(const QString& ACode) {
        return Value(QStringLiteral("SELECT cirId FROM CatItemRole WHERE cirCode='%1'").arg(ACode));
    }
    // Open means ending today or later, so a position that starts in the future is found too.
    // After a move dated today the old position ended yesterday, and the same code leads to the
    // new one.
    QString PositionOf(const QString& ACode) {
        return Value(QStringLiteral("SELECT e2eID FROM EI2EI WHERE e2e_esuID=45001 AND e2e_eitID='%1' AND "
                                    "e2eTo>=%2")
                         .arg(NodeOf(ACode), DateLiteral(QDate::currentDate())));
    }
    // The positions of the primary structure and their closure, each key read as its node's code
    // and its dates: what stays the same whichever new keys a run makes.
    QStringList Snapshot() {
        // A subquery that turns a key into text such as L002@2026-01-01..2100-01-01. A null key
        // gives null, which the outer query shows as a dash for a position without a parent.
        const QString position = QStringLiteral(
            "(SELECT C.cirCode+'@'+CONVERT(varchar(10),P.e2eFrom,120)+'..'+CONVERT(varchar(10),P.e2eTo,120) "
            "FROM EI2EI P INNER JOIN CatItemRole C ON C.cirId=P.e2e_eitID WHERE P.e2eID=%1)");
        QStringList rows =
            Column(QStringLiteral(
                       "SELECT %1+' under '+ISNULL(%2,'-')+' node '+ISNULL(PC.cirCode,'-')+' row '+ISNULL("
                       "E.e2eRowNo,'-')+' note '+ISNULL(E.e2eNote,'-')+' by '+ISNULL(E.e2eWhoUpdated,'-') "
                       "FROM EI2EI E LEFT JOIN CatItemRole PC ON PC.cirId=E.e2eParent_eitID WHERE "
                       "E.e2e_esuID=45001")
                       .arg(position.arg(QStringLiteral("E.e2eID")),
                            position.arg(QStringLiteral("E.e2eParent_e2eID"))));
        QStringList closure =
            Column(QStringLiteral("SELECT 'ref '+%1+' below '+%2+' level '+CAST(R.erefTopLevelId AS "
                                  "varchar(5)) FROM EntityReferences R WHERE R.eref_esuID=45001")
                       .arg(position.arg(QStringLiteral("R.eref_e2eID")),
                            position.arg(QStringLiteral("R.erefTop_e2eID"))));
        rows << closure;
        // Sorting removes the influence of the order in which the database returns rows, while
        // duplicates stay visible in the comparison.
        rows.sort();
        return rows;
    }
    // Looks the codes up in the present state of the plant, so it has to be called after a case
    // has changed its dates.
    kv::TkvTreeDrop Drop(const QStringList& ACodes, const QString& ATarget) {
        QStringList positions;
        for (const QString& code : ACodes)
            positions << PositionOf(code);
        return PrimaryTreeDrop(positions, PositionOf(ATarget));
    }
    // Inside the fixture this hides the function of the same name above. It writes straight to the
    // test database and serves the preparation of cases, before any transaction is opened.
    void Exec(const QString& ASql) { shelltest::ExecSqlite(db, ASql); }
    // Sets a position's dates (days from today; 0 keeps that end).
    void Dates(const char* ACode, int AFrom, int ATo) {
        // The key is looked up once, before either date changes. An end in the past makes the
        // position closed, and PositionOf no longer finds it by its code afterwards.
        const QString position = PositionOf(QString::fromLatin1(ACode));
        const auto day = [](int ADays) {
            return QStringLiteral("'%1 00:00:00.000'")
                .arg(QDate::currentDate().addDays(ADays).toString(Qt::ISODate));
        };
        if (AFrom)
            Exec(QStringLiteral("UPDATE EI2EI SET e2eFrom=%1 WHERE e2eID='%2'").arg(day(AFrom), position));
        if (ATo) Exec(QStringLiteral("UPDATE EI2EI SET e2eTo=%1 WHERE e2eID='%2'").arg(day(ATo), position));
    }
};

TEST_F(TreeMoveWithValidity, BatchesWriteWhatAStatementPerPositionWrites) {
    // The cases share one plant and depend on their order: the second moves both machines of L002
    // to L001, and the last can drag L002-M001 back to L002 only because of that.
    struct Case {
        const char* What;
        std::function<void()> Prepare;
        QStringList Dragged;
        const char* Target;
        int Days; // the viewer's date, days from today
    };
    // Each case drags nodes the cases before left where they can still go.
    const Case cases[] = {
        {"one machine with its component and task onto the other line", [] {}, {"L001-M002"}, "L002", 0},
        {"two machines: a component ended already stays, one starting later goes",
         [&] {
             // The first component ended three days ago, so it is not read and stays with the old
             // machine. The second starts in five days, and its copy must keep that start. The row
             // number and note set next show in the snapshot whether they reach the copy.
             Dates("L002-M001-C01", 0, -3);
             Dates("L002-M002-C01", 5, 0);
             Exec(QStringLiteral("UPDATE EI2EI SET e2eRowNo='4',e2eNote='kept' WHERE e2eID='%1'")
                      .arg(PositionOf(QStringLiteral("L002-M002-C02"))));
         },
         {"L002-M001", "L002-M002"},
         "L001",
         0},
        {"a machine with its own component dragged too: the component goes with the machine only",
         [] {},
         {"L001-M001", "L001-M001-C01"},
         "L002",
         0},
        {"at a later date onto a line ending earlier than its nodes: the copies end with it",
         [&] { Dates("L002", 0, 400); },
         {"L002-M001"},
         "L002",
         20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        c.Prepare();
        kv::TkvTreeDrop drop = Drop(c.Dragged, QString::fromLatin1(c.Target));
        // In the last case the copies start on day 20 and the old positions end on day 19. The
        // line was cut to day 400, so the copies end there as well.
        drop.Date = QDate::currentDate().addDays(c.Days);
        ASSERT_TRUE(kv::DropMenuState(drop).MoveWithValidity.Enabled);
        const QStringList before = Snapshot();
        QStringList plain;
        kv::DB()->RunInTransaction([&] {
            EXPECT_TRUE(MoveOnePositionAtATime(drop));
            plain = Snapshot();
            return false; // rolled back: the batched way runs on the same rows
        });
        // Shows that the rollback restored every position and closure row the snapshot reads;
        // otherwise the second run would start from other data. The next check makes sure the
        // plain way changed something, since two runs that do nothing would also agree.
        ASSERT_EQ(Snapshot(), before);
        ASSERT_NE(plain, before);
        QVariant locate;
        ASSERT_TRUE(kv::RunTreeOperation(kv::TkvTreeOperation::MoveWithValidity, drop, locate));
        EXPECT_EQ(Snapshot(), plain);
        // The node is read through the returned key and not through its code: in the last case the
        // old position, ending on day 19, and the new one are both open by PositionOf's test.
        EXPECT_NE(locate.toString(), drop.SourceKey.toString()) << "the new position of the source is shown";
        EXPECT_EQ(
            Value(QStringLiteral("SELECT e2e_eitID FROM EI2EI WHERE e2eID='%1'").arg(locate.toString())),
            NodeOf(c.Dragged.first()));
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_TRUE(prompts->texts.isEmpty()) << prompts->texts.join(u'|').toStdString();
}

// Five rows in batches of two give rows 0 and 1, 2 and 3, then 4 alone. The last batch begins with
// 4, so the numbering runs on through the whole list and does not restart in each batch.
TEST_F(TreeMoveWithValidity, BatchesTakeTheRowsInTheirOrder) {
    const QList<kv::TkvMoveRow> rows(5);
    const QStringList batches =
        kv::MoveWithValidityBatches(rows, {45001, "'2026-01-01'", "'2100-01-01'", "'2025-12-31'", "'u'"}, 2);
    ASSERT_EQ(batches.size(), 3);
    EXPECT_TRUE(batches[2].contains(QStringLiteral("VALUES (4,")));
}

} // namespace
