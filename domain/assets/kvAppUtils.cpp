/*
 * Replaces the codes of catalogue items or production-line nodes with fresh numbers from the
 * number registers. Each button fills a TkvCodeRun and passes it to RegenerateCodes, which asks
 * the user, settles the decomposition column, looks for rows that would end up without a register
 * and only then opens the transaction around Regenerate. RowsWithoutRegister predicts what
 * Regenerate will do, so a change to which rows are renumbered or how they get their register has
 * to be made in both. The component box supplies the type for the third button.
 */
#include "domain/assets/kvAppUtils.h"

#include "controls/editors/kvLookupComboEdit.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvVariants.h"
#include "core/util/kvWaitCursor.h"
#include "domain/common/kvDomainGlobals.h"
#include "platform/common/Exception.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace kv {

namespace {

const QString kDecompFieldSql = QStringLiteral(
    "SELECT nrdDVFieldName FROM [_NumRegDefinition] INNER JOIN [_Tables] ON tblID=nrd_tblID WHERE "
    "tblName=%s");
// The default register of a row's decomposition value; %0:s the table's name as a literal, %1:s the
// row's decomposition column.
const QString kDefaultRegisterSql = QStringLiteral(
    "SELECT nrgId FROM _NumReg INNER JOIN _NumRegDefinition ON nrdId = nrg_nrdId INNER JOIN "
    "_Tables ON tblId = nrd_tblId WHERE tblName=%0:s AND %1:s=nrgDecompValInt AND nrgDefault=1");
// Whether the table (%0:s, a literal) has the index (%1:s, a literal).
const QString kIndexCountSql =
    QStringLiteral("SELECT COUNT(*) FROM sysindexes WHERE id=OBJECT_ID(%0:s) AND name=%1:s");
// The warning names at most this many rows and then "...", so a large table cannot flood the
// message box.
const int kListedRows = 20;

} // namespace

TfrmAppUtils::TfrmAppUtils(QWidget* AParent) : TkvMDIForm(AParent) {
    setWindowTitle(QStringLiteral("AppUtils"));
    auto* layout = new QVBoxLayout(this);
    btnGenerateCatUserCodes = new QPushButton(QStringLiteral("GenerateCatUserCodes"), this);
    btnGenerateCatUserCodes->setObjectName(QStringLiteral("btnGenerateCatUserCodes"));
    btnGenerateCatItemRoleCodes = new QPushButton(QStringLiteral("GenerateCatItemRoleCodes"), this);
    btnGenerateCatItemRoleCodes->setObjectName(QStringLiteral("btnGenerateCatItemRoleCodes"));
    btnGenerateCatItemRoleCodesForCC =
        new QPushButton(QStringLiteral("GenerateCatItemRoleCodes for ccId"), this);
    btnGenerateCatItemRoleCodesForCC->setObjectName(QStringLiteral("btnGenerateCatItemRoleCodesForCC"));
    edCCId = new TkvLookupComboBox(this);
    edCCId->setObjectName(QStringLiteral("edCCId"));
    auto* component = new QHBoxLayout;
    component->addWidget(btnGenerateCatItemRoleCodesForCC);
    component->addWidget(edCCId, 1);
    layout->addWidget(btnGenerateCatUserCodes);
    layout->addWidget(btnGenerateCatItemRoleCodes);
    layout->addLayout(component);
    layout->addStretch(1);
    connect(btnGenerateCatUserCodes, &QPushButton::clicked, this, [this] { GenerateCatUserCodes(); });
    connect(btnGenerateCatItemRoleCodes, &QPushButton::clicked, this, [this] { GenerateCatItemRoleCodes(); });
    connect(btnGenerateCatItemRoleCodesForCC, &QPushButton::clicked, this,
            [this] { GenerateCatItemRoleCodesForCC(); });
}

// Members are destroyed before QWidget deletes its remaining children, so without this body
// m_srcComponent would be gone while the combo still pointed to it.
TfrmAppUtils::~TfrmAppUtils() {
    // The combo reads the source: it goes first.
    delete edCCId;
    edCCId = nullptr;
}

