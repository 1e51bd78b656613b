/*
 * Turns a stored report into prepared pages. LoadReport comes first: it reads the report row, has
 * the base class open the datasets and wraps them in pipelines. LoadTemplate then swaps the blank
 * report for the stored layout, which discards every element set up before it, so the steps that
 * change texts must follow it. Prepare finally gives the report and the pipelines to an engine.
 */
#include "reports/run/kvRepTemplateRB.h"

#include "core/interfaces/kvAppInterfaces.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "platform/common/Exception.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportModel.h"
#include "platform/report/ReportXml.h"
#include "reports/functions/kvReportFunctions.h"
#include "reports/run/kvDataSetPipeline.h"
#include "reports/texts/kvRtfEditors.h"

namespace kv {
namespace {

// The quotes are part of this statement, so the id goes in bare; passing it through VarToQuotedSQL
// would quote it twice.
const QString kFormIdSql = QStringLiteral("SELECT rep_frmID FROM _Reports WHERE repID='%s'");

const QString kReportRowSql = QStringLiteral(
    "SELECT [_Reports].*,[_Forms].frmName AS repReportName,[_LangText].lntShortText AS DocName, "
    "[_LangText].lntShortcut As ExpName FROM [_Reports] INNER JOIN [_Forms] ON "
    "[_Forms].frmID=[_Reports].rep_frmID "
    "INNER JOIN [_LangText] ON [_LangText].lntObjectID=[_Reports].rep_frmID WHERE "
    "UPPER([_Forms].frmName)=UPPER('%s') AND [_Reports].repValid<>0 AND [_LangText].lnt_obtID=3 AND "
    "[_LangText].lnt_lngID=%d AND [_Forms].frmValid <> 0");

const QString kTextsSql = QStringLiteral(
    "SELECT frcFieldName,rtlText FROM _ReportTextsLang INNER JOIN _FormControls ON frcID=rtl_frcID WHERE "
    "rtl_lngID=%d AND frc_frvID=%s AND frcValid<>0");

// Does not trim, so report texts keep their outer spaces; callers trim where they need a name.
QString Text(kvdata::DataSet& ADs, const char* AField) {
    kvdata::Field* f = ADs.findField(QString::fromLatin1(AField));
    return f ? f->asString() : QString();
}

} // namespace

TfrmRepTemplateRB::TfrmRepTemplateRB(const QString& AReportName, IkvRepTemplateHelper* AHelper)
    : TRepTemplateBase(AReportName, AHelper) {
    if (!ReportID().isEmpty()) DB()->QueryString(Format(kFormIdSql, {ReportID()}), m_formID);
    m_formID = m_formID.trimmed();
    // The helper's language takes precedence over the application's, and 0 is used when there is
    // neither. SaveDesign later replaces existing texts in this language only.
    m_language = AHelper ? AHelper->GetReportLanguage() : (HasApp() ? App()->GetLangID() : 0);
    // A blank report from the start, so Report() has an object to return before LoadTemplate runs.
    m_report = new kvreport::Report(this);
}

TfrmRepTemplateRB::~TfrmRepTemplateRB() = default;

void TfrmRepTemplateRB::LoadReport(IkvSqlParamProvider* ACaller, QWidget* ADialogParent) {
    QString quoted = ReportName();
    // The statement supplies the outer quotes, so only inner ones are doubled: Day's sales becomes
    // Day''s sales.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    // DocName and ExpName are read in the application's language, which can differ from
    // m_language, the language of the report texts.
    std::unique_ptr<kvdata::DataSet> row(
        DB()->CreateDataSet(Format(kReportRowSql, {quoted, HasApp() ? App()->GetLangID() : 0}), false, true));
    row->open();
    // The inner joins and filters also give no row when the report or its form is marked invalid,
    // or when the form has no _LangText row in the application's language.
    if (row->isEmpty())
        throw kvp::Exception(QStringLiteral("Report \"%1\" does not exist.").arg(ReportName()));
    m_kind = row->findField(QStringLiteral("rep_rptID"))->asInteger();
    m_docName = Text(*row, "DocName").trimmed();
    m_expName = Text(*row, "ExpName").trimmed();
    if (kvdata::Field* t = row->findField(QStringLiteral("repTemplate")))
        m_layout = t->isNull() ? QByteArray() : t->value().toByteArray();
    if (kvdata::Field* a = row->findField(QStringLiteral("repAvoidEditExport")))
        m_avoidEditExport = !a->isNull() && a->asBoolean();

    OpenDataSets(ACaller, ADialogParent);
    // Includes the datasets the handler added during InitReport. Entries and pipelines are
    // appended, so LoadReport is to be called once per template.
    for (int i = 0; i < DataSetCount(); ++i) {
        const TkvReportDS& entry = GetDataSet(i);
        if (!entry.DataSet) continue;
        m_pipelines.push_back(std::make_unique<TkvDataSetPipeline>(entry.GetName(), entry.DataSet));
        if (!entry.DataSet->isActive()) entry.DataSet->open();
    }
}

void TfrmRepTemplateRB::LoadTemplate() {
    try {
        std::unique_ptr<kvreport::Report> read = kvreport::readLayout(QString::fromUtf8(m_layout));
        // Deleted only after the new layout has been read, so a LayoutError leaves the current
        // report in place. Pointers to the old report or its elements are invalid from here on.
        delete m_report;
        m_report = read.release();
        m_report->setParent(this);
    } catch (const kvreport::LayoutError& e) {
        throw kvp::Exception(QStringLiteral("Report \"%1\": %2").arg(ReportName(), e.text));
    }
}

void TfrmRepTemplateRB::EditRichTexts() {
    if (m_kind != 3) return;
    // The rich texts, edited for this run only; nothing is stored.
    QList<std::pair<QString, QString>> texts;
    // Runs parallel to texts: the edited text at position i goes back to the element at position
    // i, and names play no part in the matching.
    QList<kvreport::Element*> elements;
    for (kvreport::Element* e : m_report->allElements()) {
        if (e->kind() != kvreport::Element::Kind::RichText) continue;
        texts.append({e->objectName(), e->RichText});
        elements << e;
    }
    if (!texts.isEmpty()) {
        TfrmRtfEditors editors(parentWidget());
        editors.SetTexts(texts);
        if (editors.exec() == QDialog::Accepted) {
            const auto edited = editors.Texts();
            for (int i = 0; i < edited.size() && i < elements.size(); ++i)
                elements[i]->RichText = edited[i].second;
        }
    }
    const QString main = m_report->DataPipeline;
    const TkvReportDS* ds = main.isEmpty() ? nullptr : FindDataSet(main);
    // These warnings only inform. The edits made above stay in the report and the run goes on.
    if (!ds || !ds->DataSet) {
        Prompt(QStringLiteral("Sestava nema dataset, a nebude mozne provest ulozeni zmen."), mtWarning,
               {mbOK});
    } else if (!ds->DataSet->findField(QStringLiteral("SeekID"))) {
        Prompt(QStringLiteral("V dotaze neni sloupec SeekID a neni tedy mozne identifikovat zaznam."),
               mtWarning, {mbOK});
    }
}

void TfrmRepTemplateRB::FillReportTexts(IkvSqlParamProvider* ACaller) {
    kvreport::Element* named = m_report->findElement(QStringLiteral("ReportName"));
    // A label holds its text in Caption, the other kinds in Text.
    QString name =
        named ? (named->kind() == kvreport::Element::Kind::Label ? named->Caption : named->Text) : QString();
    if (name.trimmed().isEmpty()) {
        const QString extension =
            HasTools() ? Tools()->GetMacroValue(QStringLiteral("fn_ReportNameExt"), ACaller).toString()
                       : QString();
        // Used only when the layout gives no name, and only then is the extension added. With an
        // empty ExpName, DocName "Invoices" and extension "_A", the document is called
        // "Invoices_A".
        name = (m_expName.isEmpty() ? m_docName : m_expName) + extension;
    }
    m_documentName = name.trimmed();
    m_report->DocumentName = m_documentName;

    // Without a form id there are no texts to look up, but the document name has already been set.
    if (m_formID.isEmpty()) return;
    std::unique_ptr<kvdata::DataSet> texts(
        DB()->CreateDataSet(Format(kTextsSql, {m_language, VarToQuotedSQL(m_formID)}), false, true));
    texts->open();
    for (texts->first(); !texts->eof(); texts->next()) {
        kvreport::Element* e = m_report->findElement(Text(*texts, "frcFieldName").trimmed());
        if (!e) continue;
        if (e->kind() == kvreport::Element::Kind::Memo)
            e->Text = Text(*texts, "rtlText");
        else if (e->kind() == kvreport::Element::Kind::RichText)
            e->RichText = Text(*texts, "rtlText");
    }
}

QStringList TfrmRepTemplateRB::FieldNamesOf(int AIndex) const {
    QStringList names;
    if (AIndex < 0 || AIndex >= DataSetCount() || !GetDataSet(AIndex).DataSet) return names;
    for (kvdata::Field* f : GetDataSet(AIndex).DataSet->fields())
        names << f->fieldName();
    return names;
}

kvreport::PreparedReport TfrmRepTemplateRB::Prepare(const std::function<bool(int)>& AProgress) {
    // Each call makes a new engine. It gets raw pointers to the pipelines, which m_pipelines goes
    // on owning, so the template has to outlive the run.
    kvreport::ReportEngine engine(*m_report, ReportName());
    for (const auto& p : m_pipelines)
        engine.addPipeline(p.get());
    engine.setFunctions(ReportFunctionTable());
    if (AProgress) engine.setProgress(AProgress);
    return engine.run();
}

} // namespace kv
