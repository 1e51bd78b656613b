// A report designed as a user designs it (tools, clicks on the bands, the property sheet, a
// drag, File → Save) is saved with its texts in one transaction and reads back identical; a
// save whose text write fails leaves the definition as it was and the edits in the designer.
// Texts of memos and labels follow the report language; the demo reports run by name.
#include "tests/reports/ReportsFixture.h"

#include "controls/editors/kvRichEdit.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/report/ReportModel.h"
#include "platform/report/ReportXml.h"
#include "reports/designer/kvBandCanvas.h"
#include "reports/designer/kvExpressionEditor.h"
#include "reports/designer/kvReportDesigner.h"
#include "reports/preview/kvPrintPreview.h"
#include "reports/run/kvRepTemplateRB.h"
#include "reports/texts/kvRtfEditors.h"
#include "tests/common/Screenshot.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

using namespace kv;
using namespace kvreport;

namespace {

// Builds the stored layout the designer starts from: a detail band 20 high with one bound field
// and a summary band 15 high. The tests click 1 or 2 mm below the top of these bands, so both need
// a height that holds the click. It goes through writeLayout, the same writer the tests use to
// compare layouts.
QString SimpleLayout() {
    Report r;
    r.DataPipeline = QStringLiteral("Orders");
    Band* d = r.band(Band::Kind::Detail);
    d->Height = 20;
    d->addElement(Element::Kind::Field, QStringLiteral("fldID"))->DataField = QStringLiteral("ordID");
    r.band(Band::Kind::Summary)->Height = 15;
    return writeLayout(r);
}

int Count(const QString& ASql) {
    return DB()->QueryInteger(ASql);
}

// Callers treat an empty result as "no value": the control IDs must not be empty after a good
// save, while repModUser must be empty after a failed one.
QString Value(const QString& ASql) {
    QString v;
    DB()->QueryString(ASql, v);
    return v;
}

// Types into the value cell of the property AName as a user does: a double-click, the text,
// Return.
void TypeProperty(QTableWidget* ASheet, const QString& AName, const QString& AText) {
    // Rows are searched by the text in column 0 and the first match is edited in column 1. The
    // sheet shows the selected element, so the caller must have selected the right one first.
    for (int row = 0; row < ASheet->rowCount(); ++row) {
        if (ASheet->item(row, 0)->text() != AName) continue;
        const QRect cell = ASheet->visualItemRect(ASheet->item(row, 1));
        // The click makes the cell current; F2 is Qt's edit key and opens the cell's line edit.
        QTest::mouseClick(ASheet->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::keyClick(ASheet, Qt::Key_F2);
        QLineEdit* editor = nullptr;
        // The cell editor is a child of the viewport. A closed editor can linger there hidden
        // until it is deleted, so the visible one is taken.
        for (QLineEdit* e : ASheet->viewport()->findChildren<QLineEdit*>()) {
            if (e->isVisible()) editor = e;
        }
        // A fatal assertion leaves this helper only. The calling test goes on, and its own checks
        // on the element then fail too.
        ASSERT_NE(editor, nullptr);
        // Selects the old value so that the typed text replaces it instead of being added to it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, AText);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        // A closed editor is removed with deleteLater, and processEvents alone does not promise to
        // carry that out. Flushing the deferred deletes keeps the next call from meeting a stale
        // editor.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return;
    }
    ADD_FAILURE() << "no property " << AName.toStdString();
}

// Gives each test a report "rptDesign" of kind 1 with one data set. The tests reach its stored
// rows through two IDs: report for _Reports and form for the frc_frvID column of _FormControls.
class ReportDesign : public kvtest::ReportsFixture {
protected:
    QString report, form;
    void SetUp() override {
        ReportsFixture::SetUp();
        report = AddReport(QStringLiteral("rptDesign"), 1, SimpleLayout(), &form);
        // The data set's name must equal the DataPipeline set in SimpleLayout, and its columns
        // supply the ordID and ordAmount used by the fields.
        AddReportDataSet(report, QStringLiteral("Orders"),
                         QStringLiteral("SELECT ordID,ordCustomer,ordAmount FROM tOrders ORDER BY ordID"));
    }
    // Turns a position in millimetres within a band into a canvas pixel, cutting off fractions. At
    // 3 pixels per mm, the scale the drag below relies on, 40 mm and 2 mm become 120 pixels right
    // and 6 down from the band's corner.
    QPoint At(TkvBandCanvas* ACanvas, Band* ABand, double ALeftMM, double ATopMM) {
        const QRect r = ACanvas->BandRect(ABand);
        return QPoint(r.left() + int(ALeftMM * TkvBandCanvas::kPixelsPerMM),
                      r.top() + int(ATopMM * TkvBandCanvas::kPixelsPerMM));
    }
};

} // namespace

// The steps build on one another: elements placed early are dragged, saved and edited again later
// through the same pointers. This also requires that a save keeps the Report and its elements in
// place rather than rebuilding them.
TEST_F(ReportDesign, ADesignMadeWithTheMouseSavesWithItsTextsAndReadsBackIdentical) {
    TfrmReportDesigner* designer = manager->DesignReport(QStringLiteral("rptDesign"));
    ASSERT_NE(designer, nullptr);
    // Collects every notification as "message ID". The callback holds the list by reference, so
    // the list has to outlive the designer's use of it.
    QStringList notified;
    designer->Template()->SetDefinitionsForm(
        [&](const QString& AMessage, const QString& AID) { notified << AMessage + u' ' + AID; });
    TkvBandCanvas* canvas = designer->Canvas();
    Report* layout = designer->Template()->Report();
    Band* detail = layout->findBand(Band::Kind::Detail);
    Band* summary = layout->findBand(Band::Kind::Summary);

    // A label placed with its tool and a click on the detail band, captioned in the sheet.
    designer->findChild<QAction*>(QStringLiteral("actPlaceLabel"))->trigger();
    // The placed element becomes the canvas selection, which is how the test gets hold of it. The
    // clicked point becomes its left edge, hence exactly 40 below.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, At(canvas, detail, 40, 2));
    Element* label = canvas->Selected();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->kind(), Element::Kind::Label);
    EXPECT_DOUBLE_EQ(label->Left, 40);
    TypeProperty(designer->Properties(), QStringLiteral("Caption"), QStringLiteral("Amount of the order"));
    EXPECT_EQ(label->Caption, QStringLiteral("Amount of the order"));
    // The name matters beyond the sheet: after the save the label's control row is looked up by it
    // in frcFieldName.
    TypeProperty(designer->Properties(), QStringLiteral("Name"), QStringLiteral("lblAmount"));
    EXPECT_EQ(label->objectName(), QStringLiteral("lblAmount"));

