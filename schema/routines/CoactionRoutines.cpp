/*
 * Generates further documents from an existing one: a coaction for another resource, or the
 * measures of a report. Both paths draw a number with nextDocumentNumber, write with writeDocument
 * and tie the result to its main document through linkDocuments. Those links in EI2EI are what a
 * later call looks up to avoid making the same document twice, so the link kinds written and
 * searched must agree. refuse must not return, because the code after it relies on what was
 * checked.
 */
#include "schema/routines/CoactionRoutines.h"
#include "schema/routines/NativeQuery.h"
#include "schema/routines/RoutineValues.h"
#include "schema/routines/RoutineWrites.h"

namespace schema::routines {
namespace {

// Values taken out of the main document's row, so that its query can be reset before the writes
// begin.
struct Main {
    qint64 type = 0;
    QString task, reg, ownDowntime;
};

// Serves both kinds of coaction. The document, its class, the resource, the user and the user's
// right to the task are all checked before the first write.
void coaction(sqlite3* db, const Args& a, bool ofOrder) {
    const QString document = textArg(a.value(0)).trimmed();
    const QString resource = textArg(a.value(1)).trimmed();
    const QString userId = textArg(a.value(2)).trimmed();
    runAsOneStep(
        db, QStringLiteral("The coaction of %1 for %2 could not be generated").arg(document, resource), [&] {
            KeptQuery q(db, "SELECT tr_ttId, tr_cirId, tr_nrgId FROM Transactions WHERE trId=?1");
            if (document.isEmpty() || !q->bind(1, document).next())
                refuse(QStringLiteral("The document %1 does not exist").arg(document));
            Main main{q->integer(0), q->text(1).trimmed(), q->text(2).trimmed(), {}};
            q->reset();
            // Class 2 is an order. The other path refuses classes 2 and 0 and accepts the rest,
            // not only reports.
            const int cls = documentClass(main.type);
            if (ofOrder && cls != 2) refuse(QStringLiteral("The document %1 is not an order").arg(document));
            if (!ofOrder && (cls == 2 || cls == 0))
                refuse(QStringLiteral("The document %1 takes no coaction of this kind").arg(document));
            // A coaction cannot be the main document of another, so coactions stay one level deep
            // and the count for the split below finds them all under one parent.
            KeptQuery isCoaction(
                db, "SELECT 1 FROM EI2EI WHERE e2e_eitID=?1 AND e2e_esuID IN (47005, 47009) LIMIT 1");
            if (isCoaction->bind(1, document).next())
                refuse(QStringLiteral("The document %1 is already in coaction").arg(document));
            KeptQuery known(db, "SELECT 1 FROM Resources WHERE resId=?1");
            if (resource.isEmpty() || !known->bind(1, resource).next())
                refuse(QStringLiteral("The resource %1 does not exist").arg(resource));
            const auto user = accountById(db, userId);
            if (!user) refuse(QStringLiteral("The user %1 does not exist").arg(userId));
            requireWritable(db, main.task, *user);
            // The link kind tells order coactions (47005) from the others (47009). The coaction is
            // the child and the main document the parent.
            const qint64 kind = ofOrder ? 47005 : 47009;
            KeptQuery existing(db,
                               "SELECT 1 FROM EI2EI E INNER JOIN Transactions T ON T.trId=E.e2e_eitID"
                               " WHERE E.e2eParent_eitID=?1 AND E.e2e_esuID=?2 AND T.trB_resId=?3 LIMIT 1");
            // A second call for the same resource changes nothing and is no error. It comes after
            // the checks, so a user without the right is still refused.
            if (existing->bind(1, document).bind(2, kind).bind(3, resource).next()) return;
            const auto number = nextDocumentNumber(db, main.type, main.reg);
            // The new document gets its own resource, number and user group. The status-change
            // columns are set to NULL, and a number part that came back empty is stored as NULL
            // too.
            const QString copy = writeDocument(
                db, document,
                {{QStringLiteral("trB_resId"), resource},
                 {QStringLiteral("tr_nrgId"), number.first.isEmpty() ? QVariant() : number.first},
                 {QStringLiteral("trADocNo"), number.second.isEmpty() ? QVariant() : number.second},
                 {QStringLiteral("tr_usgID"), user->id},
                 {QStringLiteral("trWhoChangedStatus"), QVariant()},
                 {QStringLiteral("trWhenChangedStatus"), QVariant()}},
                user->name);
            // This link must be written before the split below, which finds the coactions, the new
            // one included, through it.
            linkDocuments(db, copy, document, kind);
            KeptQuery parent(db,
                             "SELECT e2eParent_eitID FROM EI2EI WHERE e2e_eitID=?1 AND e2e_esuID=?2 LIMIT 1");
            if (ofOrder) {
                // If the main order has a 47001 parent, the coaction is hung on the same one;
                // without one no link is written.
                const QString source = firstText(parent->bind(1, document).bind(2, qint64(47001))).trimmed();
                // The same statement is bound again with another kind below, which needs the
                // reset.
                parent->reset();
                if (!source.isEmpty()) linkDocuments(db, copy, source, 47001);
            }
            const QString downtime =
                firstText(parent->bind(1, document).bind(2, qint64(cls == 2 ? 47002 : 47003))).trimmed();
            parent->reset();
            if (!downtime.isEmpty()) linkDocuments(db, copy, downtime, 47002);
            if (main.type == 302010) {
                // The requested share of the source, split in whole numbers: the coactions the
                // quotient, the main order the remainder.
                KeptQuery share(
                    db, "SELECT CASE WHEN COALESCE(S.trBQuantity, 0)=0 THEN 100 ELSE S.trBQuantity END"
                        " FROM EI2EI E INNER JOIN Transactions S ON S.trId=E.e2eParent_eitID"
                        " WHERE E.e2e_eitID=?1 AND E.e2e_esuID=47001 LIMIT 1");
                share->bind(1, document);
                // A missing source counts as 100, just as a NULL or zero quantity does in the
                // query.
                const qint64 requested = share->next() ? share->integer(0) : 100;
                share->reset();
                KeptQuery count(db,
                                "SELECT COUNT(*) FROM EI2EI WHERE e2eParent_eitID=?1 AND e2e_esuID=47005");
                count->bind(1, document);
                const qint64 coactions = count->next() ? count->integer(0) : 0;
                count->reset();
                // The main order takes a share too, hence the + 1, which also keeps the divisor
                // above zero. With 100 requested and two coactions, each coaction gets 100 / 3 =
                // 33.
                const qint64 each = requested / (coactions + 1);
                // Earlier coactions are rewritten along with the new one: a split of 50 and 50
                // becomes 33, 33 and 34.
                KeptQuery split(
                    db, "UPDATE Transactions SET trAQuantity=?2 WHERE trId IN (SELECT e2e_eitID FROM EI2EI"
                        " WHERE e2eParent_eitID=?1 AND e2e_esuID=47005)");
                split->bind(1, document).bind(2, each).run();
                KeptQuery rest(db, "UPDATE Transactions SET trAQuantity=?2 WHERE trId=?1");
                // The main order takes what the division leaves, here 100 - 33 * 2 = 34, so the
                // shares add up to the requested amount.
                rest->bind(1, document).bind(2, requested - each * coactions).run();
            }
            // Comes last, when the links and quantities it may depend on are in place.
            recalcGroupOf(db, document);
        });
}

} // namespace

void generOrderCoaction(sqlite3* db, const Args& a) {
    coaction(db, a, true);
}

void generRepCoaction(sqlite3* db, const Args& a) {
    coaction(db, a, false);
}

// Makes one document for each measure defined on the report's node. It can be repeated: measures
// already linked to the report are left alone and only the absent ones are added.
void generTranMeasure(sqlite3* db, const Args& a) {
    const QString report = textArg(a.value(0)).trimmed();
    runAsOneStep(db, QStringLiteral("The measures of report %1 could not be generated").arg(report), [&] {
        KeptQuery q(db, "SELECT T.tr_ttId, T.tr_cirId, T.trADate, T.trATime, T.trA_resId, T.tr_usgID,"
                        " E.eitWhoInserted FROM Transactions T LEFT JOIN EntityItem E ON E.eitID=T.trId"
                        " WHERE T.trId=?1");
        if (report.isEmpty() || !q->bind(1, report).next())
            refuse(QStringLiteral("The report %1 does not exist").arg(report));
        // Class 3 is a report; measures hang on nothing else.
        if (documentClass(q->integer(0)) != 3)
            refuse(QStringLiteral("The document %1 is not a report").arg(report));
        const QString task = q->text(1).trimmed();
        // The values all measures take from the report, read before the query is reset. Time,
        // resource and user group keep NULL as NULL instead of turning it into empty text.
        const Columns common{{QStringLiteral("trADate"), q->text(2)},
                             {QStringLiteral("trATime"), q->isNull(3) ? QVariant() : QVariant(q->text(3))},
                             {QStringLiteral("trA_resId"), q->isNull(4) ? QVariant() : QVariant(q->text(4))},
                             {QStringLiteral("tr_usgID"), q->isNull(5) ? QVariant() : QVariant(q->text(5))},
                             {QStringLiteral("tr_tsitId"), 0},
                             {QStringLiteral("tr_tsetId"), 0},
                             {QStringLiteral("trAQuantity"), 100},
                             {QStringLiteral("trBQuantity"), 100}};
        // The measures are written under the name that inserted the report, as the routine is
        // given no user.
        const QString who = q->text(6);
        q->reset();
        // A definition without a document type counts as 301010, and one without a measure node is
        // passed over. Ordering by trmId fixes the order in which numbers are drawn.
        KeptQuery defs(db, "SELECT trmMeasure_cirId, COALESCE(trm_ttId, 301010) FROM TranMeasure"
                           " WHERE trm_cirId=?1 AND trmMeasure_cirId IS NOT NULL ORDER BY trmId");
        // Collected first, so that no read of the definitions is open while documents are written.
        QVector<QPair<QString, qint64>> measures;
        defs->bind(1, task);
        while (defs->next())
            measures.push_back({defs->text(0).trimmed(), defs->integer(1)});
        defs->reset();
        KeptQuery existing(db,
                           "SELECT 1 FROM EI2EI E INNER JOIN Transactions T ON T.trId=E.e2e_eitID"
                           " WHERE E.e2eParent_eitID=?1 AND E.e2e_esuID IN (47007, 47008) AND T.tr_cirId=?2"
                           " AND T.tr_ttId=?3 LIMIT 1");
        for (const auto& [node, type] : measures) {
            // Node and type must both match. Two equal definitions therefore give one document, as
            // the second finds the link made for the first.
            const bool there = existing->bind(1, report).bind(2, node).bind(3, type).next();
            existing->reset();
            if (there) continue;
            // A fresh copy for each measure; otherwise the resources of one would carry over to
            // the next.
            Columns values = common;
            values << QPair<QString, QVariant>{QStringLiteral("tr_ttId"), type}
                   << QPair<QString, QVariant>{QStringLiteral("tr_cirId"), node};
            // Drawn after the test above, so a measure that is skipped uses up no number.
            const auto number = nextDocumentNumber(db, type, QString());
            values << QPair<QString, QVariant>{QStringLiteral("tr_nrgId"),
                                               number.first.isEmpty() ? QVariant() : number.first}
                   << QPair<QString, QVariant>{QStringLiteral("trADocNo"),
                                               number.second.isEmpty() ? QVariant() : number.second};
            const QString whom = assignedResource(db, node, "r2cDefault");
            const QString coordinator = assignedResource(db, node, "r2cCoordinator");
            // Without an assigned resource the column is left out of the list, not set to NULL.
            if (!whom.isEmpty()) values << QPair<QString, QVariant>{QStringLiteral("trB_resId"), whom};
            if (!coordinator.isEmpty())
                values << QPair<QString, QVariant>{QStringLiteral("trC_resId"), coordinator};
            const QString measure = writeDocument(db, QString(), values, who);
            // Measures that are orders are linked as 47007, others as 47008. The `existing` query
            // searches for both, so a new kind here has to be added there.
            linkDocuments(db, measure, report, documentClass(type) == 2 ? 47007 : 47008);
        }
    });
}

} // namespace schema::routines
