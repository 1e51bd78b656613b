// The form metadata import: a dialog with a grid of parts, an edit panel, a button and labels
// is written into _Forms, _FormView, _DataSets, _FormControls and _LangText; a second import
// changes nothing; removed and moved controls; the designers' right; one transaction.
#include "controls/editors/kvMaskEdit.h"
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridTableView.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "forms/bases/kvMDIForm.h"
#include "forms/bases/kvModalForm.h"
#include "forms/metaimport/kvFormMetaDataImporter.h"
#include "forms/metaimport/kvFormMetaImport.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "tests/forms/FormsFixture.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace kv;

namespace kvtest {

namespace {

// Builds a real dialog over a small Parts table, imports its metadata and compares the rows found
// in the metadata tables. SetUp makes the user a designer, installs a prompter that records
// questions and answers them from a queue, and builds the dialog; the tests then change the
// dialog, the rows or the user's group before importing again. Rows gives the stored controls as
// sorted text lines, which makes two imports comparable. Questions collect in prompts during a
// whole test, so an empty list proves that the user was not asked.
class MetaImportTest : public FormsFixture {
protected:
    void SetUp() override {
        FormsFixture::SetUp();
        app->ObjectGroup = kvSystemObjectGroupID;
        Exec(QStringLiteral("CREATE TABLE Parts (PartID int NOT NULL PRIMARY KEY, PartName varchar(50), "
                            "PartQty int)"));
        Exec(QStringLiteral("INSERT INTO Parts VALUES (1,'Bearing',4)"));
        // Answers are taken from the front of the queue, one for each question. With the queue
        // empty the answer is No, so an unforeseen question changes nothing but still shows up in
        // prompts.
        prompter = std::make_unique<TkvPrompterScope>([this](const TkvPrompt& APrompt) {
            prompts << APrompt.Text;
            return answers.isEmpty() ? int(mrNo) : answers.takeFirst();
        });
        Reload();
        BuildDialog();
    }
    void TearDown() override {
        // The dialog goes first because its grid view reads through source from dataSet. The
        // prompter captures this fixture and must be gone before the fixture is.
        delete dialog;
        dataSet.reset();
        prompter.reset();
        FormsFixture::TearDown();
    }

    // "dlgParts": the grid tvParts over Parts, the edit panel pnlEdit with its PartName editor
    // and label, the code editor Code with the label "Code: ", the button btnSave, a tool bar
    // and the note label lblNote.
    void BuildDialog() {
        dialog = new TkvModalForm;
        dialog->setObjectName(QStringLiteral("dlgParts"));
        dialog->setWindowTitle(QStringLiteral("Parts"));
        auto* layout = new QVBoxLayout(dialog);
        // The dataset name set below is what the import must store as dstName. The set is opened
        // before the view creates its items, since the columns come from its fields.
        dataSet.reset(DB()->CreateDataSet(QStringLiteral("SELECT * FROM Parts"), false, true));
        dataSet->name = QStringLiteral("dstParts");
        dataSet->open();
        source.setDataSet(dataSet.get());
        grid = new TkvGrid(dialog);
        grid->setObjectName(QStringLiteral("grdParts"));
        view = qobject_cast<TkvGridDBTableView*>(grid->CreateView(QStringLiteral("DB Table")));
        view->setObjectName(QStringLiteral("tvParts"));
        view->SetDataSource(&source);
        view->CreateAllItems();
        grid->GetLevels()->Add()->SetGridView(view);
        layout->addWidget(grid);
        auto* panel = new QWidget(dialog);
        panel->setObjectName(QStringLiteral("pnlEdit"));
        auto* panelLayout = new QHBoxLayout(panel);
        auto* nameLabel = new QLabel(QStringLiteral("Part name:"), panel);
        nameLabel->setObjectName(QStringLiteral("lblpnlEditPartName"));
        auto* nameEdit = new TkvDBMaskEdit(panel);
        nameEdit->setObjectName(QStringLiteral("pnlEditPartName"));
        // Ties the name editor to the dataset, so its row can be shared with the PartName column
        // of tvParts. The Code editor gets no such entry and is expected as a row without a grid
        // prefix.
        tools->DataSets.insert(nameEdit->objectName(), dataSet.get());
        auto* codeLabel = new QLabel(QStringLiteral("Code: "), panel);
        codeLabel->setObjectName(QStringLiteral("lblCode"));
        auto* codeEdit = new TkvDBMaskEdit(panel);
        codeEdit->setObjectName(QStringLiteral("Code"));
        for (QWidget* w : {static_cast<QWidget*>(nameLabel), static_cast<QWidget*>(nameEdit),
                           static_cast<QWidget*>(codeLabel), static_cast<QWidget*>(codeEdit)})
            panelLayout->addWidget(w);
        layout->addWidget(panel);
        // The ampersand marks the button's shortcut key and belongs to the stored caption: the
        // expected row reads "||btnSave|&Save".
        save = new QPushButton(QStringLiteral("&Save"), dialog);
        save->setObjectName(QStringLiteral("btnSave"));
        layout->addWidget(save);
        // Tool-bar items are no controls of the metadata.
        auto* bar = new QToolBar(dialog);
        bar->setObjectName(QStringLiteral("tbxParts"));
        auto* print = new QToolButton(bar);
        print->setObjectName(QStringLiteral("tbtPrint"));
        print->setText(QStringLiteral("Print"));
        bar->addWidget(print);
        layout->addWidget(bar);
        auto* note = new QLabel(QStringLiteral("Quantities are in pieces"), dialog);
        note->setObjectName(QStringLiteral("lblNote"));
        layout->addWidget(note);
        dialog->resize(520, 360);
    }