    // A field chosen in the field list and placed with a click.
    QTreeWidget* fields = designer->Fields();
    // The recursive flag reaches fields nested below top-level items. value(0) yields null when
    // nothing matches, where indexing an empty list would not be allowed.
    QTreeWidgetItem* amount = fields->findItems(QStringLiteral("ordAmount"), Qt::MatchRecursive).value(0);
    ASSERT_NE(amount, nullptr);
    // Clicking the field arms the placement; the next click on the canvas drops it there, with no
    // tool action in between.
    QTest::mouseClick(fields->viewport(), Qt::LeftButton, {}, fields->visualItemRect(amount).center());
    QTest::mouseClick(canvas, Qt::LeftButton, {}, At(canvas, detail, 100, 2));
    Element* field = canvas->Selected();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->DataField, QStringLiteral("ordAmount"));
    EXPECT_TRUE(field->DataPipeline.isEmpty()); // the main pipeline

    // The label dragged 10 mm to the right.
    const QPoint grip = canvas->ElementRect(label).center();
    // Grabbed at its centre and moved in two steps to 30 pixels. At 3 pixels per mm that is 10 mm,
    // so Left goes from 40 to 50.
    QTest::mousePress(canvas, Qt::LeftButton, {}, grip);
    QTest::mouseMove(canvas, grip + QPoint(15, 0));
    QTest::mouseMove(canvas, grip + QPoint(30, 0));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, grip + QPoint(30, 0));
    EXPECT_DOUBLE_EQ(label->Left, 50);

    // A memo in the summary with its text, and an expression written in the editor.
    designer->findChild<QAction*>(QStringLiteral("actPlaceMemo"))->trigger();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, At(canvas, summary, 0, 1));
    Element* memo = canvas->Selected();
    ASSERT_EQ(memo->kind(), Element::Kind::Memo);
    TypeProperty(designer->Properties(), QStringLiteral("Text"),
                 QStringLiteral("Thank you for your orders."));
    designer->findChild<QAction*>(QStringLiteral("actPlaceExpression"))->trigger();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, At(canvas, summary, 100, 1));
    bool edited = false;
    // The expression action opens a modal dialog and does not return until it closes. The
    // keystrokes are therefore queued beforehand and run inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<TfrmExpressionEditor*>(QApplication::activeModalWidget());
        // Without the dialog, edited stays false and the assertion after the action reports it.
        if (!editor) return;
        edited = true;
        QTest::keyClicks(editor->Editor(), QStringLiteral("kvRoundTo(Orders.ordAmount, "));
        QTest::keyClick(editor, Qt::Key_Return); // refused: the text does not parse
        EXPECT_TRUE(editor->isVisible());
        EXPECT_FALSE(editor->Problem()->text().isEmpty());
        // The refused text is still in the editor, so these two characters complete it to
        // "kvRoundTo(Orders.ordAmount, 0)".
        QTest::keyClicks(editor->Editor(), QStringLiteral("0)"));
        kvtest::screenshot(*editor, QStringLiteral("reports"), QStringLiteral("designer_expression"));
        // Now the text parses, so this Return closes the dialog and lets the waiting trigger()
        // call come back.
        QTest::keyClick(editor, Qt::Key_Return);
    });
    designer->findChild<QAction*>(QStringLiteral("actExpression"))->trigger();
    ASSERT_TRUE(edited);
    EXPECT_EQ(canvas->Selected()->Expression, QStringLiteral("kvRoundTo(Orders.ordAmount, 0)"));
    kvtest::screenshot(*designer, QStringLiteral("reports"), QStringLiteral("designer_edited"));

    // File → Save: layout, stamp, controls, captions in every language, memo texts per language.
    ASSERT_TRUE(designer->IsModified());
    designer->findChild<QAction*>(QStringLiteral("actSave"))->trigger();
    EXPECT_FALSE(designer->IsModified());
    // Taken after the save, so that anything the save itself changes in the layout is part of the
    // comparison.
    const QString designed = writeLayout(*layout);
    EXPECT_EQ(Layout(report), designed);
    // Comparing the whole list also proves that one save sends exactly one notification.
    EXPECT_EQ(notified, QStringList{QStringLiteral("RefreshModified ") + report});
    EXPECT_EQ(Value(QStringLiteral("SELECT repModUser FROM _Reports WHERE repID='%1'").arg(report)),
              app->GetUserName());
    const QString labelControl = Value(
        QStringLiteral("SELECT frcID FROM _FormControls WHERE frc_frvID='%1' AND frcFieldName='lblAmount'")
            .arg(form));
    // The memo was not renamed, so its control is looked up by the name the designer gave it.
    const QString memoControl =
        Value(QStringLiteral("SELECT frcID FROM _FormControls WHERE frc_frvID='%1' AND frcFieldName='%2'")
                  .arg(form, memo->objectName()));
    // The queries below filter by these IDs; an empty one would make them fail with a misleading
    // count.
    ASSERT_FALSE(labelControl.isEmpty());
    ASSERT_FALSE(memoControl.isEmpty());
    EXPECT_EQ(
        Count(QStringLiteral("SELECT COUNT(*) FROM _LangText WHERE lnt_obtID=4 AND lntObjectID='%1' AND "
                             "lntShortText='Amount of the order'")
                  .arg(labelControl)),
        2); // both active languages
    // One row per language: the first save fills both 1033 and 1029 with the same text, since
    // neither had one.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM _ReportTextsLang WHERE rtl_frcID='%1' AND "
                                   "rtlText='Thank you for your orders.'")
                        .arg(memoControl)),
              2);

    // Read back by a new template: the same layout.
    TfrmRepTemplateRB again(QStringLiteral("rptDesign"), manager.get());
    // This template builds a Report of its own, so the layout compared comes from what was stored
    // and not from the designer's memory.
    again.LoadReport(nullptr);
    again.LoadTemplate();
    EXPECT_EQ(writeLayout(*again.Report()), designed);

    // A changed text later replaces only the report language's row.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->ElementRect(memo).center());
    // The expression was selected last. If the click missed the memo, the new text would go to
    // another element.
    ASSERT_EQ(canvas->Selected(), memo);
    TypeProperty(designer->Properties(), QStringLiteral("Text"), QStringLiteral("Thanks again."));
    ASSERT_TRUE(designer->Save());
    EXPECT_EQ(
        Value(QStringLiteral("SELECT rtlText FROM _ReportTextsLang WHERE rtl_frcID='%1' AND rtl_lngID=1033")
                  .arg(memoControl)),
        QStringLiteral("Thanks again."));
    // The other language keeps the text of the first save: an existing translation is not
    // overwritten by an edit made in 1033.
    EXPECT_EQ(
        Value(QStringLiteral("SELECT rtlText FROM _ReportTextsLang WHERE rtl_frcID='%1' AND rtl_lngID=1029")
                  .arg(memoControl)),
        QStringLiteral("Thank you for your orders."));
    designer->close();
}