void TfrmAppUtils::Initialize(TkvParams*) {
    kvdata::DataSet* components = DomainGlobals() ? DomainGlobals()->ComponentsLookup() : nullptr;
    if (!components) return;
    // The look-up dataset belongs to the domain globals and may already be open, in which case it
    // is requeried instead of opened.
    if (components->isActive()) {
        if (IkvDS* ds = AsDS(components, true)) ds->Requery(true, false);
    } else {
        components->open();
    }
    m_srcComponent = std::make_unique<kvdata::DataSource>(components);
    m_srcComponent->setObjectName(QStringLiteral("srcComponent"));
    TkvLookupComboBoxProperties* props = edCCId->LookupProperties();
    props->KeyFieldNames = QStringLiteral("ccId");
    props->ListFieldNames = QStringLiteral("lntShortCut;lntShortText");
    props->SetListSource(m_srcComponent.get());
    // Runs at each opening of the list, not once here, so the order and the rows are renewed every
    // time; without the tools service the list opens as it is.
    props->OnInitPopup = [](QObject* AEditor) {
        if (IkvTools* tools = HasTools() ? Tools() : nullptr) {
            tools->ApplyLookupListOrder(AEditor);
            tools->RequeryLookup(AEditor);
        }
    };
    emit props->PropertiesChanged();
    // Starts the box on the dataset's current row; with no components it stays without a value.
    if (!components->isEmpty()) edCCId->SetEditValue(components->fieldByName(QStringLiteral("ccId")).value());
}

// The empty QVariant at the end means no single component type, hence a run over the whole table.
void TfrmAppUtils::GenerateCatUserCodes() {
    RegenerateCodes({QStringLiteral("CatalogueItem"), QStringLiteral("catUserCode"), QStringLiteral("cat"),
                     QStringLiteral("catId"), QStringLiteral("IX_CatalogueItemCatUserCode"), QVariant()});
}

// The empty index name makes Regenerate skip both the drop and the creation of an index.
void TfrmAppUtils::GenerateCatItemRoleCodes() {
    RegenerateCodes({QStringLiteral("CatItemRole"), QStringLiteral("cirCode"), QStringLiteral("cir"),
                     QStringLiteral("cirId"), QString(), QVariant()});
}

void TfrmAppUtils::GenerateCatItemRoleCodesForCC() {
    const QVariant component = edCCId->EditValue();
    // Must stop here: RegenerateCodes takes a blank ComponentID as a run over the whole table, so
    // going on would renumber every node.
    if (VarIsBlank(component)) return;
    RegenerateCodes({QStringLiteral("CatItemRole"), QStringLiteral("cirCode"), QStringLiteral("cir"),
                     QStringLiteral("cirId"), QString(), component});
}

