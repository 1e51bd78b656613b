/*
 * Copies a template document into new rows: the document, its first version, its entity row, its
 * names and, when a master is given, a binding to that master. One entry point copies a single
 * named template; the other gathers the templates bound to a task and its surroundings and runs
 * the same copy for each. Both do so as one step, so a refusal at the last of several templates
 * also takes back the documents made before it. Within one copy the checks come before the first
 * insert, and the new key and creation time tie the rows together.
 */
#include "schema/routines/TemplateRoutines.h"
#include "platform/tsql/Runtime.h"
#include "schema/routines/NativeQuery.h"
#include "schema/routines/RoutineValues.h"
#include "schema/routines/RoutineWrites.h"
#include <QSet>

namespace schema::routines {
namespace {

constexpr qint64 kDocumentNames = 15;
constexpr qint64 kDocumentEntity = 7701;
constexpr int kNameLength = 100;

Account requireLogin(sqlite3* db, const QString& login) {
    const auto user = accountByName(db, login);
    if (!user) refuse(QStringLiteral("The user %1 does not exist").arg(login));
    return *user;
}

// A creation time later than every document's, so that the new one is the newest.
QString newestTime(sqlite3* db) {
    QDateTime when = QDateTime::currentDateTime();
    KeptQuery q(db, "SELECT MAX(dmsdCreated) FROM DMSDocument");
    const QString last = firstText(*q);
    const QDateTime newest = last.isEmpty() ? QDateTime() : tsql::fromStoredDate(last);
    // With the newest document at 10:00:00.500 and the clock at 10:00:00.200, the answer is
    // 10:00:00.501. Documents made in a row within one call thus get rising times, since each sees
    // those inserted before it.
    if (newest.isValid() && newest >= when) when = newest.addMSecs(1);
    return tsql::toStoredDate(when);
}

// Must run inside the caller's step, because it writes to several tables and leaves undoing them
// to runAsOneStep. Empty `master` means no binding and empty `code` means the names are copied
// without an addition.
void fromTemplate(sqlite3* db, const QString& templ, const QString& master, const QString& code,
                  const Account& user) {
    // G is the template's own group and T the group it points to, where the new document goes. The
    // left joins keep the row when a group or version is missing, so that each gap gets its own
    // message below.
    KeptQuery t(db, "SELECT D.dmsdFileName, D.dmsd_dmstID, D.dmsd_dstgGroupID, D.dmsdSigning, G.dmsgType,"
                    " G.dmsg_dmsgID, T.dmsg_nrgId, V.dmsvFileData, V.dmsvFileSize"
                    " FROM DMSDocument D LEFT JOIN DMSDocGroup G ON G.dmsgID=D.dmsd_dmsgID"
                    " LEFT JOIN DMSDocGroup T ON T.dmsgID=G.dmsg_dmsgID"
                    " LEFT JOIN DMSDocVersion V ON V.dmsv_dmsdID=D.dmsdID AND V.dmsvVerNo=D.dmsdCurrVerNo"
                    " WHERE D.dmsdID=?1");
    if (templ.isEmpty() || !t->bind(1, templ).next())
        refuse(QStringLiteral("The template %1 does not exist").arg(templ));
    auto text = [&](int c) { return t->isNull(c) ? QVariant() : QVariant(t->text(c)); };
    const QVariant fileName = text(0), docType = text(1), dataSetGroup = text(2), signing = text(3);
    const qint64 groupType = t->isNull(4) ? 0 : t->integer(4);
    const QString target = t->text(5).trimmed(), reg = t->text(6).trimmed();
    // A version row with neither size nor content counts as no version, like a join that found
    // none.
    const bool hasVersion = !t->isNull(8) || !t->isNull(7);
    // The bytes are copied because SQLite's pointer to them ends with the reset below.
    const QByteArray content = t->isNull(7)
                                   ? QByteArray()
                                   : QByteArray(static_cast<const char*>(sqlite3_column_blob((*t).get(), 7)),
                                                sqlite3_column_bytes((*t).get(), 7));
    // Without a stored size the content's length is used: 2048 bytes of content give 2048.
    const QVariant size = t->isNull(8) ? QVariant(qint64(content.size())) : QVariant(t->integer(8));
    t->reset();
    if (groupType != 1) refuse(QStringLiteral("The document %1 is not a template").arg(templ));
    if (target.isEmpty())
        refuse(QStringLiteral("The template %1 has no group to make documents in").arg(templ));
    if (!hasVersion) refuse(QStringLiteral("The template %1 has no current version").arg(templ));
    if (!master.isEmpty()) {
        KeptQuery known(db, "SELECT 1 FROM EntityItem WHERE eitID=?1");
        if (!known->bind(1, master).next())
            refuse(QStringLiteral("The record %1 does not exist").arg(master));
    }
    const QString id = newKey();
    const QString created = newestTime(db);
    QString number;
    // Without a register the document gets no number and both columns stay NULL. The highest code
    // is sought within this register alone, whatever group its documents are in.
    if (!reg.isEmpty()) {
        KeptQuery highest(db, "SELECT MAX(dmsdCode) FROM DMSDocument WHERE dmsd_nrgId=?1");
        number = generDocNum(db, {reg, firstText(highest->bind(1, reg))}).toString();
    }
    // The current version number 1 must match the version row inserted next, since a document's
    // current version is found by that number. Creation and last update share one parameter and
    // start equal; the signing list is copied, but the document starts unsigned.
    NativeQuery doc(db,
                    "INSERT INTO DMSDocument (dmsdID, dmsdFileName, dmsd_dmstID, dmsd_dmsgID, dmsdCurrVerNo,"
                    " dmsdCode, dmsd_nrgId, dmsdCreated, dmsdCreatedBy, dmsdLastUpdated, dmsd_dstgGroupID,"
                    " dmsdSigning, dmsdSigned) VALUES (?1, ?2, ?3, ?4, 1, ?5, ?6, ?7, ?8, ?7, ?9, ?10, 0)");
    doc.bind(1, id);
    bindValue(doc, 2, fileName);
    bindValue(doc, 3, docType);
    doc.bind(4, target);
    bindValue(doc, 5, number.isEmpty() ? QVariant() : QVariant(number));
    bindValue(doc, 6, reg.isEmpty() ? QVariant() : QVariant(reg));
    doc.bind(7, created).bind(8, user.sign());
    bindValue(doc, 9, dataSetGroup);
    bindValue(doc, 10, signing);
    doc.run();
    NativeQuery version(db,
                        "INSERT INTO DMSDocVersion (dmsvID, dmsv_dmsdID, dmsvVerNo, dmsvRowState,"
                        " dmsvCheckedInSign, dmsvCheckedInDate, dmsvLastUpdated, dmsvFileSize, dmsvFileData)"
                        " VALUES (?1, ?2, 1, 0, ?3, ?4, ?4, ?5, ?6)");
    version.bind(1, newKey()).bind(2, id).bind(3, user.sign()).bind(4, created);
    bindValue(version, 5, size);
    if (content.isNull())
        version.bindNull(6);
    else
        version.bindBlob(6, content);
    version.run();
    NativeQuery entity(db,
                       "INSERT INTO EntityItem (eitID, eit_entID, eitWhoInserted, eitWhenInserted, eitValid)"
                       " VALUES (?1, ?2, ?3, ?4, 1)");
    // The entity row carries the user's plain name, while the document, version and binding rows
    // carry the sign with the login.
    entity.bind(1, id).bind(2, kDocumentEntity).bind(3, user.name).bind(4, created).run();
    KeptQuery names(db, "SELECT lnt_lngID, lntShortcut, lntShortText, lntLongText FROM _LangText"
                        " WHERE lntObjectID=?1 AND lnt_obtID=?2");
    // The names are read to the end before any is written, so that no query is open on _LangText
    // while rows are added to it.
    QVector<QVector<QVariant>> texts;
    names->bind(1, templ).bind(2, kDocumentNames);
    while (names->next())
        texts.push_back({names->integer(0), names->isNull(1) ? QVariant() : QVariant(names->text(1)),
                         names->text(2), names->isNull(3) ? QVariant() : QVariant(names->text(3))});
    names->reset();
    NativeQuery name(db,
                     "INSERT INTO _LangText (lnt_obtID, lnt_lngID, lntObjectID, lntShortcut, lntShortText,"
                     " lntLongText) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    for (const auto& row : texts) {
        QString shortText = row[2].toString();
        // "Pump check" with code "A12" becomes "Pump check A12"; trimming leaves the bare code
        // when the template's text is empty. The cut to 100 characters comes after the joining, so
        // a name of 98 characters keeps only the "A" of that code.
        if (!code.isEmpty()) shortText = (shortText + u' ' + code).trimmed();
        name.bind(1, kDocumentNames).bind(2, row[0].toLongLong()).bind(3, id);
        bindValue(name, 4, row[1]);
        name.bind(5, shortText.left(kNameLength));
        bindValue(name, 6, row[3]);
        name.run();
        // Readies the statement for the next language; all six parameters are bound anew in each
        // round, so no value carries over.
        name.reset();
    }
    if (!master.isEmpty()) {
        // The document is the bound item and the master its parent, the same direction in which
        // dmsGenerFromTemplates looks for templates.
        NativeQuery bind(
            db, "INSERT INTO EI2EI (e2eID, e2e_eitID, e2eParent_eitID, e2e_esuID, e2eFrom, e2eTo,"
                " e2eWhoUpdated, e2eLastUpdated) VALUES (?1, ?2, ?3, 1901, '2000-01-01 00:00:00.000',"
                " '2100-01-01 00:00:00.000', ?4, ?5)");
        bind.bind(1, newKey()).bind(2, id).bind(3, master).bind(4, user.sign()).bind(5, created).run();
    }
}

} // namespace

void dmsGenerFromTemplate(sqlite3* db, const Args& a) {
    const QString templ = textArg(a.value(0)).trimmed();
    const QString master = textArg(a.value(1)).trimmed();
    const QString code = textArg(a.value(2)).trimmed();
    const QString login = textArg(a.value(3)).trimmed();
    // The login is looked up inside the step, so an unknown user is also reported under the
    // failure text that names the template.
    runAsOneStep(db, QStringLiteral("No document could be made from the template %1").arg(templ),
                 [&] { fromTemplate(db, templ, master, code, requireLogin(db, login)); });
}

void dmsGenerFromTemplates(sqlite3* db, const Args& a) {
    const QString task = textArg(a.value(0)).trimmed();
    const qint64 structure = intArg(a.value(1)).value_or(kProductionLine);
    const QString document = textArg(a.value(2)).trimmed();
    const QString number = textArg(a.value(3)).trimmed();
    const QString login = textArg(a.value(4)).trimmed();
    runAsOneStep(db, QStringLiteral("The templates of %1 could not be used for %2").arg(task, document), [&] {
        KeptQuery node(db, "SELECT cir_catId, cir_ccId FROM CatItemRole WHERE cirId=?1");
        if (task.isEmpty() || !node->bind(1, task).next())
            refuse(QStringLiteral("The task %1 does not exist").arg(task));
        // The order of owners decides the order in which documents are made: the task's own
        // templates first, then those of its catalogue item and component type, then those of the
        // nodes above. The component type is a number and becomes text here, as the parent key is
        // bound as text.
        QStringList owners{task};
        if (!node->isNull(0)) owners << node->text(0).trimmed();
        if (!node->isNull(1)) owners << QString::number(node->integer(1));
        node->reset();
        KeptQuery known(db, "SELECT 1 FROM EntityItem WHERE eitID=?1");
        if (document.isEmpty() || !known->bind(1, document).next())
            refuse(QStringLiteral("The document %1 does not exist").arg(document));
        const Account user = requireLogin(db, login);
        const QString position = positionAt(db, task, structure, QDateTime::currentDateTime());
        if (!position.isNull()) {
            KeptQuery up(db, "SELECT erefTop_eitId FROM EntityReferences WHERE eref_e2eID=?1");
            up->bind(1, position);
            while (up->next())
                owners << up->text(0).trimmed();
        }
        // Kind 1901 also binds ordinary documents, such as those made here, so the group type must
        // be tested to pick out the templates.
        KeptQuery bound(db, "SELECT E.e2e_eitID FROM EI2EI E INNER JOIN DMSDocument D ON D.dmsdID=E.e2e_eitID"
                            " INNER JOIN DMSDocGroup G ON G.dmsgID=D.dmsd_dmsgID"
                            " WHERE E.e2eParent_eitID=?1 AND E.e2e_esuID=1901 AND G.dmsgType=1 ORDER BY "
                            "D.dmsdCreated, D.dmsdID");
        QStringList templates;
        QSet<QString> seen;
        for (const QString& owner : owners) {
            bound->bind(1, owner);
            while (bound->next()) {
                const QString t = bound->text(0).trimmed();
                // A template bound both to the task and to a node above it is used once, at its
                // first place in the order.
                if (!seen.contains(t)) {
                    seen.insert(t);
                    templates << t;
                }
            }
            bound->reset();
        }
        // The list is complete before the first copy, because each copy adds bindings to the table
        // just searched. The document serves as master and its number as the code.
        for (const QString& t : templates)
            fromTemplate(db, t, document, number, user);
    });
}

} // namespace schema::routines
