// Saving a report's design: layout, stamp and texts in one transaction.
#include "core/interfaces/kvAppInterfaces.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvStrings.h"
#include "platform/common/Exception.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/report/ReportModel.h"
#include "platform/report/ReportXml.h"
#include "reports/run/kvRepTemplateRB.h"

namespace kv {
namespace {

const QString kStampSql = QStringLiteral(
    "UPDATE [_Reports] SET repModified=GETDATE(),repModUser=%s, repLastUpdated=GETDATE() WHERE repID='%s'");
const QString kControlsSql =
    QStringLiteral("SELECT * FROM [_FormControls] WHERE frc_frvID='%s' AND frcValid<>0");
const QString kNewControlSql =
    QStringLiteral("INSERT INTO _FormControls "
                   "(frcID,frc_frvID,frcDefault,frcFieldName,frcVisible,frcEditable,frcLastUpdated,"
                   "frcValid) VALUES (%s,%s,1,%s,1,0,GETDATE(),1)");
// The placeholders pick their arguments by index, so the control id is passed first although it
// stands last in the statement.
const QString kKindSql = QStringLiteral("UPDATE _FormControls SET frcValidation=%1:s WHERE frcID=%0:s");
const QString kCountSql =
    QStringLiteral("SELECT COUNT(*) FROM _ReportTextsLang WHERE rtl_frcID=%s AND rtl_lngID=%d");
const QString kUpdateTextSql = QStringLiteral(
    "UPDATE _ReportTextsLang SET rtlText=%s,rtlLastUpdated=GETDATE() WHERE rtl_frcID=%s AND rtl_lngID=%d");
// NEWID gives 36 characters; without its four dashes the id has 32.
const QString kInsertTextSql = QStringLiteral(
    "INSERT INTO _ReportTextsLang(rtlID,rtl_frcID,rtl_lngID,rtlText,rtlLastUpdated,rtlValid) VALUES "
    "(REPLACE(NEWID(),'-',''),%s,%d,%s,GETDATE(),1)");
const QString kLabelType = QStringLiteral("4");
constexpr int kShortTextLength = 100;

void Exec(const QString& ASql) {
    DB()->ExecSQL(ASql, true, true);
}

// A count read so that a failure raises (and rolls the save back) instead of being shown.
int CountOf(const QString& ASql) {
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(ASql, false, true));
    ds->open();
    // An empty result counts as 0, which SaveLanguageText takes as "no text yet" and answers with
    // an insert.
    return ds->isEmpty() ? 0 : ds->field(0)->asInteger();
}

// The ids of the active languages.
QList<int> ActiveLanguages() {
    QList<int> ids;
    kvdata::DataSet* languages = DB()->GetLanguages();
    // With no language dataset the list is empty, and SaveLanguageText then stores no text at all.
    if (!languages) return ids;
    for (languages->first(); !languages->eof(); languages->next())
        ids << languages->fieldByName(QStringLiteral("lngID")).asInteger();
    return ids;
}

} // namespace

void TfrmRepTemplateRB::SaveDesign() {
    if (ReportID().isEmpty())
        throw kvp::Exception(QStringLiteral("Report \"%1\" does not exist.").arg(ReportName()));
    // Written out before the transaction starts, so a failure here leaves nothing to roll back.
    QString layout = kvreport::writeLayout(*m_report);
    DB()->BeginTransaction();
    try {
        // The column is binary: the layout's UTF-8 bytes as a binary literal.
        Exec(QStringLiteral("UPDATE [_Reports] SET repTemplate=0x%1 WHERE repID=%2")
                 .arg(QString::fromLatin1(layout.toUtf8().toHex()), VarToQuotedSQL(ReportID())));
        // Without a form id only the layout is saved: the row gets no new stamp and no texts are
        // written.
        if (!m_formID.isEmpty()) {
            Exec(
                Format(kStampSql, {VarToQuotedSQL(HasApp() ? App()->GetUserName() : QString()), ReportID()}));
            SaveTexts();
        }
        DB()->CommitTransaction();
    } catch (...) {
        // Catches every exception type, so no failure in the steps above leaves the transaction
        // open. The same exception then goes on to the caller.
        DB()->RollbackTransaction();
        throw;
    }
    // Updated only after the commit, so m_layout keeps matching the database: after a failed save,
    // LoadTemplate would still read the previous layout.
    m_layout = layout.toUtf8();
    // Told after the commit, so a form that rereads the row finds the saved data, and an exception
    // from it can no longer undo the save.
    if (m_notifyDefinitions) m_notifyDefinitions(QStringLiteral("RefreshModified"), ReportID());
}