// Returns false after a refusal, a missing register definition, rows without a register or a
// failed run, and the last three show their own message. An Abort is passed on to the caller
// instead.
bool TfrmAppUtils::RegenerateCodes(const TkvCodeRun& ARun) {
    const bool oneType = !VarIsBlank(ARun.ComponentID);
    const QString question =
        oneType
            ? Format(QStringLiteral("The codes of the %s rows of component type %s will be generated anew. "
                                    "Continue?"),
                     {ARun.Table, VarToStr(ARun.ComponentID)})
            : Format(QStringLiteral("All codes of %s will be generated anew. Continue?"), {ARun.Table});
    if (Prompt(question, mtConfirmation, {mbYes, mbNo}) != mrYes) return false;
    TkvWaitCursor hourglass;
    // A run over one component type takes the register of the node's component type itself.
    QString decompField = QStringLiteral("cir_ccId");
    if (!oneType) {
        // Emptied first, so that a query that writes nothing cannot leave the one-type column in
        // place for another table.
        decompField.clear();
        DB()->QueryString(Format(kDecompFieldSql, {VarToQuotedSQL(ARun.Table)}), decompField);
        decompField = decompField.trimmed();
        // The column name enters the statements as it stands: a name and nothing else.
        static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        // A name such as cir_ccId passes; an empty result, or one with a space or a bracket, ends
        // the run before any statement is built from it.
        if (!name.match(decompField).hasMatch()) {
            Prompt(Format(QStringLiteral("Table %s has no number register definition. Nothing was changed."),
                          {ARun.Table}),
                   mtWarning, {mbOK});
            return false;
        }
    }
    // Checked before the transaction starts, so the user gets the rows by name instead of an error
    // from the middle of the run.
    const QStringList orphans = RowsWithoutRegister(ARun, decompField);
    if (!orphans.isEmpty()) {
        Prompt(QStringLiteral("These rows have no number register and no default register for their value. "
                              "Nothing was changed.\r\n") +
                   orphans.join(QStringLiteral("\r\n")),
               mtWarning, {mbOK});
        return false;
    }
    // Covers the index as well as the rows: SQL Server also undoes DROP INDEX and CREATE INDEX on
    // a rollback.
    DB()->BeginTransaction();
    try {
        Regenerate(ARun, decompField);
        DB()->CommitTransaction();
        return true;
    } catch (const kvp::Abort&) {
        // Caught apart from other exceptions so that it reaches the caller without the error
        // message below.
        DB()->RollbackTransaction();
        throw;
    } catch (const std::exception& e) {
        // Rolled back before the message appears, so no locks are held while the user reads it.
        DB()->RollbackTransaction();
        Prompt(QStringLiteral("Codes were not generated, nothing was changed.\r\n") +
                   QString::fromUtf8(e.what()),
               mtError, {mbOK});
        return false;
    }
}

// A row is listed when it will be renumbered, will not keep a valid register and has no default
// register for its value. For component 5 the first test reads "(T.cir_ccId=5 OR T.cirCode IS
// NULL)", which matches Regenerate: it clears the codes of type 5 and then numbers every row whose
// code is null.
QStringList TfrmAppUtils::RowsWithoutRegister(const TkvCodeRun& ARun, const QString& ADecompField) {
    const QString reg = ARun.Prefix + QStringLiteral("_nrgId");
    const QString component = DB()->VarToSQL(ARun.ComponentID);
    // The rows that get a new code: all of them, or those of the type and any without a code.
    const QString renumbered =
        VarIsBlank(ARun.ComponentID)
            ? QStringLiteral("1=1")
            : Format(QStringLiteral("(T.cir_ccId=%0:s OR T.%1:s IS NULL)"), {component, ARun.CodeField});
    // The register they keep: none for the nodes of the type, which lose theirs.
    QString keeps = Format(QStringLiteral("EXISTS(SELECT 1 FROM _NumReg WHERE nrgID=T.%s)"), {reg});
    // Regenerate empties the register of the nodes of the chosen type, so an existing one does not
    // count for them. With component 5, a node of type 5 needs a default register even if it has a
    // valid one now, while a node of type 6 may rely on its own.
    if (!VarIsBlank(ARun.ComponentID))
        keeps = Format(QStringLiteral("(T.cir_ccId<>%0:s AND %1:s)"), {component, keeps});
    // The outer table has the alias T here, so the default register subquery is tied to it by
    // "T."; the UPDATE in Regenerate has no alias and uses the table's name.
    const QString sql = Format(
        QStringLiteral("SELECT COALESCE(T.%0:s,T.%1:s) FROM %2:s T WHERE %3:s AND NOT %4:s AND NOT "
                       "EXISTS(%5:s) ORDER BY 1"),
        {ARun.CodeField, ARun.KeyField, ARun.Table, renumbered, keeps,
         Format(kDefaultRegisterSql, {VarToQuotedSQL(ARun.Table), QStringLiteral("T.") + ADecompField})});
    std::unique_ptr<kvdata::DataSet> rows(DB()->CreateDataSet(sql, false, true));
    rows->open();
    QStringList listed;
    for (; !rows->eof(); rows->next()) {
        // Reached on the row after the twentieth: exactly 20 rows are listed without dots, 21 or
        // more give 20 lines and "...".
        if (listed.size() == kListedRows) {
            listed << QStringLiteral("...");
            break;
        }
        listed << rows->field(0)->asString();
    }
    return listed;
}

