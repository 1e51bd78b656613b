/*
 * Loads the parameters an object declares, works out a proposal for each, asks the user where
 * needed and writes the answers to a dataset as SQL literals. LoadDataSetParams builds the list;
 * AskDataSetParams or AskParamsWithRows then edits the values in place through AskTogether;
 * ApplyDataSetParams comes last and sets whatever the list then holds. Hidden parameters travel
 * through the same list with their defaults, so a caller must apply the list even when no dialog
 * was shown.
 */
#include "forms/filters/kvDataSetParams.h"

#include "core/interfaces/kvAppInterfaces.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "forms/filters/kvFilterListValues.h"
#include "forms/filters/kvFilterParamsDialog.h"
#include "forms/sqlcommands/kvQueryDef.h"
#include "platform/data/DataSet.h"
#include "platform/data/FieldFormat.h"

#include <functional>

namespace kv::filters {

namespace {

// dspAsk: -1 asked when there is no proposal, 0 asked every time, 1 hidden.
constexpr int kAskHidden = 1;
constexpr int kAskAlways = 0;

// The list types 5 and 6 have no case of their own and become String, so ApplyDataSetParams later
// treats the chosen key as a text.
kvdata::FieldType TypeOf(int ADspType) {
    switch (ADspType) {
    case 2:
        return kvdata::FieldType::Float;
    case 3:
        return kvdata::FieldType::Boolean;
    case 4:
        return kvdata::FieldType::DateTime;
    default:
        return kvdata::FieldType::String;
    }
}

// The proposal of a parameter from its default text or its default-value command.
QVariant Proposal(int ADspType, const QString& ADefault, const QString& ACommandID) {
    QString text = ADefault;
    // A default-value command replaces the default text altogether: when its first value is null
    // the text becomes empty and ADefault is not used as a fallback.
    if (!ACommandID.isEmpty()) {
        const QVariant first = TkvQueryDefHelper::FirstValue(DB(), ACommandID);
        text = first.isNull() ? QString() : first.toString();
    }
    // Booleans leave before the test for an empty text, so ProposedParamValue also decides what an
    // empty default means.
    if (ADspType == 3) return ProposedParamValue(ADspType, text);
    // The invalid variant means "no proposal"; LoadDataSetParams turns it into MustAsk for a shown
    // parameter.
    if (text.isEmpty()) return QVariant();
    if (ADspType == 4) {
        bool number = false;
        const double serial = ADefault.toDouble(&number);
        if (number) return kvdata::serialToDateTime(serial);
    }
    if (ADspType == 2) {
        bool number = false;
        const double value = text.toDouble(&number);
        if (number) return value;
    }
    return text;
}

} // namespace

QList<DataSetParam> LoadDataSetParams(const QString& AObjectID, const QString& AStatement,
                                      const QString& AFilterText) {
    QList<DataSetParam> out;
    if (AObjectID.trimmed().isEmpty() || !HasDB()) return out;
    QStringList names;
    // Names are gathered from the statement and the filter text together. Without the tools the
    // list stays empty, and a non-empty statement then drops every shown parameter.
    if (HasTools()) {
        QStringList inFilter;
        Tools()->GetMacroNames(names, AStatement);
        Tools()->GetMacroNames(inFilter, AFilterText);
        names << inFilter;
    }
    // The placeholders carry argument numbers: %1 is the object and %0 the language, although %1
    // comes first in the text. The inner join on _LangText means that a parameter without a text
    // in the current language is not returned.
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(
        Format(QStringLiteral(
                   "SELECT P.*,L.lntShortText FROM _DataSetParams P INNER JOIN _LangText L ON "
                   "L.lntObjectID=P.dspID INNER JOIN (SELECT dspo_dspID,dspoOrder FROM _Dsp2Object WHERE "
                   "dspoObjectID=%1:s AND dspoValid=1) S ON S.dspo_dspID=P.dspID WHERE L.lnt_obtID=25 AND "
                   "L.lnt_lngID=%0:d AND P.dspValid<>0 ORDER BY S.dspoOrder"),
               {HasApp() ? App()->GetLangID() : 0, VarToQuotedSQL(AObjectID.trimmed())}),
        false, true));
    ds->open();
    auto text = [&](const char* AName) {
        return ds->fieldByName(QString::fromLatin1(AName)).asString().trimmed();
    };
    for (ds->first(); !ds->eof(); ds->next()) {
        DataSetParam p;
        const int type = ds->fieldByName(QStringLiteral("dspType")).asInteger();
        const int ask = ds->fieldByName(QStringLiteral("dspAsk")).asInteger();
        p.Value.Name = text("dspCode");
        p.Value.Caption = ds->fieldByName(QStringLiteral("lntShortText")).asString();
        p.Value.Operator = QStringLiteral("=");
        p.Value.Type = TypeOf(type);
        p.Hidden = ask == kAskHidden;
        if (!p.Hidden && !AStatement.isEmpty() && !names.contains(p.Value.Name, Qt::CaseInsensitive))
            continue;
        p.Value.Value =
            Proposal(type, ds->fieldByName(QStringLiteral("dspDefValue")).asString(), text("dspDV_sqcID"));
        p.DspType = type;
        // The list command runs only for a shown parameter, because nobody picks from the list of
        // a hidden one.
        if (!p.Hidden && (type == 5 || type == 6)) {
            p.ListCommandID = text("dsp_sqcID");
            p.Value.Choices = ListCommandChoices(p.ListCommandID);
        }
        // Example: a proposal of 5 with dspAsk -1 gives false, so 5 applies unasked; with dspAsk 0
        // it gives true and the dialog opens with 5 filled in.
        p.MustAsk = !p.Hidden && (p.Value.Value.isNull() || ask == kAskAlways);
        out << p;
    }
    return out;
}

