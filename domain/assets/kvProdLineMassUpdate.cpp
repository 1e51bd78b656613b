// The production-line tree's mass update: seventeen columns of the selected positions set at
// once. The value comes from a small input dialog; rights, validity rules and documents are
// checked first (a refusal is told and nothing is written); then every statement of the update
// runs in one transaction, so a failure leaves all rows as they were.
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"
#include "core/util/kvWaitCursor.h"
#include "domain/assets/kvComponentChoice.h"
#include "domain/assets/kvProdLineMassUpdateStatements.h"
#include "domain/assets/kvProdLineViewer.h"
#include "forms/dialogs/kvInputDlg.h"
#include "platform/data/DataSet.h"

#include <memory>

namespace kv {

namespace {

namespace sql = massupdatesql;

// The columns and what kind of value each takes.
enum class TMassKind { Flag, Text, Date, Number, Unit, Resource, Catalogue, Component };
struct TMassColumn {
    const char* Field;
    TMassKind Kind;
    bool TaskOnly;
    const char* Column; // the column written
};
const TMassColumn kColumns[] = {
    {"cirCatBinding", TMassKind::Flag, false, "cirCatBinding"},
    {"e2eRowNo", TMassKind::Text, false, "e2eRowNo"},
    {"cirRowNo", TMassKind::Text, false, "e2eRowNo"},
    {"ValidityFrom", TMassKind::Date, false, "e2eFrom"},
    {"ValidityTill", TMassKind::Date, false, "e2eTo"},
    {"OrderStartApproval", TMassKind::Resource, false, "r2cApproveStart"},
    {"catUserCode", TMassKind::Catalogue, false, "cir_catId"},
    {"Komponenta", TMassKind::Component, false, "cir_ccId"},
    {"cirAutogen", TMassKind::Flag, true, "cirAutogen"},
    {"cirDownTime", TMassKind::Flag, true, "cirDownTime"},
    {"cirNormQty", TMassKind::Number, true, "cirNormQty"},
    {"cirfFrequency", TMassKind::Number, true, "cirfFrequency"},
    {"cirfTolerance", TMassKind::Number, true, "cirfTolerance"},
    {"PeriodicityUom", TMassKind::Unit, true, "cirf_uomId"},
    {"DefaultResource", TMassKind::Resource, true, "r2cDefault"},
    {"Coordinator", TMassKind::Resource, true, "r2cCoordinator"},
    {"IsCoaction", TMassKind::Resource, true, "r2cCoaction"},
};

const TMassColumn* ColumnOf(const QString& AField) {
    for (const TMassColumn& c : kColumns)
        if (AField.compare(QLatin1String(c.Field), Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

bool Is(const TMassColumn& AColumn, const char* AField) {
    return qstrcmp(AColumn.Field, AField) == 0;
}

const QString kCaption = QStringLiteral("Multiple update");
const QString kPrompt = QStringLiteral("Select new value");

QString DateLiteral(const QDate& ADate) {
    return DB()->DateToSQL(QDateTime(ADate, QTime(0, 0)));
}

QString DateText(const QDate& ADate) {
    return VarToStr(QVariant(QDateTime(ADate, QTime(0, 0))));
}

void Inform(const QString& AText) {
    Prompt(AText, mtInformation, {mbOK});
}

bool Refused(const QString& ASql, const QString& AText) {
    if (DB()->QueryInteger(ASql) <= 0) return false;
    Inform(AText);
    return true;
}

// The date a MIN/MAX answers; invalid for Null.
QDate QueryDate(const QString& ASql) {
    QVariant value;
    if (!DB()->QueryVariant(ASql, value) || VarIsBlank(value)) return QDate();
    QDateTime at = value.toDateTime();
    if (!at.isValid())
        at = QDateTime::fromString(VarToStr(value).left(19).replace(QLatin1Char(' '), QLatin1Char('T')),
                                   Qt::ISODate);
    return at.date();
}

// A date outside the limit refuses: AText with the limit's date.
bool RefusedByLimit(const QString& ASql, const QString& AText) {
    const QDate limit = QueryDate(ASql);
    if (!limit.isValid()) return false;
    Inform(Format(AText, {DateText(limit)}));
    return true;
}

QStringList Column(const QString& ASql) {
    std::unique_ptr<kvdata::DataSet> rows(DB()->CreateDataSet(ASql, false, true));
    rows->open();
    QStringList values;
    for (; !rows->eof(); rows->next())
        values << rows->field(0)->asString();
    return values;
}

bool Exec(const QString& ASql) {
    return DB()->ExecSQL(ASql, false, false);
}

QString UserNameLiteral() {
    return VarToQuotedSQL(App()->GetUserName());
}

} // namespace

bool TfrmProdLineViewer::IsMassUpdateField(const QString& AFieldName) {
    return ColumnOf(AFieldName) != nullptr;
}

bool TfrmProdLineViewer::CanMassUpdateField(const QString& AFieldName) {
    const TMassColumn* column = ColumnOf(AFieldName);
    if (!column) return false;
    if (Is(*column, "Komponenta")) return IsPrimaryStructure();
    if (column->TaskOnly)
        return HasDB() && DB()->QueryInteger(Format(sql::IsTaskType, {m_selectionType})) > 0;
    return true;
}

QString TfrmProdLineViewer::BuildComponentChoiceSQL(const QString& AKeys, int ASelectionType) const {
    return ComponentChoiceSQL(AKeys, ASelectionType);
}

bool TfrmProdLineViewer::FindDocumentCollision(const QString& AOperator, const QString& AAggregate,
                                               const QDate& ADate, const QString& AKeys, QString& ADocNo,
                                               QDate& ADocDate) const {
    const QString when = DateLiteral(ADate);
    for (const char* column : {"trADate", "trBDate"}) {
        const QString dateColumn = QString::fromLatin1(column);
        QString documents = Format(sql::UncoveredDocuments, {dateColumn, AOperator, when, AKeys});
        if (dateColumn == QStringLiteral("trBDate")) documents += sql::BDateTypes;
        const QDate found =
            QueryDate(Format(QStringLiteral("SELECT %s(%s) %s"), {AAggregate, dateColumn, documents}));
        if (!found.isValid()) continue;
        DB()->QueryString(Format(QStringLiteral("SELECT TOP 1 trADocNo %s AND %s=%s ORDER BY trADocNo"),
                                 {documents, dateColumn, DateLiteral(found)}),
                          ADocNo);
        // A document stored with a time of day: the day found is the bound either way.
        if (ADocNo.isEmpty())
            DB()->QueryString(
                Format(QStringLiteral("SELECT TOP 1 trADocNo %s ORDER BY %s %s"),
                       {documents, dateColumn,
                        AAggregate == QStringLiteral("MIN") ? QString() : QStringLiteral("DESC")}),
                ADocNo);
        ADocNo = ADocNo.trimmed();
        ADocDate = found;
        return true;
    }
    return false;
}

void TfrmProdLineViewer::MassUpdate(const QString& AFieldName, const QString& AKeys) {
    const TMassColumn* column = ColumnOf(AFieldName);
    if (!column || AKeys.isEmpty() || !HasDB()) return;
    const QString K = AKeys;
    const int lang = App()->GetLangID();
    const QString today = DateLiteral(QDate::currentDate());

    // ---- The value.
    QVariant value;
    QString registerId;
    switch (column->Kind) {
    case TMassKind::Component: {
        if (Refused(Format(sql::BoundToCatalogue, {K}),
                    QStringLiteral("Change of component is not allowed on records with Catalogue binding.\r\n"
                                   "Change can be made in Catalogue.")))
            return;
        if (!InputLookupValue(kCaption, kPrompt, BuildComponentChoiceSQL(K, m_selectionType),
                              QStringLiteral("lntShortCut;lntShortText"), QStringLiteral("ccId"), value,
                              QStringLiteral("100;235")) ||
            VarIsBlank(value))
            return;
        IkvDocNumReg* registers = DB()->GetDocNumReg();
        registerId = registers
                         ? registers->GetDefaultRegister(QStringLiteral("CatItemRole"), value, QString())
                         : QString();
        if (registerId.trimmed().isEmpty()) {
            Inform(QStringLiteral("Number registry not defined properly."));
            return;
        }
        break;
    }
    case TMassKind::Catalogue:
        if (!InputLookupValue(kCaption, kPrompt,
                              Format(sql::CatalogueChoice, {lang, QString::number(m_selectionType)}),
                              QStringLiteral("catUserCode;lntShortText"), QStringLiteral("catId"), value,
                              QStringLiteral("100;235")) ||
            VarIsBlank(value))
            return;
        break;
    case TMassKind::Date:
        if (!InputDate(kCaption, kPrompt, value, 2) || VarIsBlank(value)) return;
        break;
    case TMassKind::Number:
        if (!InputNumber(kCaption, kPrompt, 4, value)) return;
        break;
    case TMassKind::Unit:
        if (!InputLookupValue(kCaption, kPrompt, Format(sql::UnitChoice, {lang, 1}),
                              QStringLiteral("lntShortText"), QStringLiteral("uomId"), value))
            return;
        break;
    case TMassKind::Text: {
        QString text;
        if (!InputMaskText(kCaption, kPrompt, text)) return;
        value = text;
        break;
    }
    case TMassKind::Resource:
        if (!InputLookupValue(kCaption, kPrompt, Format(sql::ResourceChoice, {lang, today}),
                              QStringLiteral("Name"), QStringLiteral("resId"), value))
            return;
        break;
    case TMassKind::Flag: {
        int index = 0;
        if (!InputComboIndex(kCaption, kPrompt, {QStringLiteral("No"), QStringLiteral("Yes")}, index)) return;
        value = index == 1;
        break;
    }
    }

    // ---- The checks.
    TkvWaitCursor wait;
    const QString user = VarToQuotedSQL(App()->GetUserID());
    const QString validity = DateLiteral(GetValidityDate());
    if (Refused(Format(sql::ReadOnlySelection, {K, user, validity}),
                QStringLiteral("You do not have edit rights for selected item.")))
        return;
    const bool isFrom = Is(*column, "ValidityFrom"), isTill = Is(*column, "ValidityTill");
    const bool primary = IsPrimaryStructure();
    QDate date;
    if (isFrom || isTill) {
        date = value.toDate().isValid() ? value.toDate() : value.toDateTime().date();
        const QString V = DateLiteral(date);
        if (Refused(
                Format(sql::ReadOnlyChildren, {K, user, V, QString::fromLatin1(column->Column),
                                               isFrom ? QStringLiteral("<") : QStringLiteral(">"), validity}),
                QStringLiteral("You do not have edit rights for some child item of selected item.")))
            return;
        if (Refused(Format(isFrom ? sql::EndsBefore : sql::StartsAfter, {K, V}),
                    QStringLiteral("Validity From cannot be higher than Validity Till.")))
            return;
        const QString beyond = isFrom ? QStringLiteral("Validity From cannot be lower than %s.")
                                      : QStringLiteral("Validity Till cannot be higher than %s.");
        if (RefusedByLimit(Format(isFrom ? sql::ParentStart : sql::ParentEnd, {K, V}), beyond)) return;
        if (!primary && RefusedByLimit(Format(isFrom ? sql::PrimaryStart : sql::PrimaryEnd, {K, V}), beyond))
            return;
        if (primary) {
            if (Refused(
                    Format(sql::OverlapsOtherPosition, {K, V}),
                    QStringLiteral("New Validity Date cannot overlap Validity of previous item position in "
                                   "Structure.")))
                return;
            QString docNo;
            QDate docDate;
            if (FindDocumentCollision(isFrom ? QStringLiteral("<") : QStringLiteral(">"),
                                      isFrom ? QStringLiteral("MIN") : QStringLiteral("MAX"), date, K, docNo,
                                      docDate)) {
                Inform(Format(isFrom
                                  ? QStringLiteral("Validity From cannot be higher than %s.\r\nCollision in "
                                                   "document no. %s.")
                                  : QStringLiteral("Validity Till cannot be lower than %s.\r\nCollision in "
                                                   "document no. %s."),
                              {DateText(docDate), docNo}));
                return;
            }
        }
    }

    // ---- The writes: all of them or none.
    const QString field = QString::fromLatin1(column->Column);
    const QString userName = UserNameLiteral();
    const QString nodes = Format(sql::NodesOf, {K});
    const bool written = DB()->RunInTransaction([&] {
        switch (column->Kind) {
        case TMassKind::Resource:
            if (VarIsBlank(value)) return Exec(Format(sql::ClearResourceFlag, {field, nodes}));
            {
                const QString resource = VarToQuotedSQL(value);
                return Exec(Format(sql::ClearOtherResourceFlags, {field, nodes, resource})) &&
                       Exec(Format(sql::SetResourceFlag, {field, nodes, resource})) &&
                       Exec(Format(sql::AddResourceFlag, {field, nodes, resource}));
            }
        case TMassKind::Date:
            if (!Exec(Format(sql::UpdatePositions, {field, DateLiteral(date), K, userName}))) return false;
            if (!primary) return true;
            return Exec(Format(isFrom ? sql::NarrowLinksFrom : sql::NarrowLinksTill, {K}));
        case TMassKind::Text:
            return Exec(Format(sql::UpdatePositions, {field, DB()->VarToSQL(value), K, userName}));
        case TMassKind::Component: {
            if (!Exec(Format(sql::UpdateNodes, {field, QString::number(value.toInt()), K}))) return false;
            // Nodes from another register get that register and its next number, one by one in
            // the register's order so that numbers follow the old codes.
            const QString reg = VarToQuotedSQL(registerId);
            IkvDocNumReg* registers = DB()->GetDocNumReg();
            for (const QString& node : Column(Format(sql::NodesToRenumber, {reg, K})))
                if (!Exec(Format(sql::Renumber, {reg, VarToQuotedSQL(registers->NextNumber(registerId)),
                                                 VarToQuotedSQL(node)})))
                    return false;
            return Exec(Format(sql::TouchNodes, {userName, K, QString()}));
        }
        case TMassKind::Catalogue:
            return Exec(Format(sql::UpdateNodes, {field, VarToQuotedSQL(value), K})) &&
                   Exec(Format(sql::CatalogueNames, {K})) &&
                   Exec(Format(sql::TouchNodes, {userName, K, QString()}));
        case TMassKind::Flag:
            if (Is(*column, "cirCatBinding"))
                return Exec(Format(sql::UpdateBinding, {field, DB()->VarToSQL(value), K})) &&
                       Exec(Format(sql::TouchNodes, {userName, K, sql::BoundOnly})) &&
                       (!value.toBool() || Exec(Format(sql::CatalogueNames, {K})));
            [[fallthrough]];
        case TMassKind::Number:
            if (column->Kind == TMassKind::Number && !Is(*column, "cirNormQty")) {
                const QString head = Format(sql::FrequencyOfTasks, {QString(), QString(), K, lang});
                return Exec(head + sql::AddMissingFrequencies) &&
                       Exec(head + Format(sql::UpdateFrequencies, {field, DB()->VarToSQL(value)}));
            }
            return Exec(Format(sql::UpdateTaskNodes, {field, DB()->VarToSQL(value), K})) &&
                   Exec(Format(sql::TouchTaskNodes, {userName, K}));
        case TMassKind::Unit: {
            const QString head = Format(sql::FrequencyOfTasks, {QString(), QString(), K, lang});
            return Exec(head + sql::AddMissingFrequencies) &&
                   Exec(head + Format(sql::UpdateFrequencies, {field, DB()->VarToSQL(value)}));
        }
        }
        return false;
    });
    if (written) RefreshData(false);
}

} // namespace kv
