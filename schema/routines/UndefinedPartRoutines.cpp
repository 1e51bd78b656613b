/*
 * Turns the catalogue item a document names as undefined into a node below the document's task in
 * the production line, and stores that node as the document's variant. The work runs as one
 * callback of runAsOneStep. The document, user, item, write permission and place in the line are
 * checked before the first insert, so a refusal comes before anything is written here. Then a node
 * already there today is taken over, or a new one is built from four linked rows. Both ways end in
 * the same update of the document.
 */
#include "schema/routines/UndefinedPartRoutines.h"
#include "schema/routines/NativeQuery.h"
#include "schema/routines/RoutineValues.h"
#include "schema/routines/RoutineWrites.h"

namespace schema::routines {

void generUndefToTree(sqlite3* db, const Args& a) {
    const QString document = textArg(a.value(0)).trimmed();
    const QString userName = textArg(a.value(1)).trimmed();
    runAsOneStep(db, QStringLiteral("The undefined part of %1 could not be placed").arg(document), [&] {
        KeptQuery q(
            db, "SELECT tr_cirId, trUndef_catId, COALESCE(trCatQuantity, 0) FROM Transactions WHERE trId=?1");
        // The empty check stands first so that the query does not run for an empty key; both cases
        // end in the same refusal.
        if (document.isEmpty() || !q->bind(1, document).next())
            refuse(QStringLiteral("The document %1 does not exist").arg(document));
        const QString task = q->text(0).trimmed(), item = q->text(1).trimmed();
        // A missing, zero or negative quantity counts as one piece: NULL becomes 0 and then 1, -3
        // becomes 1, 2.5 stays 2.5.
        const double quantity = q->real(2) > 0 ? q->real(2) : 1.0;
        q->reset();
        if (item.isEmpty())
            refuse(QStringLiteral("The document %1 has no undefined catalogue part").arg(document));
        const auto user = accountByName(db, userName);
        if (!user) refuse(QStringLiteral("The user %1 does not exist").arg(userName));
        KeptQuery part(db, "SELECT catDefault_ccId, catDefault_uomId FROM CatalogueItem WHERE catId=?1");
        if (!part->bind(1, item).next())
            refuse(QStringLiteral("The catalogue item %1 does not exist").arg(item));
        // NULL is kept apart from 0 here, so that a missing default does not reach the new role as
        // component or unit 0.
        const QVariant component = part->isNull(0) ? QVariant() : QVariant(part->integer(0));
        const QVariant unit = part->isNull(1) ? QVariant() : QVariant(part->integer(1));
        part->reset();
        requireWritable(db, task, *user);
        // One clock reading serves the place in the line, the search for an existing node and the
        // start of the new link, so that a run across midnight does not mix two days.
        const QDateTime now = QDateTime::currentDateTime();
        const QString position = positionAt(db, task, kProductionLine, now);
        if (position.isNull())
            refuse(QStringLiteral("The task %1 has no place in the production line today").arg(task));
        // The link has to overlap today, not this moment: one that ended this morning still
        // counts, because its end is not before the start of the day.
        KeptQuery placed(db, "SELECT C.cirId FROM EI2EI E INNER JOIN CatItemRole C ON C.cirId=E.e2e_eitID"
                             " WHERE E.e2eParent_e2eID=?1 AND E.e2e_esuID=45001 AND C.cir_catId=?2"
                             " AND E.e2eFrom<=?3 AND E.e2eTo>=?4 LIMIT 1");
        placed->bind(1, position).bind(2, item).bind(3, dayEnd(now.date())).bind(4, dayStart(now.date()));
        QString node = firstText(*placed).trimmed();
        placed->reset();
        if (node.isEmpty()) {
            // This key ties the new rows together: it is cirId, eitID, the names' lntObjectID and
            // the link's e2e_eitID. The link itself gets a key of its own.
            node = newKey();
            NativeQuery role(db, "INSERT INTO CatItemRole (cirId, cir_ccId, cir_catId, cirQty, cir_uomId)"
                                 " VALUES (?1, ?2, ?3, ?4, ?5)");
            role.bind(1, node).bind(3, item);
            bindValue(role, 2, component);
            bindValue(role, 4, quantity);
            bindValue(role, 5, unit);
            role.run();
            NativeQuery entity(db,
                               "INSERT INTO EntityItem (eitID, eit_entID, eitWhoInserted, eitWhenInserted,"
                               " eitValid) VALUES (?1, 450, ?2, ?3, 1)");
            entity.bind(1, node).bind(2, user->name).bind(3, storedNow()).run();
            // Copies the item's names in all their languages with one statement, from text type
            // 101 to 112. An item without names copies nothing, and the node is still placed.
            NativeQuery names(
                db, "INSERT INTO _LangText (lnt_obtID, lnt_lngID, lntObjectID, lntShortcut, lntShortText,"
                    " lntLongText) SELECT 112, lnt_lngID, ?1, lntShortcut, lntShortText, lntLongText"
                    " FROM _LangText WHERE lntObjectID=?2 AND lnt_obtID=101");
            names.bind(1, node).bind(2, item).run();
            // The count has no date condition, so ended links count too: with three links ever
            // made below this place the new row gets number 4.
            NativeQuery rows(db, "SELECT COUNT(*) FROM EI2EI WHERE e2eParent_e2eID=?1");
            rows.bind(1, position);
            const qint64 row = rows.next() ? rows.integer(0) + 1 : 1;
            NativeQuery place(
                db, "INSERT INTO EI2EI (e2eID, e2e_eitID, e2eParent_eitID, e2eParent_e2eID, e2e_esuID,"
                    " e2eFrom, e2eTo, e2eRowNo, e2eWhoUpdated, e2eLastUpdated)"
                    " VALUES (?1, ?2, ?3, ?4, 45001, ?5, '2100-01-01 00:00:00.000', ?6, ?7, ?8)");
            place.bind(1, newKey())
                .bind(2, node)
                .bind(3, task)
                .bind(4, position)
                .bind(5, dayStart(now.date()));
            place.bind(6, QString::number(row)).bind(7, user->name).bind(8, storedNow()).run();
        }
        KeptQuery variant(db, "UPDATE Transactions SET trVariant_cirId=?2 WHERE trId=?1");
        variant->bind(1, document).bind(2, node).run();
        touchEntity(db, document, user->name);
    });
}

} // namespace schema::routines