    QString Query(const QString& ASql) {
        QString value;
        DB()->QueryString(ASql, value);
        return value;
    }
    int Count(const QString& ASql) { return DB()->QueryInteger(ASql); }
    QString FormID() { return Query(QStringLiteral("SELECT frmID FROM _Forms WHERE frmName='dlgParts'")); }
    // "grid|form|name|caption" of every valid control row of the form, sorted.
    QStringList Rows() {
        // The conditions on type and language stand in the join, not in the WHERE clause, so a
        // control without a 1033 caption still appears, with an empty text at the end of its line.
        std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(
            Format(QStringLiteral("SELECT frcParentGrid,frcParentForm,frcFieldName,L.lntShortText FROM "
                                  "_FormControls LEFT JOIN _LangText L ON L.lntObjectID=frcID AND "
                                  "L.lnt_obtID=4 AND L.lnt_lngID=1033 WHERE frc_frvID=%s AND frcValid<>0"),
                   {VarToQuotedSQL(FormID())}),
            false, true));
        ds->open();
        QStringList rows;
        for (; !ds->eof(); ds->next())
            rows << QStringList{ds->field(0)->asString(), ds->field(1)->asString(), ds->field(2)->asString(),
                                ds->field(3)->asString()}
                        .join(QLatin1Char('|'));
        // Sorted here and not in SQL, so that the order follows the same string comparison as the
        // expected lists and not the database's collation.
        rows.sort();
        return rows;
    }
    // The identifier is looked up for each call. Before the first import the registry has none for
    // dlgParts; afterwards the lookup gives the stored one, and the import works on the existing
    // form.
    bool Import() { return ImportFormMetadata(dialog, forms->GetFormID(QStringLiteral("dlgParts"))); }

