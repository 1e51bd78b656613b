/*
 * Builds the datasets a report runs on and brackets the run with the report's handler. The
 * constructor turns the report name into an id; OpenDataSets reads the dataset rows for that id,
 * makes an entry for each, links details to masters in a second pass and then calls the handler.
 * The entry list is what other code searches, while a separate list of owning pointers keeps the
 * datasets alive until the template is destroyed. The destructor passes the handler the tag that
 * it may have set during InitReport.
 */
#include "reports/run/kvRepTemplateBase.h"

#include "core/interfaces/kvAppInterfaces.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvProperties.h"
#include "core/util/kvSqlLiterals.h"
#include "forms/filters/kvFilterParamsGrid.h"
#include "platform/common/Exception.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

namespace kv {
namespace {

const QString kReportIdSql = QStringLiteral(
    "SELECT repID FROM _Reports INNER JOIN _Forms F ON rep_frmID=frmID WHERE frmID=dbo.FormName2FormID(%s)");

// The LEFT JOIN keeps commands that have no matching connection. conType is then NULL, and
// OpenDataSets tells the cases apart by looking at sqc_conID and conType together.
const QString kDataSetsSql = QStringLiteral(
    "SELECT DS.*,SQR.sqcCommand,SQR.sqcDefParams,SQR.sqc_conID,C.conType FROM (([_DataSets] DS INNER JOIN "
    "[_Reports2DataSets] R2D ON DS.dstID=R2D.rep2dst_dstID) INNER JOIN [_Reports] R ON "
    "R2D.rep2dst_repID=R.repID) "
    "INNER JOIN [_SqlCommands] SQR ON SQR.sqcID=DS.dst_sqcID LEFT JOIN [_Connections] C ON "
    "C.conID=SQR.sqc_conID "
    "WHERE R.repID=%s AND DS.dstType=2 AND R.repValid<>0 AND DS.dstValid<>0 AND R2D.rep2dstValid=1 ORDER BY "
    "DS.dstParent_dstID");

// A column missing from the result reads as empty text instead of raising.
QString Text(kvdata::DataSet& ADs, const char* AField) {
    kvdata::Field* f = ADs.findField(QString::fromLatin1(AField));
    return f ? f->asString().trimmed() : QString();
}

bool IsNull(kvdata::DataSet& ADs, const char* AField) {
    kvdata::Field* f = ADs.findField(QString::fromLatin1(AField));
    return !f || f->isNull();
}

// What a handler sees of the running template during one InitReport call.
class TkvInitReportParams : public IkvReportInitParams {
public:
    explicit TkvInitReportParams(TRepTemplateBase& ATemplate) : m_template(ATemplate) {}
    TkvParams* GetParams() override { return &m_params; }
    int GetTag() override { return m_template.Tag(); }
    void SetTag(int AValue) override { m_template.SetTag(AValue); }
    void AddDataSet(kvdata::DataSet* ADataSet) override { m_template.AddOwnedDataSet(ADataSet); }
    int GetDataSetCount() override { return m_template.DataSetCount(); }
    kvdata::DataSet* GetDataSet(int AIndex) override {
        // The template's own GetDataSet does not check its index, so the range is checked here.
        // The result is also nullptr for an entry that carries only a name and a statement.
        return AIndex >= 0 && AIndex < m_template.DataSetCount() ? m_template.GetDataSet(AIndex).DataSet
                                                                 : nullptr;
    }
    kvdata::DataSet* FindDataSet(const QString& AName) override {
        const TkvReportDS* ds = m_template.FindDataSet(AName);
        return ds ? ds->DataSet : nullptr;
    }

private:
    TRepTemplateBase& m_template;
    // Lives on CallHandler's stack with the rest of this object, so a handler must not keep the
    // pointer after InitReport returns.
    TkvParams m_params;
};

} // namespace

QString TkvReportDS::GetName() const {
    return DataSet ? DataSet->name : Name;
}

TRepTemplateBase::TRepTemplateBase(const QString& AReportName, IkvRepTemplateHelper* AHelper)
    : m_reportName(AReportName), m_helper(AHelper), m_helperObject(dynamic_cast<QObject*>(AHelper)) {
    setObjectName(QStringLiteral("frmRepTemplate"));
    // The QPointer is null both for a helper that never was a QObject and for one destroyed since.
    // This flag, fixed at construction, lets Helper() tell the two apart.
    m_helperIsObject = m_helperObject != nullptr;
    // Without a database the id stays empty, and OpenDataSets then returns at once without calling
    // the handler.
    if (HasDB()) DB()->QueryString(Format(kReportIdSql, {VarToQuotedSQL(AReportName)}), m_reportID);
    m_reportID = m_reportID.trimmed();
}

IkvRepTemplateHelper* TRepTemplateBase::Helper() const {
    if (!m_helperIsObject) return m_helper;
    return m_helperObject ? m_helper : nullptr;
}

TRepTemplateBase::~TRepTemplateBase() {
    if (IkvRepTemplateHelper* helper = Helper()) {
        if (IkvReportHandler* handler = helper->GetReportHandler(m_reportName)) {
            // An exception leaving a destructor would end the program, so it is shown instead. The
            // members are destroyed only after this body, so the owned datasets still exist while
            // DoneReport runs.
            try {
                handler->DoneReport(m_reportName, m_tag);
            } catch (const std::exception& e) {
                ShowError(QString::fromUtf8(e.what()));
            }
        }
    }
}

const TkvReportDS* TRepTemplateBase::FindDataSet(const QString& AName) const {
    for (const TkvReportDS& e : m_entries) {
        // Case is ignored and the first match wins, so dataset names have to differ by more than
        // case.
        if (e.GetName().compare(AName, Qt::CaseInsensitive) == 0) return &e;
    }
    return nullptr;
}

void TRepTemplateBase::AddOwnedDataSet(kvdata::DataSet* ADataSet) {
    if (!ADataSet) return;
    m_owned.emplace_back(ADataSet);
    // The name stays empty because GetName reads it from the dataset itself. Growing the vector
    // can move the entries, so a pointer obtained earlier from FindDataSet must not be used
    // afterwards.
    m_entries.push_back({QString(), ADataSet, QString(), QString()});
}

void TRepTemplateBase::OpenDataSets(IkvSqlParamProvider* ACaller, QWidget* ADialogParent) {
    if (m_reportID.isEmpty()) return;
    std::unique_ptr<kvdata::DataSet> rows(
        DB()->CreateDataSet(Format(kDataSetsSql, {VarToQuotedSQL(m_reportID)}), false, true));
    rows->open();
    struct Row {
        QString id, name, parent, keys;
    };
    // Keeps the ids, parents and relation keys, which the entries do not hold, for the linking
    // pass below.
    std::vector<Row> read;
    for (rows->first(); !rows->eof(); rows->next()) {
        Row row{Text(*rows, "dstID"), Text(*rows, "dstName"), Text(*rows, "dstParent_dstID"),
                Text(*rows, "dstRelationKeys")};
        const QString connection = Text(*rows, "sqc_conID");
        const bool typed = !IsNull(*rows, "conType");
        const int conType = typed ? rows->findField(QStringLiteral("conType"))->asInteger() : 0;
        // A typed connection uses the factory the helper gives for it, otherwise the main database
        // makes the dataset. For a connection without a type the dataset serves only to compose
        // the final statement.
        std::unique_ptr<kvdata::DataSet> ds(
            !connection.isEmpty() && typed && Helper() && Helper()->GetConnectionFactory(connection)
                ? Helper()->GetConnectionFactory(connection)->CreateDataSet(QString(), false, true)
                : DB()->CreateDataSet(QString(), false, true));
        IkvDS* dsi = AsDS(ds.get());
        const QString command = HasTools() ? Tools()->ExpandMacros(Text(*rows, "sqcCommand"), ACaller, true)
                                           : Text(*rows, "sqcCommand");
        QString rest;
        // The dataset's SQL is what comes back in rest, not the whole command.
        dsi->ExtractStatementList(command, rest);
        dsi->SetSQL(rest);
        ds->name = row.name;
        // Defaults first: a value the user is asked for replaces its default.
        dsi->SetParams(Text(*rows, "sqcDefParams"));
        TfrmFilterParams params;
        params.LoadDataSetParamsSql(m_reportID, dsi->GetComposedSQL());
        // This runs once per dataset, so a cancel at the third one throws with two entries already
        // added, and neither the linking nor the handler is reached.
        if (!params.ShowParamsDialog(true, ADialogParent)) throw kvp::Abort();
        params.ApplyParamsToDataSet(ds.get());

        TkvReportDS entry;
        if (!connection.isEmpty() && !typed) {
            entry.Name = row.name;
            // Taken after the parameters are applied. ds is not moved to m_owned here, so it is
            // destroyed at the end of this pass.
            entry.SQL = dsi->GetFinalSQL();
        } else {
            // The raw pointer has to be taken before the move below empties ds.
            entry.DataSet = ds.get();
            m_owned.push_back(std::move(ds));
        }
        // For example, conType 12 yields "OLEDB;" followed by the connection string, conType 2
        // leaves it empty, and a connection without a type gets the string with no prefix.
        if (!connection.isEmpty() &&
            (!typed || conType == 1 || conType == 12 || conType == 13 || conType == 14)) {
            DB()->GetConnectionStringByID(connection, entry.ConnectionString);
            if (typed) entry.ConnectionString.prepend(QStringLiteral("OLEDB;"));
        }
        m_entries.push_back(entry);
        read.push_back(row);
    }
    // Master and detail, both kept: "detail fields=master fields", or one list for both.
    for (const Row& row : read) {
        if (row.parent.isEmpty()) continue;
        // Searched among all rows read, because sorting by parent id does not ensure that a master
        // comes before its detail. A parent that is not among them leaves the detail unlinked.
        auto master =
            std::find_if(read.begin(), read.end(), [&](const Row& r) { return r.id == row.parent; });
        if (master == read.end()) continue;
        const TkvReportDS* m = FindDataSet(master->name);
        const TkvReportDS* d = FindDataSet(row.name);
        if (!m || !d || !m->DataSet || !d->DataSet) continue;
        // The first "=" splits the keys: "orderID=ID" links detail field orderID to master field
        // ID, while "custID" alone is used on both sides.
        const qsizetype eq = row.keys.indexOf(u'=');
        const QString detailFields = eq < 0 ? row.keys : row.keys.left(eq);
        const QString masterFields = eq < 0 ? row.keys : row.keys.mid(eq + 1);
        AsDS(d->DataSet)->SetMasterLink(m->DataSet, detailFields, masterFields, false);
    }
    // Comes last so that the handler finds the datasets created and linked, and can add its own to
    // the same list.
    CallHandler();
}

void TRepTemplateBase::CallHandler() {
    IkvReportHandler* handler = Helper() ? Helper()->GetReportHandler(m_reportName) : nullptr;
    if (!handler) return;
    TkvInitReportParams params(*this);
    try {
        handler->InitReport(m_reportName, &params);
    } catch (const std::exception& e) {
        // Comes before ShowError so that an abort raised by the handler ends the run instead of
        // being shown as an error.
        kvp::RethrowIfAbort(e);
        ShowError(QString::fromUtf8(e.what())); // the run goes on
    }
}

} // namespace kv