void TfrmRepTemplateRB::SaveTexts() {
    std::unique_ptr<kvdata::DataSet> controls(
        DB()->CreateDataSet(Format(kControlsSql, {m_formID}), false, true));
    controls->open();
    QHash<QString, QString> ids; // lower-case field name -> control id
    // If two controls share a name, ignoring case, the later row's id replaces the earlier one.
    for (controls->first(); !controls->eof(); controls->next())
        ids.insert(controls->fieldByName(QStringLiteral("frcFieldName")).asString().trimmed().toLower(),
                   controls->fieldByName(QStringLiteral("frcID")).asString().trimmed());
    const QList<int> languages = ActiveLanguages();
    // Walks the elements of the layout only, so controls whose element has been removed keep their
    // rows.
    for (kvreport::Element* e : m_report->allElements()) {
        const auto kind = e->kind();
        if (kind != kvreport::Element::Kind::Label && kind != kvreport::Element::Kind::Memo &&
            kind != kvreport::Element::Kind::RichText)
            continue;
        const QString name = e->objectName();
        QString id = ids.value(name.toLower());
        if (id.isEmpty()) {
            id = GuidWithoutDashes();
            Exec(
                Format(kNewControlSql, {VarToQuotedSQL(id), VarToQuotedSQL(m_formID), VarToQuotedSQL(name)}));
            // Remembered so that a second element of the same name reuses this row: "Total" and
            // "TOTAL" end up with one control, not two inserts.
            ids.insert(name.toLower(), id);
        }
        // The caption of a label: a short text up to 100 characters, a long text beyond.
        QString shortText, longText;
        // At most one of the two is filled: 100 characters still go to shortText, 101 go to
        // longText. Memos and rich texts leave both empty, as their content is stored by
        // SaveLanguageText.
        if (kind == kvreport::Element::Kind::Label) {
            if (e->Caption.size() <= kShortTextLength)
                shortText = e->Caption;
            else
                longText = e->Caption;
        }
        // An existing caption is changed in the report language only, while a new one is given to
        // all active languages. The three lists hold one item per language and must stay as long
        // as languages.
        const bool written =
            DB()->LangTextExists(kLabelType, id)
                ? DB()->SaveLangText(kLabelType, id, m_language, QString(), shortText, longText)
                : DB()->AddLangTextAllLanguages(kLabelType, id, languages,
                                                QStringList(languages.size(), QString()),
                                                QStringList(languages.size(), shortText),
                                                QStringList(languages.size(), longText), false);
        // Turns a false result into an exception, since only an exception makes SaveDesign roll
        // back.
        if (!written)
            throw kvp::Exception(QStringLiteral("Report \"%1\", element \"%2\": the caption was not saved.")
                                     .arg(ReportName(), name));
        if (kind == kvreport::Element::Kind::Memo)
            SaveLanguageText(id, e->Text, false);
        else if (kind == kvreport::Element::Kind::RichText)
            SaveLanguageText(id, e->RichText, true);
    }
}

// A new text goes to every language that has none yet; only the report language's existing
// text is replaced.
void TfrmRepTemplateRB::SaveLanguageText(const QString& AControlID, const QString& AText, bool ARich) {
    // Written on every save, so the mark follows an element that changes between memo and rich
    // text.
    Exec(Format(kKindSql,
                {VarToQuotedSQL(AControlID), ARich ? QStringLiteral("'True'") : QStringLiteral("NULL")}));
    for (int language : ActiveLanguages()) {
        // With languages 1, 2 and 3, report language 2 and texts present for 1 and 2, language 1
        // is left alone, 2 is updated and 3 gets a new row.
        if (CountOf(Format(kCountSql, {VarToQuotedSQL(AControlID), language})) > 0) {
            if (language == m_language)
                Exec(Format(kUpdateTextSql, {VarToQuotedSQL(AText), VarToQuotedSQL(AControlID), language}));
        } else {
            Exec(Format(kInsertTextSql, {VarToQuotedSQL(AControlID), language, VarToQuotedSQL(AText)}));
        }
    }
}

} // namespace kv