    std::unique_ptr<kvdata::DataSet> dataSet;
    kvdata::DataSource source;
    TkvModalForm* dialog = nullptr;
    TkvGrid* grid = nullptr;
    TkvGridDBTableView* view = nullptr;
    // Owned by the dialog. A test may delete it to play a removed control, since a destroyed
    // widget takes itself off its parent; the pointer must not be used after that.
    QPushButton* save = nullptr;
    QStringList prompts;
    QList<int> answers;
    std::unique_ptr<TkvPrompterScope> prompter;
};

TEST_F(MetaImportTest, FirstImportWritesTheFormItsDatasetControlsAndCaptions) {
    ASSERT_TRUE(Import()) << messages.join(QLatin1Char('\n')).toStdString();
    const QString id = FormID();
    ASSERT_EQ(id.size(), 32);
    // The first view of a form has the form's own identifier, both as its key and as its link to
    // the form. Rows relies on this when it filters frc_frvID by FormID.
    EXPECT_EQ(Count(Format(QStringLiteral("SELECT COUNT(*) FROM _FormView WHERE frvID=%s AND frv_frmID=%s"),
                           {VarToQuotedSQL(id), VarToQuotedSQL(id)})),
              1);
    // The new form belongs to the object group of the user who imported it, here the one set in
    // SetUp.
    EXPECT_EQ(
        Query(Format(QStringLiteral("SELECT frm_otgID FROM _Forms WHERE frmID=%s"), {VarToQuotedSQL(id)})),
        kvSystemObjectGroupID);
    EXPECT_EQ(Query(Format(QStringLiteral("SELECT dstName FROM _DataSets WHERE dst_frmID=%s"),
                           {VarToQuotedSQL(id)})),
              QStringLiteral("dstParts"));
    // The form's title and the name of its default view are stored under the same object
    // identifier; only lnt_obtID, 3 here and 27 below, tells them apart.
    EXPECT_EQ(Query(Format(QStringLiteral("SELECT lntShortText FROM _LangText WHERE lnt_obtID=3 AND "
                                          "lnt_lngID=1033 AND lntObjectID=%s"),
                           {VarToQuotedSQL(id)})),
              QStringLiteral("Parts"));
    EXPECT_EQ(Query(Format(QStringLiteral("SELECT lntShortText FROM _LangText WHERE lnt_obtID=27 AND "
                                          "lnt_lngID=1033 AND lntObjectID=%s"),
                           {VarToQuotedSQL(id)})),
              QStringLiteral("(1) Default"));
    // The editor of PartName shares the column's row; "lbl" labels give captions and are no
    // rows of their own; the colon and blank after "Code" are not stored.
    QStringList expected{QStringLiteral("||Code|Code"),
                         QStringLiteral("||btnSave|&Save"),
                         QStringLiteral("||lblNote|Quantities are in pieces"),
                         QStringLiteral("tvParts||PartID|PartID"),
                         QStringLiteral("tvParts||PartQty|PartQty"),
                         QStringLiteral("tvParts|pnlEdit|PartName|PartName")};
    expected.sort();
    // Six rows in all. The shared PartName row keeps the column's caption "PartName", not the
    // label's "Part name:", and the tool bar with its Print button gives no row.
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(
        Query(Format(QStringLiteral("SELECT frmLastGenID FROM _Forms WHERE frmID=%s"), {VarToQuotedSQL(id)})),
        QStringLiteral("999999999"));
    // The registry knows the new form at once.
    EXPECT_EQ(forms->GetFormID(QStringLiteral("dlgParts")), id);
}

TEST_F(MetaImportTest, ASecondImportChangesNothing) {
    ASSERT_TRUE(Import());
    const QStringList before = Rows();
    const int texts = Count(QStringLiteral("SELECT COUNT(*) FROM _LangText"));
    // Replaces the value written by the first import. If it is still 7 after the second one, that
    // import did not touch it, which it does only when something has changed.
    Exec(QStringLiteral("UPDATE _Forms SET frmLastGenID=7 WHERE frmName='dlgParts'"));
    ASSERT_TRUE(Import());
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM _LangText")), texts);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM _DataSets WHERE dstName='dstParts'")), 1);
    EXPECT_EQ(Query(QStringLiteral("SELECT frmLastGenID FROM _Forms WHERE frmName='dlgParts'")),
              QStringLiteral("7"));
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MetaImportTest, RowsOfRemovedControlsGoOnlyWhenTheUserAgrees) {
    ASSERT_TRUE(Import());
    // The identifier is read while the row exists, because the check for left-over language texts
    // needs it after the row is gone.
    const QString saveRow = Query(Format(
        QStringLiteral("SELECT frcID FROM _FormControls WHERE frcFieldName='btnSave' AND frc_frvID=%s"),
        {VarToQuotedSQL(FormID())}));
    delete save;
    // With No the import still succeeds and the row stays, so the next import finds the same
    // missing control and can ask again.
    answers = {mrNo};
    ASSERT_TRUE(Import());
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts.first().startsWith(QStringLiteral("Metadata of deleted elements located.")));
    EXPECT_TRUE(prompts.first().endsWith(QStringLiteral("Elements: 'btnSave'")));
    EXPECT_TRUE(Rows().contains(QStringLiteral("||btnSave|&Save")));

    answers = {mrYes};
    ASSERT_TRUE(Import());
    EXPECT_FALSE(Rows().contains(QStringLiteral("||btnSave|&Save")));
    // Physical deletes take the row's language texts with it.
    EXPECT_EQ(Count(Format(QStringLiteral("SELECT COUNT(*) FROM _LangText WHERE lntObjectID=%s"),
                           {VarToQuotedSQL(saveRow)})),
              0);
    EXPECT_EQ(Query(QStringLiteral("SELECT frmLastGenID FROM _Forms WHERE frmName='dlgParts'")),
              QStringLiteral("999999999"));
}

TEST_F(MetaImportTest, AColumnMovedToAnotherGridKeepsItsRowWithNewPrefixes) {
    ASSERT_TRUE(Import());
    // The row was made when the column lived in the view tvOld.
    Exec(Format(
        QStringLiteral("UPDATE _FormControls SET frcParentGrid='tvOld' WHERE frcFieldName='PartName' AND "
                       "frc_frvID=%s"),
        {VarToQuotedSQL(FormID())}));
    const int rows = Count(QStringLiteral("SELECT COUNT(*) FROM _FormControls"));
    ASSERT_TRUE(Import());
    EXPECT_TRUE(prompts.isEmpty());
    // An unchanged count together with the new prefixes shows that the existing row was updated,
    // not replaced by an additional one.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM _FormControls")), rows);
    EXPECT_TRUE(Rows().contains(QStringLiteral("tvParts|pnlEdit|PartName|PartName")));
}