// The memo needs a control row and a text row. Breaking just the text table makes the save fail
// part way, so the checks can show that the layout, the control and the user stamp were undone
// together.
TEST_F(ReportDesign, ASaveWhoseTextWriteFailsRollsBackAndKeepsTheEdits) {
    TfrmReportDesigner* designer = manager->DesignReport(QStringLiteral("rptDesign"));
    ASSERT_NE(designer, nullptr);
    // Read before any edit, as the reference for the rollback.
    const QString before = Layout(report);
    TkvBandCanvas* canvas = designer->Canvas();
    Band* summary = designer->Template()->Report()->findBand(Band::Kind::Summary);
    designer->findChild<QAction*>(QStringLiteral("actPlaceMemo"))->trigger();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, At(canvas, summary, 5, 1));
    TypeProperty(designer->Properties(), QStringLiteral("Text"), QStringLiteral("Never stored"));
    Exec(QStringLiteral("DROP TABLE _ReportTextsLang")); // the text write fails

    // Answers the error message in place of a user, so the test does not hang on it. Created just
    // before the save, it records no earlier prompts.
    kvtest::PromptRecorder prompts;
    prompts.Answer = mrOk;
    designer->findChild<QAction*>(QStringLiteral("actSave"))->trigger();
    ASSERT_EQ(prompts.Prompts.size(), 1) << prompts.Prompts.join(u'|').toStdString();
    EXPECT_TRUE(designer->IsModified());
    EXPECT_EQ(Layout(report), before);
    // The fixture adds no controls to this form, so any row found here would be left over from the
    // failed save.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM _FormControls WHERE frc_frvID='%1'").arg(form)), 0);
    EXPECT_TRUE(
        Value(QStringLiteral("SELECT repModUser FROM _Reports WHERE repID='%1'").arg(report)).isEmpty());
    // The unsaved memo must still be in the layout, not merely selected on the canvas.
    EXPECT_NE(designer->Template()->Report()->findElement(canvas->Selected()->objectName()), nullptr);
    kvtest::screenshot(*designer, QStringLiteral("reports"), QStringLiteral("designer_failed_save"));
    // The designer still holds unsaved edits; the recorder is in scope to answer any prompt that
    // closing raises.
    designer->close();
}

