/*
 * Reads what the link table EI2EI and the Transactions rows tell about a document: the kinds of
 * link at either end of it, its heading line, the chain of its sources and the common status of a
 * group. A link runs from a child (e2e_eitID) to its parent (e2eParent_eitID), so the same kind
 * number means "is" from one end and "has" from the other. Of these routines the group
 * recalculation alone writes. The date calculation stands apart: it works from its arguments and
 * the unit conversion, without reading a document.
 */
#include "schema/routines/DocumentRoutines.h"
#include "schema/routines/NativeQuery.h"
#include "schema/routines/RoutineValues.h"
#include "schema/routines/UnitRoutines.h"
#include <cmath>
#include <QSet>
#include <QStringList>

namespace schema::routines {
namespace {

// The two kinds are alternatives: one link of either is enough. asChild chooses the end of the
// link at which the document has to stand.
bool linked(sqlite3* db, const QString& document, bool asChild, qint64 first, qint64 second) {
    KeptQuery child(db, "SELECT 1 FROM EI2EI WHERE e2e_eitID=?1 AND e2e_esuID IN (?2, ?3) LIMIT 1");
    KeptQuery parent(db, "SELECT 1 FROM EI2EI WHERE e2eParent_eitID=?1 AND e2e_esuID IN (?2, ?3) LIMIT 1");
    NativeQuery& q = asChild ? *child : *parent;
    q.bind(1, document).bind(2, first).bind(3, second);
    const bool found = q.next();
    q.reset();
    return found;
}

// "<type name> <number> of <date>" of a document; a null QString for an unknown one.
QString headingOf(sqlite3* db, const QString& document, qint64 language) {
    KeptQuery q(db,
                "SELECT L.lntShortText, T.trADocNo, substr(T.trADate, 1, 10) FROM Transactions T"
                " LEFT JOIN TranType Y ON Y.ttId=T.tr_ttId"
                " LEFT JOIN _LangText L ON L.lntObjectID=Y.ttLangTextID AND L.lnt_obtID=?2 AND L.lnt_lngID=?3"
                " WHERE T.trId=?1");
    q->bind(1, document).bind(2, kTranTypeTexts).bind(3, language);
    if (!q->next()) return {};
    QStringList parts;
    for (int i = 0; i < 2; ++i)
        if (!q->isNull(i) && !q->text(i).trimmed().isEmpty()) parts << q->text(i).trimmed();
    QString line = parts.join(u' ');
    if (!q->isNull(2)) line += QStringLiteral(" of ") + q->text(2);
    q->reset();
    return line.trimmed();
}

} // namespace

Rows getTranStatus(sqlite3* db, const Args& a) {
    const QString document = textArg(a.value(0)).trimmed();
    const auto language = intArg(a.value(1));
    if (document.isEmpty()) return {};
    // The joins are outer ones, so a document without a status or a text in the language still
    // gives a row; no row means that the document is unknown.
    KeptQuery q(
        db, "SELECT L.lntShortText FROM Transactions T"
            " LEFT JOIN TranStatusIntType S ON S.tsitId=T.tr_tsitId"
            " LEFT JOIN _LangText L ON L.lntObjectID=S.tsitLangTextId AND L.lnt_obtID=?2 AND L.lnt_lngID=?3"
            " WHERE T.trId=?1");
    q->bind(1, document).bind(2, kInternalStatusTexts).bind(3, language.value_or(0));
    if (!q->next()) return {};
    const QVariant statusText = q->isNull(0) ? QVariant() : QVariant(q->text(0));
    q->reset();
    // The order of the pairs is the order of the result's columns, and each pair adds its "Is"
    // before its "Has". A document that is the child of a 47009 link thus gets true in the first
    // column.
    const qint64 kinds[][2] = {{47005, 47009}, {47004, 47010}, {47001, 47006}, {47007, 47008}};
    QVector<QVariant> row;
    for (const auto& kind : kinds) {
        row << linked(db, document, true, kind[0], kind[1]);
        row << linked(db, document, false, kind[0], kind[1]);
    }
    row << statusText;
    return {row};
}

QVariant getTranNotes(sqlite3* db, const Args& a) {
    const QString document = textArg(a.value(0)).trimmed();
    const auto language = intArg(a.value(1));
    if (document.isEmpty() || !language) return {};
    const bool heading = intArg(a.value(2)).value_or(0) != 0;
    const bool sources = intArg(a.value(3)).value_or(0) != 0;
    const bool note = intArg(a.value(4)).value_or(0) != 0;
    // Read even when no heading is asked for, because a null heading is how an unknown document is
    // noticed.
    const QString own = headingOf(db, document, *language);
    if (own.isNull()) return {};
    QStringList lines;
    if (heading) lines << own;
    if (sources) {
        KeptQuery up(db, "SELECT e2eParent_eitID FROM EI2EI WHERE e2e_eitID=?1 AND e2e_esuID=47001 LIMIT 1");
        // Starts with the document itself, so when A comes from B and B from A, the chain lists B
        // and stops. Each step follows one source, even where a document has several.
        QSet<QString> seen{document};
        QString current = document;
        for (;;) {
            const QString source = firstText(up->bind(1, current)).trimmed();
            up->reset();
            if (source.isEmpty() || seen.contains(source)) break; // a loop of links ends the chain
            seen.insert(source);
            const QString line = headingOf(db, source, *language);
            // A source without a heading adds no line, but the chain still goes on from it.
            if (!line.isNull()) lines << line;
            current = source;
        }
    }
    if (note) {
        KeptQuery text(db, "SELECT trNote FROM Transactions WHERE trId=?1");
        const QString n = firstText(text->bind(1, document));
        if (!n.trimmed().isEmpty()) lines << n.trimmed();
    }
    if (lines.isEmpty()) return {};
    return lines.join(u'\n');
}

} // namespace schema::routines