TEST_F(MetaImportTest, OnlyDesignersImport) {
    // Any group but the system one will do here. Import must then return false and write no form
    // row.
    app->ObjectGroup = QStringLiteral("F00000000000000000000000000000AA");
    EXPECT_FALSE(Import());
    EXPECT_TRUE(FormID().isEmpty());
    // The hot key on the dialog asks nothing.
    dialog->show();
    dialog->activateWindow();
    QTest::keyClick(dialog, Qt::Key_F12, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_TRUE(FormID().isEmpty());
}

TEST_F(MetaImportTest, AFailingStatementLeavesNothingBehind) {
    // The dataset registration fails after the form rows were written: all of it is undone.
    Exec(QStringLiteral("CREATE TRIGGER trgRefuseDataSets ON _DataSets FOR INSERT AS BEGIN INSERT INTO Parts "
                        "(PartID) VALUES (1) END"));
    const int texts = Count(QStringLiteral("SELECT COUNT(*) FROM _LangText"));
    EXPECT_FALSE(Import());
    EXPECT_TRUE(FormID().isEmpty());
    // Looks for views whose form is missing. Such a row would remain if the view had been written
    // outside the transaction that was rolled back.
    EXPECT_EQ(
        Count(QStringLiteral("SELECT COUNT(*) FROM _FormView WHERE frvID NOT IN (SELECT frmID FROM _Forms)")),
        0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM _LangText")), texts);
    // One failure gives exactly one message, and it names the form.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(
        messages.first().startsWith(QStringLiteral("The metadata of form dlgParts could not be imported")));
}

TEST_F(MetaImportTest, TheHotKeyOnADialogAsksImportsAndOffersTheDesigner) {
    dialog->setModal(true);
    dialog->show();
    dialog->activateWindow();
    // Showing and activating take effect through events, so these must be processed before
    // ActiveImportForm can find the dialog.
    QApplication::processEvents();
    Screenshot(dialog, QStringLiteral("metaimport_dialog"));
    ASSERT_EQ(ActiveImportForm(), dialog);
    // The first answer agrees to the import, the second declines the designer offered after it.
    // Both must be queued before the key press, since the questions come while it is handled.
    answers = {mrYes, mrNo};
    QTest::keyClick(dialog, Qt::Key_F12, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_EQ(prompts[0], QStringLiteral("Do you want to import form dlgParts ?"));
    EXPECT_TRUE(prompts[1].startsWith(QStringLiteral("Form dlgParts imported successfuly.")));
    EXPECT_FALSE(FormID().isEmpty());
    EXPECT_TRUE(dialog->isVisible()); // the designer was not asked for
}

// An MDI form's window menu starts with "Localize form" for designers only.
class MenuForm : public TkvMDIForm {
public:
    // The object name serves as the form name: it appears in the question and is stored as
    // frmName.
    MenuForm() { setObjectName(QStringLiteral("frmMenuTest")); }
};

TEST_F(MetaImportTest, TheWindowMenuOfAnMdiFormOffersTheImportToDesigners) {
    struct Case {
        QString Group;
        bool Offered;
    };
    // The designer's case comes first, while prompts is still empty; that is why the first
    // recorded question can be checked by index 0 further down.
    for (const Case& c : {Case{kvSystemObjectGroupID, true},
                          Case{QStringLiteral("F00000000000000000000000000000AA"), false}}) {
        app->ObjectGroup = c.Group;
        auto* form = new MenuForm;
        ShowAsMdiChild(form);
        QApplication::processEvents();
        QApplication::processEvents();
        auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
        ASSERT_TRUE(sub);
        // value(0) gives a null pointer for an empty menu instead of failing on the index, and the
        // assertion below then reports it.
        QAction* first = sub->systemMenu()->actions().value(0);
        ASSERT_TRUE(first);
        // Comparing the match with the flag covers both cases in one line: the entry must be first
        // for a designer and must not be first for anyone else.
        EXPECT_EQ(first->text() == QStringLiteral("Localize form\tCtrl+Alt+F12"), c.Offered);
        if (c.Offered) {
            EXPECT_TRUE(sub->systemMenu()->actions().value(1)->isSeparator());
            // popup returns at once, unlike exec, so the test can go on to take the picture and
            // hide the menu.
            sub->systemMenu()->popup(sub->mapToGlobal(QPoint(4, 24)));
            QApplication::processEvents();
            Screenshot(sub->systemMenu(), QStringLiteral("metaimport_window_menu"));
            sub->systemMenu()->hide();
            // The entry imports the active form.
            answers = {mrYes, mrNo};
            first->trigger();
            EXPECT_EQ(prompts.value(0), QStringLiteral("Do you want to import form frmMenuTest ?"));
            EXPECT_FALSE(
                Query(QStringLiteral("SELECT frmID FROM _Forms WHERE frmName='frmMenuTest'")).isEmpty());
        }
        sub->close();
        QApplication::processEvents();
    }
}

} // namespace

} // namespace kvtest