// The order of steps is fixed: registers are settled, the index is dropped, the old codes are
// cleared, numbers are drawn and the index is built again. It has to run inside the caller's
// transaction, because it reports trouble by throwing and leaves the half-done work to the
// rollback.
void TfrmAppUtils::Regenerate(const TkvCodeRun& ARun, const QString& ADecompField) {
    auto exec = [](const QString& ASql) { DB()->ExecSQL(ASql, true, true); };
    const QString reg = ARun.Prefix + QStringLiteral("_nrgId");
    const bool oneType = !VarIsBlank(ARun.ComponentID);
    const QString condition =
        oneType ? QStringLiteral(" WHERE cir_ccId = ") + DB()->VarToSQL(ARun.ComponentID) : QString();
    // Clearing the register makes these rows eligible for the next statement, which fills only
    // registers that are null.
    if (oneType)
        exec(Format(QStringLiteral("UPDATE %s Set %s = %s"), {ARun.Table, reg, QStringLiteral("NULL")}) +
             condition);
    // Carries no type condition, so rows of other types without a register get their default too.
    // The subquery may give at most one register per row, as SQL Server fails the update
    // otherwise.
    exec(Format(QStringLiteral("update %0:s set %1:s =(%2:s) WHERE %1:s is null"),
                {ARun.Table, reg,
                 Format(kDefaultRegisterSql,
                        {VarToQuotedSQL(ARun.Table), ARun.Table + QLatin1Char('.') + ADecompField})}));
    // A database made without the index has none to drop; it gets one at the end all the same.
    if (!ARun.Index.isEmpty() && DB()->QueryInteger(Format(kIndexCountSql, {VarToQuotedSQL(ARun.Table),
                                                                            VarToQuotedSQL(ARun.Index)})) > 0)
        exec(Format(QStringLiteral("DROP INDEX %s.%s"), {ARun.Table, ARun.Index}));
    // A null code marks the rows to be numbered. This is also why the index had to go first: a
    // unique index in SQL Server accepts only one NULL.
    exec(Format(QStringLiteral("UPDATE %s Set %s = %s"),
                {ARun.Table, ARun.CodeField, QStringLiteral("Null")}) +
         condition);
    // The rows first, in the statement's order; each row's number is drawn and written in turn.
    std::vector<std::pair<QVariant, QString>> rows;
    {
        // Selects by the null code alone, so a one-type run also numbers nodes of other types that
        // never had a code. The enclosing block releases the dataset before the first row is
        // updated.
        std::unique_ptr<kvdata::DataSet> data(
            DB()->CreateDataSet(Format(QStringLiteral("SELECT %s,%s FROM %s where %s is null"),
                                       {ARun.KeyField, reg, ARun.Table, ARun.CodeField}),
                                false, true));
        data->open();
        for (; !data->eof(); data->next())
            rows.emplace_back(data->field(0)->value(), data->field(1)->asString().trimmed());
    }
    IkvDocNumReg* registers = DB()->GetDocNumReg();
    if (!registers) throw kvp::Exception(QStringLiteral("The number registers are not available."));
    for (const auto& [key, registerID] : rows) {
        // Tested for each row, since rows may use different registers. One unknown register
        // throws, and the rollback takes back the codes already written.
        if (!registers->GetRegister(registerID))
            throw kvp::Exception(Format(QStringLiteral("Number register %s not found."), {registerID}));
        // NextNumber is called while the statement is being built, so each row draws exactly one
        // number, in the order the rows were read.
        exec(Format(QStringLiteral("UPDATE %s SET %s=%s WHERE %s=%s"),
                    {ARun.Table, ARun.CodeField, VarToQuotedSQL(registers->NextNumber(registerID)),
                     ARun.KeyField, DB()->VarToSQL(key)}));
    }
    // Built last, when no renumbered row has a null code any more. Two equal codes make the
    // creation fail, which undoes the whole run.
    if (!ARun.Index.isEmpty())
        exec(Format(QStringLiteral("CREATE UNIQUE INDEX [%s] ON %s (%s)"),
                    {ARun.Index, ARun.Table, ARun.CodeField}));
}

} // namespace kv