// Uses the same test as AskDataSetParams, so the count equals the number of parameters that dialog
// would hold.
int CountShownParams(const QList<DataSetParam>& AParams, bool AOnlyMustAsk) {
    int n = 0;
    for (const DataSetParam& p : AParams)
        n += !p.Hidden && (p.MustAsk || !AOnlyMustAsk);
    return n;
}

namespace {

// Asks ARows and the parameters for which AShown answers true in one dialog (parameters first).
bool AskTogether(QList<DataSetParam>& AParams, QList<AskedValue>& ARows, QWidget* AParent,
                 const std::function<bool(const DataSetParam&)>& AShown) {
    // The dialog works on copies, and nothing is written back until it is accepted. Example: with
    // parameters 0 and 2 shown and one row, values holds [p0, p2, row0] and indexes [0, 2];
    // values[1] returns to AParams[2] and values[2 + 0] to ARows[0].
    QList<AskedValue> values;
    QList<int> indexes;
    for (int i = 0; i < AParams.size(); ++i)
        if (AShown(AParams[i])) {
            values << AParams[i].Value;
            indexes << i;
        }
    values << ARows;
    if (values.isEmpty()) return true;
    if (!AskFilterValues(values, AParent)) return false;
    for (int i = 0; i < indexes.size(); ++i)
        AParams[indexes[i]].Value.Value = values[i].Value;
    for (int i = 0; i < ARows.size(); ++i)
        ARows[i].Value = values[indexes.size() + i].Value;
    return true;
}

} // namespace

bool AskDataSetParams(QList<DataSetParam>& AParams, bool AOnlyMustAsk, QWidget* AParent) {
    QList<AskedValue> noRows;
    return AskTogether(AParams, noRows, AParent, [AOnlyMustAsk](const DataSetParam& p) {
        return !p.Hidden && (p.MustAsk || !AOnlyMustAsk);
    });
}

bool AskParamsWithRows(QList<DataSetParam>& AParams, QList<AskedValue>& ARows, bool AShowAll,
                       QWidget* AParent) {
    // Every row of a filter must be asked; a parameter with a proposal only when it is asked
    // every time. Once the dialog opens it shows everything the user may change.
    if (ARows.isEmpty() && CountShownParams(AParams, !AShowAll) == 0) return true;
    return AskTogether(AParams, ARows, AParent, [](const DataSetParam& p) { return !p.Hidden; });
}

void ApplyDataSetParams(kvdata::DataSet* ADataSet, const QList<DataSetParam>& AParams) {
    IkvDS* ds = AsDS(ADataSet, true);
    if (!ds || AParams.isEmpty()) return;
    IkvDEO* deo = AsDEO(ADataSet, true);
    // Literals follow the dataset's own factory when it has one, otherwise the main database.
    IkvSQLFormatter* formatter =
        deo && deo->GetFactory() ? static_cast<IkvSQLFormatter*>(deo->GetFactory()) : DB();
    for (const DataSetParam& p : AParams) {
        // Text parameters are quoted as texts; their wildcards become LIKE's.
        AskedValue value = p.Value;
        // Pattern is set on the copy, so the caller's list stays as it was.
        value.Pattern = value.Type == kvdata::FieldType::String;
        ds->SetParam(value.Name, AskedValueLiteral(value, formatter));
    }
}

} // namespace kv::filters
