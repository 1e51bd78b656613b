/*
 * Builds the SQL text of the merge in the dialect that a kind number selects. ValueLiteral chooses
 * the form from the type a variant holds and hands dates to DateLiteral and text to TextLiteral.
 * EqualsLiteral adds the comparison, and KeyCondition joins such comparisons over quoted names for
 * a whole key. SqlStatement stands apart: it returns fixed templates whose placeholders the caller
 * fills. The functions keep no state, so the order of calls is free.
 */
#include "orvex/kvAxSql.h"

#include "platform/common/Exception.h"

namespace orvex {

// Covers an unset variant and one holding nullptr, as Null() makes. In Qt 6 a variant that holds a
// null QString is not itself null, so ValueLiteral writes it as '' and not as NULL.
bool IsNull(const QVariant& v) {
    return !v.isValid() || v.isNull() || v.typeId() == QMetaType::Nullptr;
}
QVariant Null() {
    return QVariant::fromValue(nullptr);
}

// The doubling keeps a quote inside the text from ending the literal: O'Neil becomes 'O''Neil'.
QString TextLiteral(const QString& text) {
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

QString DateLiteral(int kind, const QDateTime& v) {
    // ISO with "T" reads the same whatever the server's date format setting.
    const QString iso = v.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // This TO_DATE mask has no fraction, so milliseconds are dropped: 12:30:15.750 is written as
    // 12:30:15.
    if (kind == kKindOracle)
        return QStringLiteral("TO_DATE('%1','YYYY-MM-DD HH24:MI:SS')")
            .arg(v.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    // These two kinds get a blank instead of the "T", with the milliseconds kept.
    if (kind == kKindPackage || kind == kKindJet)
        return TextLiteral(v.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    return TextLiteral(iso);
}

QString ValueLiteral(const QVariant& v, int kind) {
    if (IsNull(v)) return QStringLiteral("NULL");
    // The type held decides, not what the value could be converted to: the string "5" becomes '5',
    // the integer 5 becomes 5.
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        // 17 significant digits are enough to read back the same double, at the price of long
        // texts: 0.1 gives 0.10000000000000001.
        return QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QDateTime:
        return DateLiteral(kind, v.toDateTime());
    case QMetaType::QDate:
        // A plain date becomes the start of that day in local time, so it shares the formats of a
        // date with time.
        return DateLiteral(kind, v.toDate().startOfDay());
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        if (kind == kKindPackage) return QStringLiteral("X'") + QString::fromLatin1(b.toHex()) + u'\'';
        return QStringLiteral("0x") + QString::fromLatin1(b.toHex());
    }
    default:
        return TextLiteral(v.toString());
    }
}

// In SQL a comparison with NULL by "=" is not true even for a NULL column, hence the separate
// form. The operator is part of the result, which therefore goes straight after a column name.
QString EqualsLiteral(const QVariant& value, int kind) {
    if (IsNull(value)) return QStringLiteral(" IS NULL");
    return u'=' + ValueLiteral(value, kind);
}

QString QuoteName(const QString& name, int kind) {
    // An empty name stays empty instead of turning into an empty pair of brackets.
    if (name.isEmpty()) return name;
    if (kind == kKindOracle) return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
    return u'[' + QString(name).replace(u']', QStringLiteral("]]")) + u']';
}

// For SQL Server, fields "a; b" with the list (1, x) give [a]=1 AND [b]='x'. Without field names
// the result is empty, so the caller must not put it after a WHERE.
QString KeyCondition(const QString& keyFields, const QVariant& key, int kind) {
    const QStringList fields = keyFields.split(u';', Qt::SkipEmptyParts);
    QStringList parts;
    const bool multi = key.typeId() == QMetaType::QVariantList;
    const QVariantList values = multi ? key.toList() : QVariantList{key};
    for (int i = 0; i < fields.size(); ++i) {
        const QString f = QuoteName(fields[i].trimmed(), kind);
        if (IsNull(key))
            parts << f + QStringLiteral(" IS NULL");
        else
            parts << f + EqualsLiteral(i < values.size() ? values[i] : Null(), kind);
    }
    return parts.join(QStringLiteral(" AND "));
}

// A null element leaves its place empty, so positions still show: (5, null, 7) reads "5, , 7".
QString KeyText(const QVariant& key) {
    if (key.typeId() == QMetaType::QVariantList) {
        QStringList t;
        for (const QVariant& v : key.toList())
            t << (IsNull(v) ? QString() : v.toString());
        return t.join(QStringLiteral(", "));
    }
    return IsNull(key) ? QString() : key.toString();
}

QString QuotedList(const QStringList& ids) {
    QStringList q;
    for (const QString& id : ids)
        q << TextLiteral(id);
    return q.join(u',');
}

QString SqlStatement(int number, int kind) {
    QString s;
    switch (number) {
    case 1:
        return QStringLiteral(
            "SELECT R.*,F.frmName,L.lntShortText FROM ([_Forms] F INNER JOIN [_Reports] R ON "
            "F.frmID=R.rep_frmID) "
            "INNER JOIN (SELECT L.* FROM [_LangText] L WHERE L.lnt_obtID=3 AND L.lnt_lngID = 1029) L ON "
            "F.frmID=L.lntObjectID ORDER BY L.lntShortText");
    case 3:
        s = QStringLiteral("SELECT COUNT(*) FROM [_DataSets] WHERE dstID=%1");
        break;
    case 4:
        s = QStringLiteral("DELETE FROM [_LangText] WHERE lnt_obtID=%1 AND lntObjectID=%2");
        break;
    case 5:
        s = QStringLiteral("DELETE FROM [_Documentation] WHERE dcm_obtID=%1 AND dcmObjectID=%2");
        break;
    case 8:
        s = QStringLiteral("DELETE FROM [_Reports2DataSets] WHERE rep2dst_repID=%1");
        break;
    // Finds the commands through the data set's row, so it must run while that row still exists.
    case 9:
        s = QStringLiteral(
            "DELETE FROM [_SqlCommands] WHERE sqcID IN (SELECT dst_sqcID FROM [_DataSets] WHERE dstID=%1)");
        break;
    case 13:
        s = QStringLiteral("SELECT dstID FROM [_DataSets] WHERE dst_frmID=%1 AND dstType=1");
        break;
    case 15:
        s = QStringLiteral("DELETE FROM [_Reports2DataSets] WHERE rep2dst_dstID=%1");
        break;
    case 16:
        s = QStringLiteral("SELECT * FROM [_RightObjects] WHERE rigParent_rigID NOT IN (SELECT rigID FROM "
                           "[_RightObjects]) AND rigParent_rigID IS NOT NULL");
        break;
    case 17:
        return QStringLiteral("SELECT [_Forms].*,L.lntShortText FROM [_Forms] INNER JOIN (SELECT "
                              "[_LangText].* FROM [_LangText] WHERE "
                              "[_LangText].lnt_obtID = 3 AND [_LangText].lnt_lngID = 1029) L ON "
                              "[_Forms].frmID = L.lntObjectID WHERE "
                              "frmType IN (0,3,4) AND frmValid<>0 ORDER BY L.lntShortText");
    case 20:
        // Both places carry %1, and a single QString::arg call fills them both.
        return QStringLiteral(
            "SELECT * FROM [_SqlCommands] WHERE sqcID IN (SELECT flc_sqcID FROM [_FiltersColumn] WHERE "
            "flc_fltID=%1) OR sqcID IN (SELECT flcDV_sqcID FROM [_FiltersColumn] WHERE flc_fltID=%1)");
    case 21:
        // Reaches the rows through _Filters, so it has to run before statement 22 deletes those
        // filters.
        s = QStringLiteral(
            "DELETE FROM [_FiltersColumn] WHERE flc_fltID IN (SELECT fltID FROM [_Filters] WHERE "
            "fltObjectID=%1)");
        break;
    case 22:
        s = QStringLiteral("DELETE FROM [_Filters] WHERE fltObjectID=%1");
        break;
    case 23:
        return QStringLiteral(
            "SELECT * FROM _GridView WHERE grw_frvID IN (SELECT frvID FROM _FormView WHERE frv_frmID=%1)");
    // A number without a case raises here, so an empty statement cannot reach the database.
    default:
        throw kvp::Exception(QStringLiteral("Neznámý příkaz č. %1").arg(number));
    }
    // Replaces each bracket, which works because the templates use them just around names. Values
    // must be filled in afterwards, or brackets inside them would change too.
    if (kind == kKindOracle) s.replace(u'[', u'"').replace(u']', u'"');
    return s;
}

} // namespace orvex