// The layout carries "Hello" and "Body", and the language tables carry other texts for the same
// elements. The printed page must show the latter, in whichever language is set.
TEST_F(ReportDesign, TextsFollowTheReportLanguage) {
    Report r;
    Band* d = r.band(Band::Kind::Detail);
    d->addElement(Element::Kind::Label, QStringLiteral("lblHello"))->Caption = QStringLiteral("Hello");
    Element* memo = d->addElement(Element::Kind::Memo, QStringLiteral("memoBody"));
    memo->Text = QStringLiteral("Body");
    memo->Top = 6;
    QString textsForm;
    AddReport(QStringLiteral("rptTexts"), 1, writeLayout(r), &textsForm);
    // A control row ties an element name to an ID, and the texts of both tables hang on that ID.
    const QString label = AddControl(textsForm, QStringLiteral("lblHello"), true, false);
    const QString body = AddControl(textsForm, QStringLiteral("memoBody"), true, false);
    AddText(4, 1033, label, QStringLiteral("Dear customer"));
    AddText(4, 1029, label, QStringLiteral("Vážený zákazníku"));
    // The language fills both places marked %1, so 1033 gives the key 'T1033' and the language
    // 1033. The second arg call then fills %2 and %3 in one pass.
    for (const auto& [lang, text] :
         {std::pair{1033, "Your order is ready."}, std::pair{1029, "Vaše objednávka je připravena."}})
        Exec(
            QStringLiteral("INSERT INTO _ReportTextsLang (rtlID,rtl_frcID,rtl_lngID,rtlText,rtlValid) VALUES "
                           "('T%1','%2',%1,'%3',1)")
                .arg(lang)
                .arg(body, QString::fromUtf8(text)));
    Reload();
    for (const auto& [lang, greeting, text] :
         {std::tuple{1033, "Dear customer", "Your order is ready."},
          std::tuple{1029, "Vážený zákazníku", "Vaše objednávka je připravena."}}) {
        // Both languages run on the same manager, so the second pass also shows that no text is
        // kept from the first.
        manager->SetReportLanguage(lang);
        TfrmPrintPreview* preview = manager->RunReport(true, QStringLiteral("rptTexts"), nullptr, 1, false);
        ASSERT_NE(preview, nullptr);
        QStringList texts;
        // The texts are gathered in drawing order and compared as a list, so an extra, missing or
        // swapped item fails as well.
        for (const DrawItem& item : preview->Prepared().pages[0])
            texts << preview->Prepared().textOf(item);
        EXPECT_EQ(texts, (QStringList{QString::fromUtf8(greeting), QString::fromUtf8(text)})) << lang;
        kvtest::screenshot(*preview, QStringLiteral("reports"),
                           QStringLiteral("reportpreview_texts_%1").arg(lang));
        delete preview;
    }
}