namespace schema::routines {

void recalcDocTset(sqlite3* db, const Args& a) {
    const auto group = intArg(a.value(0));
    if (!group) return;
    // Read step by step along the indexes: the group's documents, the documents linked below
    // them, and the status of each once (a single statement over both let the planner scan).
    QStringList documents;
    QSet<QString> seen;
    KeptQuery members(db, "SELECT trId FROM Transactions WHERE tr_tseId=?1");
    members->bind(1, *group);
    while (members->next())
        if (const QString id = members->text(0); !seen.contains(id)) {
            seen.insert(id);
            documents << id;
        }
    members->reset();
    KeptQuery below(db, "SELECT e2e_eitID FROM EI2EI WHERE e2eParent_eitID=?1"
                        " AND e2e_esuID IN (47001,47004,47005,47006,47009,47010)");
    // Fixed before the loop appends to the list: links are followed one level down from the
    // group's own documents, not from the documents found here.
    const qsizetype inGroup = documents.size();
    for (qsizetype i = 0; i < inGroup; ++i) {
        below->bind(1, documents[i]);
        while (below->next())
            if (const QString id = below->text(0); !id.isNull() && !seen.contains(id)) {
                seen.insert(id);
                documents << id;
            }
        below->reset();
    }
    KeptQuery q(db, "SELECT COALESCE(tr_tsetId, 0) FROM Transactions WHERE trId=?1");
    qint64 open = 0, closed = 0, cancelled = 0, other = 0;
    for (const QString& id : documents) {
        q->bind(1, id);
        if (q->next()) {
            const qint64 status = q->integer(0);
            ++(status == 0 ? open : status == 7 ? closed : status == 9 ? cancelled : other);
        }
        q->reset();
    }
    // Without this return, a group with nothing counted would pass the next test and be written as
    // cancelled.
    if (open + closed + cancelled + other == 0) return;
    // The tests run from the narrowest: cancelled ones alone would also pass the test for closed.
    // Statuses 7, 7, 9 give 7; 0, 9 give 0; 0, 7 match no test and stay 1, as does any status
    // other than 0, 7 and 9.
    qint64 status = 1;
    if (open + closed + other == 0)
        status = 9;
    else if (open + other == 0)
        status = 7;
    else if (closed + other == 0)
        status = 0;
    // A row that has the status already is not written. The -1 lets a NULL status differ from each
    // of the values set above.
    KeptQuery write(db,
                    "UPDATE TranStatusExt SET tse_tsetId=?2 WHERE tseId=?1 AND COALESCE(tse_tsetId,-1)<>?2");
    write->bind(1, *group).bind(2, status).run();
}

Rows getTranDates(sqlite3* db, const Args& a) {
    const auto day = dateArg(a.value(3));
    if (!day) return {};
    const auto time = dateArg(a.value(4));
    QDateTime start(day->date(), time ? time->time() : QTime(0, 0));
    QVariant finish;
    const QVariant norm = a.value(9);
    const auto normUnit = intArg(a.value(10));
    bool ok = false;
    const double normQty = isNullArg(norm) ? 0 : norm.toDouble(&ok);
    // A norm that is missing, zero, without a unit or not convertible falls through to the
    // deadline. The converted value is taken as minutes of 60000 ms, rounded to a whole
    // millisecond: 1.5 minutes add 90000 ms.
    if (ok && normQty != 0 && normUnit) {
        const QVariant minutes = convertUom(db, {normQty, *normUnit, qint64(13)});
        if (!minutes.isNull()) finish = start.addMSecs(qint64(minutes.toDouble() * 60000.0 + 0.5));
    }
    if (finish.isNull()) {
        if (const auto deadline = dateArg(a.value(6))) finish = *deadline;
    }
    const QVariant variance = a.value(7);
    const auto varianceUnit = intArg(a.value(8));
    // With a NULL variance ok still holds the norm's outcome, but the quantity 0 then skips the
    // step. The absolute value is added below, so a variance of -30 minutes moves a finish of
    // 10:00 to 10:30 as +30 does.
    const double varianceQty = isNullArg(variance) ? 0 : variance.toDouble(&ok);
    if (!finish.isNull() && ok && varianceQty != 0 && varianceUnit) {
        const QVariant minutes = convertUom(db, {varianceQty, *varianceUnit, qint64(13)});
        if (!minutes.isNull())
            finish = finish.toDateTime().addMSecs(qint64(std::abs(minutes.toDouble()) * 60000.0 + 0.5));
    }
    return {{start, finish}};
}

} // namespace schema::routines