// The expected figures are counted from the tables at run time instead of being written down, so
// the test holds when forms, groups or users are added.
TEST_F(ReportDesign, TheDemoReportsRunByName) {
    TfrmPrintPreview* list =
        manager->RunReport(true, QStringLiteral("rptDemoFormsByType"), nullptr,
                           manager->ReportKind(QStringLiteral("rptDemoFormsByType")), false);
    ASSERT_NE(list, nullptr);
    std::vector<QString> counts;
    // Groups and orders by frmType because the counts are compared with the printed ones position
    // by position.
    std::unique_ptr<kvdata::DataSet> expected(DB()->CreateDataSet(
        QStringLiteral(
            "SELECT frmType,COUNT(*) FROM _Forms WHERE frmValid<>0 GROUP BY frmType ORDER BY frmType"),
        false, true));
    expected->open();
    int all = 0;
    for (expected->first(); !expected->eof(); expected->next()) {
        counts.push_back(expected->field(1)->asString());
        // The grand total is the sum of the groups: counts of 3 and 2 must print as "3", "2" and a
        // total of "5".
        all += expected->field(1)->asInteger();
    }
    std::vector<QString> printed;
    QString total;
    for (const auto& page : list->Prepared().pages) {
        for (const DrawItem& item : page) {
            // Items are recognised by the name of the element that drew them, across all pages. If
            // cntAll is never printed, total stays empty and the comparison fails.
            if (item.element == u"cntType") printed.push_back(item.text);
            if (item.element == u"cntAll") total = item.text;
        }
    }
    EXPECT_EQ(printed, counts);
    EXPECT_EQ(total, QString::number(all));
    kvtest::screenshot(*list, QStringLiteral("reports"), QStringLiteral("reportpreview_demo_list"));

    TfrmPrintPreview* letter =
        manager->RunReport(true, QStringLiteral("rptDemoGroupLetter"), nullptr,
                           manager->ReportKind(QStringLiteral("rptDemoGroupLetter")), false);
    ASSERT_NE(letter, nullptr);
    const int groups = Count(QStringLiteral("SELECT COUNT(*) FROM _UsersGroups WHERE usgType=2"));
    int codes = 0, members = 0;
    for (const auto& page : letter->Prepared().pages) {
        for (const DrawItem& item : page) {
            // A code counts only if it has an image, so an empty frame does not pass for a group's
            // QR code.
            if (item.element == u"imgQR" && !item.image.isNull()) ++codes;
            if (item.element == u"fldLogin") ++members;
        }
    }
    EXPECT_EQ(codes, groups);
    // Counts valid memberships, not users: someone in two groups of type 2 is printed twice. The
    // inner joins leave out links whose user or group row does not exist.
    EXPECT_EQ(members, Count(QStringLiteral(
                           "SELECT COUNT(*) FROM _Users2Groups G INNER JOIN _UsersGroups U ON "
                           "U.usgID=G.u2gUser_usgID INNER JOIN _UsersGroups P ON P.usgID=G.u2g_usgID WHERE "
                           "G.u2gValid<>0 AND P.usgType=2")));
    kvtest::screenshot(*letter, QStringLiteral("reports"), QStringLiteral("reportpreview_demo_letter"));
}

TEST_F(ReportDesign, RichTextsOfAKindThreeReportAreEditedBeforeTheRun) {
    Report r;
    Element* rich =
        r.band(Band::Kind::Detail)->addElement(Element::Kind::RichText, QStringLiteral("richBody"));
    rich->RichText = QStringLiteral("<p>Original text</p>");
    rich->Width = 150;
    rich->Height = 20;
    // The same layout runs as both kinds: 3 must open the text editor before printing, 1 must
    // print straight away.
    for (int kind : {3, 1}) {
        const QString name = QStringLiteral("rptRich%1").arg(kind);
        AddReport(name, kind, writeLayout(r));
        // New for each pass, so the prompts of kind 3 do not count against kind 1.
        kvtest::PromptRecorder prompts;
        prompts.Answer = mrOk;
        bool shown = false;
        // Queued before RunReport, which waits in the modal editor for kind 3. For kind 1 there is
        // no such dialog to find and shown stays false.
        QTimer::singleShot(0, [&] {
            auto* editors = qobject_cast<TfrmRtfEditors*>(QApplication::activeModalWidget());
            if (!editors) return;
            shown = true;
            QTextEdit* edit = editors->Editor(0)->TextEdit();
            edit->setFocus();
            // Moves the caret to the end so that the typing follows the original text; Ctrl+B then
            // turns on bold for it.
            QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_B, Qt::ControlModifier);
            QTest::keyClicks(edit, QStringLiteral(" and more"));
            kvtest::screenshot(*editors, QStringLiteral("reports"), QStringLiteral("rtfeditor_run"));
            QTest::keyClick(editors, Qt::Key_Return, Qt::ControlModifier);
            // Accepts the dialog directly if the shortcut left it open; otherwise RunReport would
            // keep waiting.
            if (editors->isVisible()) editors->accept();
        });
        TfrmPrintPreview* preview = manager->RunReport(true, name, nullptr, kind, false);
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(shown, kind == 3) << kind;
        const QString printed = preview->Prepared().textOf(preview->Prepared().pages[0][0]);
        // Trimmed because only the words matter here, not a line break at the end of the rich
        // text. The bold style is not part of this comparison.
        EXPECT_EQ(printed.trimmed(),
                  kind == 3 ? QStringLiteral("Original text and more") : QStringLiteral("Original text"));
        // Kind 3 without a main pipeline warns that changes cannot be saved; the run goes on.
        EXPECT_EQ(prompts.Prompts, kind == 3
                                       ? QStringList{QStringLiteral(
                                             "Sestava nema dataset, a nebude mozne provest ulozeni zmen.")}
                                       : QStringList());
        delete preview;
    }
    // The layout's own text stays: the edit was for that run only.
    EXPECT_TRUE(
        Layout(Value(QStringLiteral("SELECT repID FROM _Reports INNER JOIN _Forms ON frmID=rep_frmID WHERE "
                                    "frmName='rptRich3'")))
            .contains(QStringLiteral("Original text")));
}
