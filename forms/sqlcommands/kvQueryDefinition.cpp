/*
 * Shows a stored SQL command in a modal dialog for editing, testing and copying. It works in two
 * modes: a command owned by one record is filled from the helper and written back into it on Save,
 * while in list mode the dialog itself reads the chosen shared list from the database and saves it
 * there, and the helper receives the result. m_changed tracks unsaved user edits and triggers a
 * question before they are given up; m_loading mutes it while code fills the editors. Moving to
 * the result page runs the statement.
 */
#include "forms/sqlcommands/kvQueryDefinition.h"

#include "controls/containers/kvPC.h"
#include "controls/memo/kvSqlMemo.h"
#include "core/interfaces/kvAppInterfaces.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvStrings.h"
#include "core/util/kvWaitCursor.h"
#include "data/dataset/kvDataSet.h"
#include "forms/records/kvMultilangAdd.h"
#include "forms/sqlcommands/kvConnectionEditor.h"
#include "forms/sqlcommands/kvQueryDef.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSetModel.h"

#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

namespace {

// How many records use a stored command.
const QString kUsage =
    QStringLiteral("(SELECT COUNT(*) FROM _DataSetParams WHERE dsp_sqcID=sqcID OR dspDV_sqcID=sqcID) + "
                   "(SELECT COUNT(*) FROM "
                   "_FiltersColumn WHERE flc_sqcID=sqcID OR flcDV_sqcID=sqcID) + (SELECT COUNT(*) FROM "
                   "_NumRegDefinition WHERE "
                   "nrdDV_sqcID=sqcID) + (SELECT COUNT(*) FROM EntityExtenderItems WHERE eei_sqcID=sqcID)");
// UserRole already holds the id of the list; the next role keeps its number of uses.
constexpr int kCountRole = Qt::UserRole + 1;

QString Literal(const QVariant& AValue) {
    return AValue.isNull() || !AValue.isValid() ? QStringLiteral("NULL") : QuoteString(AValue.toString());
}
QString TextOrNull(const QString& AText) {
    return AText.trimmed().isEmpty() ? QStringLiteral("NULL") : QuoteString(AText.trimmed());
}

// Tool buttons get stretch 0 and keep their size, the other widgets share the remaining width. The
// minimum width of the label lines the rows up.
QWidget* Row(const QString& ALabel, std::initializer_list<QWidget*> AWidgets) {
    auto* panel = new QWidget;
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(ALabel);
    label->setMinimumWidth(150);
    layout->addWidget(label);
    for (QWidget* w : AWidgets)
        layout->addWidget(w, qobject_cast<QToolButton*>(w) ? 0 : 1);
    return panel;
}

QToolButton* Tool(const char* AName, const QString& AText, const QString& AHint) {
    auto* b = new QToolButton;
    b->setObjectName(QString::fromLatin1(AName));
    b->setText(AText);
    b->setToolTip(AHint);
    return b;
}

QLineEdit* Edit(const char* AName) {
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(AName));
    return e;
}

} // namespace

// The dialog edits this helper in place, so its fields hold the result on return. False does not
// prove that nothing was written: in list mode, answering Yes to the question on Cancel saves the
// list row and then still rejects.
bool TkvQueryDefHelper::Execute(quint8 AOptions, QWidget* AParent) {
    TfrmQueryDefinition dialog(this, AOptions, AParent);
    return dialog.exec() == QDialog::Accepted;
}

// Builds the widgets, fills them and connects the signals last. The helper is kept as a pointer
// and must outlive the dialog.
TfrmQueryDefinition::TfrmQueryDefinition(TkvQueryDefHelper* ADef, quint8 AOptions, QWidget* AParent)
    : TkvModalForm(AParent), m_def(ADef), m_options(AOptions) {
    setObjectName(QStringLiteral("frmQueryDefinition"));
    setWindowTitle(tr("SQL query definition"));
    m_loading = true;

    edMasterPart = Edit("pnlMDPartsqcMasterMDPart");
    edDetailPart = Edit("pnlMDPartsqcDetailMDPart");
    pnlMDPart = new QWidget;
    auto* md = new QVBoxLayout(pnlMDPart);
    md->setContentsMargins(0, 0, 0, 0);
    md->addWidget(Row(tr("Master #MDPART#"), {edMasterPart}));
    md->addWidget(Row(tr("Detail #MDPART#"), {edDetailPart}));

    cboConnection = new QComboBox;
    cboConnection->setObjectName(QStringLiteral("pnlConnectionsqc_conID"));
    spbEditConn = Tool("spbEditConn", QStringLiteral("…"), tr("Edit connection"));
    pnlConnection = Row(tr("Connection"), {cboConnection, spbEditConn});

    cboList = new QComboBox;
    cboList->setObjectName(QStringLiteral("pnlListsqcID"));
    spbAdd = Tool("spbAdd", QStringLiteral("+"), tr("Create new"));
    spbEdit = Tool("spbEdit", QStringLiteral("✎"), tr("Edit current"));
    spbDel = Tool("spbDel", QStringLiteral("−"), tr("Delete current"));
    spbCopy = Tool("spbCopy", tr("Copy"), tr("Copy from current"));
    pnlList = Row(tr("Lists"), {cboList, spbAdd, spbEdit, spbDel, spbCopy});

    edListFields = Edit("pnlListFieldssqcListFields");
    edListWidths = Edit("pnlListFieldssqcListWidths");
    pnlListFields =
        Row(tr("List Fields"), {edListFields, new QLabel(tr("Widths (in pixels)")), edListWidths});
    edKeyField = Edit("pnlKeyFieldsqcKeyField");
    edDefParams = Edit("pnlParamssqcDefParams");

    edSQL = new TkvSqlMemo; // SQL styling, comments and the completion words
    edSQL->setObjectName(QStringLiteral("edSQL"));
    edSQL->setFont(QFont(QStringLiteral("Monospace")));
    grdResult = new QTableView;
    grdResult->setObjectName(QStringLiteral("grdResult"));
    pgcMain = new TkvPageControl;
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    tabSQL = pgcMain->AddSheet(tr("SQL Query"));
    tabSQL->setObjectName(QStringLiteral("tabSQL"));
    auto* sqlLayout = new QVBoxLayout(tabSQL);
    sqlLayout->setContentsMargins(1, 1, 1, 1);
    sqlLayout->addWidget(edSQL);
    tabResult = pgcMain->AddSheet(tr("SQL Query Result"));
    tabResult->setObjectName(QStringLiteral("tabResult"));
    auto* resultLayout = new QVBoxLayout(tabResult);
    resultLayout->setContentsMargins(1, 1, 1, 1);
    resultLayout->addWidget(grdResult);

    btnOK = new QPushButton(tr("Save"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnDelete = new QPushButton(tr("Clear"));
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnCancel = new QPushButton(tr("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCopy = new QPushButton(tr("Fill params and copy to clipboard"));
    btnCopy->setObjectName(QStringLiteral("btnCopy"));
    // Without this, Enter in an editor could press one of the buttons, as QPushButton is
    // auto-default inside a dialog.
    for (QPushButton* b : {btnOK, btnDelete, btnCancel, btnCopy})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnCopy);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnDelete);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlMDPart);
    layout->addWidget(pnlConnection);
    layout->addWidget(pnlList);
    layout->addWidget(pnlListFields);
    layout->addWidget(Row(tr("Key field name"), {edKeyField}));
    layout->addWidget(Row(tr("Test values of parameters"), {edDefParams}));
    layout->addWidget(pgcMain, 1);
    layout->addLayout(buttons);
    resize(760, 560);

    // The options decide which rows appear; hidden editors still exist and are read when saving.
    // The master and detail parts never appear in list mode.
    pnlList->setVisible(ListMode());
    pnlListFields->setVisible(ListMode());
    pnlConnection->setVisible(m_options & optConnection);
    pnlMDPart->setVisible((m_options & optMasterDetail) && !ListMode());

    LoadConnections();
    // A list is read from the database by its id, a command of a single record from the helper,
    // which may hold changes not yet saved.
    if (ListMode()) {
        LoadLists(m_def->CommandID.toString());
        LoadListCommand();
    } else {
        cboConnection->setCurrentIndex(
            std::max(0, int(cboConnection->findData(m_def->ConnectionID.toString()))));
        edKeyField->setText(m_def->KeyField);
        edMasterPart->setText(m_def->MasterPart);
        edDetailPart->setText(m_def->DetailPart);
        edDefParams->setText(m_def->DefaultParams);
        edSQL->setPlainText(m_def->Statement);
    }
    if (m_options & optReadOnly) {
        for (QWidget* w : std::initializer_list<QWidget*>{
                 cboList, spbAdd, spbEdit, spbDel, spbCopy, cboConnection, spbEditConn, edKeyField,
                 edListFields, edListWidths, edMasterPart, edDetailPart, btnOK, btnDelete})
            w->setEnabled(false);
        // Read-only rather than disabled, so the statement can still be selected. The test values
        // and the copy button also stay usable.
        edSQL->setReadOnly(true);
    }

    auto changed = [this] {
        if (!m_loading) Changed();
    };
    // textEdited fires for typing only, not for setText. The signals connected below also fire
    // when code sets a value, so for them the m_loading test in the lambda is essential.
    for (QLineEdit* e : {edMasterPart, edDetailPart, edListFields, edListWidths, edKeyField, edDefParams})
        connect(e, &QLineEdit::textEdited, this, changed);
    connect(edSQL, &QPlainTextEdit::textChanged, this, changed);
    connect(cboConnection, &QComboBox::currentIndexChanged, this, changed);
    // Choosing another list replaces the content of the editors with its stored row, which counts
    // as unchanged.
    connect(cboList, &QComboBox::currentIndexChanged, this, [this] {
        if (m_loading) return;
        LoadListCommand();
        m_changed = false;
    });
    connect(btnOK, &QPushButton::clicked, this, &TfrmQueryDefinition::btnOKClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmQueryDefinition::btnDeleteClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmQueryDefinition::reject);
    connect(btnCopy, &QPushButton::clicked, this, &TfrmQueryDefinition::btnCopyClick);
    connect(spbAdd, &QToolButton::clicked, this, &TfrmQueryDefinition::spbAddClick);
    connect(spbEdit, &QToolButton::clicked, this, &TfrmQueryDefinition::spbEditClick);
    connect(spbDel, &QToolButton::clicked, this, &TfrmQueryDefinition::spbDelClick);
    connect(spbCopy, &QToolButton::clicked, this, &TfrmQueryDefinition::spbCopyClick);
    connect(spbEditConn, &QToolButton::clicked, this, [this] {
        const QString id = cboConnection->currentData().toString();
        if (!id.isEmpty()) TfrmEditConnection::EditConnectionByID(id, this);
    });
    // Setting AAllow to false keeps the current page open, which happens when the test query
    // fails.
    pgcMain->OnPageChanging = [this](TkvPageControl*, TkvTabSheet* ANewPage, bool& AAllow) {
        AAllow = PageChanging(ANewPage);
    };
    // Leaving unsaved list edits by dropping the list down asks first.
    cboList->installEventFilter(this);
    for (QLineEdit* e : {edMasterPart, edDetailPart, edListFields, edListWidths, edKeyField, edDefParams})
        e->installEventFilter(this);
    edSQL->setFocus();
    m_loading = false;
    m_changed = false;
}

// The model is a member and is destroyed before the base class deletes the child widgets, so the
// grid has to let go of it first.
TfrmQueryDefinition::~TfrmQueryDefinition() {
    grdResult->setModel(nullptr);
}

bool TfrmQueryDefinition::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // Asks before the list opens or the arrow keys move the choice. Returning true swallows the
    // event; after No, or Yes with a successful save, m_changed is false and the event goes on to
    // the combo box.
    if (AWatched == cboList && m_changed &&
        (AEvent->type() == QEvent::MouseButtonPress ||
         (AEvent->type() == QEvent::KeyPress && (static_cast<QKeyEvent*>(AEvent)->key() == Qt::Key_Down ||
                                                 static_cast<QKeyEvent*>(AEvent)->key() == Qt::Key_Up ||
                                                 static_cast<QKeyEvent*>(AEvent)->key() == Qt::Key_F4))))
        return !AskSaveListEdits(); // cancelled: the list stays closed
    // Enter moves to the next editor; in the statement it makes a new line.
    if (AEvent->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(AWatched)) {
        const int key = static_cast<QKeyEvent*>(AEvent)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Returning true keeps the key from the line edit and the dialog, so Enter changes the
            // focus and does nothing else.
            focusNextChild();
            return true;
        }
    }
    return TkvModalForm::eventFilter(AWatched, AEvent);
}

void TfrmQueryDefinition::LoadConnections() {
    cboConnection->clear();
    // The blank entry stands for the main database; its empty id is turned into NULL or a null
    // variant when saved.
    cboConnection->addItem(QString(), QString());
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(
        QStringLiteral("SELECT conID,conCode FROM _Connections WHERE conValid<>0 ORDER BY conCode"), false,
        true));
    ds->open();
    for (ds->first(); !ds->eof(); ds->next())
        cboConnection->addItem(ds->fieldByName(QStringLiteral("conCode")).asString(),
                               ds->fieldByName(QStringLiteral("conID")).asString().trimmed());
}

// Refills the combo box and selects AChoose, but does not load the command of that list; callers
// follow with LoadListCommand when the editors should change.
void TfrmQueryDefinition::LoadLists(const QString& AChoose) {
    // The former value is restored at the end instead of false, so a call during construction does
    // not end the loading state early.
    const bool loading = m_loading;
    m_loading = true;
    // The usage count is selected twice, once inside the caption, as in "Orders (3)", and once as
    // a number for the delete check. The LEFT JOIN keeps lists that have no name in the user's
    // language.
    QString sql =
        Format(QStringLiteral("SELECT S.sqcID,L.lntShortText + ' (' + CONVERT(varchar(10),%s) + ')' AS "
                              "lntShortText, %s AS Cnt FROM _SqlCommands S LEFT JOIN _LangText L ON "
                              "lnt_obtID=24 AND lnt_lngID=%d AND S.sqcID=L.lntObjectID WHERE S.sqcList=1 AND "
                              "S.sqcValid<>0"),
               {kUsage, kUsage, App() ? App()->GetLangID() : 0});
    // When connections cannot be chosen, only lists of the main database are offered, plus the
    // command the helper already refers to. With no command the literal is NULL, the comparison
    // with it is never true and only the first condition counts.
    if (!(m_options & optConnection))
        sql += QStringLiteral(" AND (S.sqc_conID IS NULL OR S.sqcID=%1)").arg(Literal(m_def->CommandID));
    sql += QStringLiteral(" ORDER BY L.lntShortText");
    cboList->clear();
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(sql, false, true));
    ds->open();
    for (ds->first(); !ds->eof(); ds->next()) {
        cboList->addItem(ds->fieldByName(QStringLiteral("lntShortText")).asString(),
                         ds->fieldByName(QStringLiteral("sqcID")).asString().trimmed());
        cboList->setItemData(cboList->count() - 1, ds->fieldByName(QStringLiteral("Cnt")).asInteger(),
                             kCountRole);
    }
    // An id missing from the result gives -1, so no list is chosen.
    cboList->setCurrentIndex(AChoose.isEmpty() ? -1 : cboList->findData(AChoose.trimmed()));
    const bool any = cboList->count() > 0;
    if (!(m_options & optReadOnly))
        for (QToolButton* b : {spbEdit, spbDel, spbCopy})
            b->setEnabled(any);
    m_loading = loading;
}

QString TfrmQueryDefinition::ChosenListID() const {
    return cboList->currentIndex() < 0 ? QString() : cboList->currentData().toString();
}

// Fills the editors from the stored row of the chosen list and sets the delete button by the usage
// count kept with the entry. The row is read afresh, so edits not saved are overwritten.
void TfrmQueryDefinition::LoadListCommand() {
    const bool loading = m_loading;
    m_loading = true;
    const QString id = ChosenListID();
    if (!id.isEmpty()) {
        std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(
            QStringLiteral("SELECT * FROM [_SqlCommands] WHERE sqcID=") + QuoteString(id), false, true));
        ds->open();
        if (!ds->isEmpty()) {
            ds->first();
            auto text = [&](const char* AName) {
                return ds->fieldByName(QString::fromLatin1(AName)).asString();
            };
            // A connection that is no longer valid is not in the combo box, so findData gives -1
            // and the blank entry is shown.
            cboConnection->setCurrentIndex(
                std::max(0, int(cboConnection->findData(text("sqc_conID").trimmed()))));
            edKeyField->setText(text("sqcKeyField"));
            edListFields->setText(text("sqcListFields"));
            edListWidths->setText(text("sqcListWidths"));
            edDefParams->setText(text("sqcDefParams"));
            edSQL->setPlainText(text("sqcCommand"));
        }
    }
    // A list still in use cannot be deleted.
    if (!(m_options & optReadOnly))
        spbDel->setEnabled(!id.isEmpty() && cboList->currentData(kCountRole).toInt() == 0);
    m_loading = loading;
}

// Runs the statements of AWork as one transaction and turns an exception into a message and false,
// so callers only test the result.
bool TfrmQueryDefinition::Write(const std::function<void()>& AWork) {
    try {
        DB()->RunInTransaction([&] {
            AWork();
            return true;
        });
        return true;
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        return false;
    }
}

bool TfrmQueryDefinition::SaveListCommand() {
    const QString id = ChosenListID();
    // Nothing to save counts as success, so callers go on in the same way as after a write.
    if (!m_changed || id.isEmpty()) {
        m_changed = false;
        return true;
    }
    const QString connection = cboConnection->currentData().toString();
    const bool ok = Write([&] {
        DB()->ExecSQL(
            Format(
                QStringLiteral("UPDATE _SqlCommands SET sqc_conID=%s,sqcCommand=%s,sqcKeyField=%s,"
                               "sqcMasterPart=%s,sqcDetailPart=%s,sqcDefParams=%s,%ssqcLastUpdated=GETDATE() "
                               "WHERE sqcID=%s"),
                {connection.isEmpty() ? QStringLiteral("NULL") : QuoteString(connection),
                 TextOrNull(edSQL->toPlainText()), QuoteString(edKeyField->text().trimmed()),
                 QuoteString(edMasterPart->text().trimmed()), QuoteString(edDetailPart->text().trimmed()),
                 QuoteString(edDefParams->text().trimmed()),
                 Format(QStringLiteral("sqcListFields=%s,sqcListWidths=%s,"),
                        {QuoteString(edListFields->text().trimmed()),
                         QuoteString(edListWidths->text().trimmed())}),
                 QuoteString(id)}),
            true, true);
    });
    // After a failed write the flag stays set, so the edits still count as unsaved.
    if (ok) m_changed = false;
    return ok;
}

// True means the caller may go on: nothing was unsaved, the edits were saved, or the user gave
// them up. Cancel and a failed save both give false.
bool TfrmQueryDefinition::AskSaveListEdits() {
    if (!m_changed) return true;
    const int answer = Prompt(tr("Do you want to save changes?"), mtConfirmation, {mbYes, mbNo, mbCancel});
    if (answer == mrCancel) return false;
    if (answer == mrYes && !SaveListCommand()) return false;
    m_changed = false;
    return true;
}

bool TfrmQueryDefinition::CheckFilled() {
    if (edSQL->toPlainText().trimmed().isEmpty()) {
        Prompt(QStringLiteral("Item '%1' must be filled!").arg(pgcMain->tabText(0)), mtInformation, {mbOK});
        return false;
    }
    if (!(m_options & optNoKeyField) && edKeyField->text().trimmed().isEmpty()) {
        Prompt(QStringLiteral("Item '%1' must be filled!").arg(tr("Key field name")), mtInformation, {mbOK});
        return false;
    }
    return true;
}

// Checks, stores and closes. In list mode the row is written here at once; otherwise only the
// helper changes, and its own Save writes the row later.
void TfrmQueryDefinition::btnOKClick() {
    if (!CheckFilled()) return;
    if (ListMode()) {
        if (!SaveListCommand()) return;
        const QString id = ChosenListID();
        m_def->CommandID = id.isEmpty() ? QVariant() : QVariant(id);
    } else {
        if (m_def->CommandID.isNull() || !m_def->CommandID.isValid())
            m_def->CommandID =
                m_def->PendingDeleteID.isEmpty() ? GuidWithoutDashes() : m_def->PendingDeleteID;
        m_def->MarkDeleted(false);
        // An earlier change not yet saved must survive a second visit in which nothing is edited,
        // hence the OR.
        m_def->Modified = m_def->Modified || m_changed;
    }
    m_def->Statement = edSQL->toPlainText().trimmed();
    m_def->DefaultParams = edDefParams->text().trimmed();
    m_def->MasterPart = edMasterPart->text().trimmed();
    m_def->DetailPart = edDetailPart->text().trimmed();
    m_def->KeyField = edKeyField->text().trimmed();
    const QString connection = cboConnection->currentData().toString();
    m_def->ConnectionID = connection.isEmpty() ? QVariant() : QVariant(connection);
    m_changed = false;
    TkvModalForm::accept();
}

// In list mode only the owner's link to the list goes, as other records may use the same list.
// Otherwise the command is marked, and its row is removed when ApplyDelete runs.
void TfrmQueryDefinition::btnDeleteClick() {
    if (ListMode()) {
        m_def->Clear(false);
        m_def->CommandID = QVariant();
    } else {
        m_def->MarkDeleted(true);
    }
    m_changed = false;
    TkvModalForm::accept();
}

// Closing without saving asks first when something changed. Cancel in that question keeps the
// dialog open, No drops the edits.
void TfrmQueryDefinition::reject() {
    if (m_changed && !(m_options & optReadOnly)) {
        const int answer =
            Prompt(tr("Do you want to save changes?"), mtConfirmation, {mbYes, mbNo, mbCancel});
        if (answer == mrCancel) return;
        if (answer == mrYes) {
            if (ListMode()) {
                // A failed save keeps the dialog open. After a successful one the dialog still
                // ends as rejected, so the helper is left as it was.
                if (!SaveListCommand()) return;
            } else {
                btnOKClick(); // its checks keep the dialog open when they fail
                // btnOKClick has already accepted the dialog if it succeeded, so the base reject
                // must not follow.
                return;
            }
        }
    }
    TkvModalForm::reject();
}

void TfrmQueryDefinition::RunTestQuery() {
    // Released in the order of use: the grid shows the model, the model reads the dataset, and the
    // dataset may run on the factory. Another order would leave one of them with a dangling
    // pointer for a while.
    grdResult->setModel(nullptr);
    m_resultModel.reset();
    m_result.reset();
    m_factory.reset();
    const QString connection = cboConnection->currentData().toString();
    if (!connection.isEmpty()) m_factory = DB()->CreateConnectionFactory(connection);
    QString text = edSQL->toPlainText();
    // The master part goes in before the macros are expanded, so macros inside it are expanded
    // too.
    text.replace(QStringLiteral("#MDPART#"), edMasterPart->text(), Qt::CaseInsensitive);
    if (Tools()) text = Tools()->ExpandMacros(text, nullptr, true);
    m_result = std::make_unique<TkvDataSet>(QString(), QString(), false, 0, QString(), true, m_factory.get());
    m_result->SetSQL(text);
    // The test values must be set before the dataset is opened.
    if (!edDefParams->text().trimmed().isEmpty()) m_result->DS()->SetParams(edDefParams->text().trimmed());
    m_result->GetDataSet()->open();
    m_resultModel = std::make_unique<kvdata::DataSetModel>(m_result->GetDataSet());
    grdResult->setModel(m_resultModel.get());
}

// Each move to the result page runs the query again with the current text. An error is shown, and
// false keeps the user on the page with the statement.
bool TfrmQueryDefinition::PageChanging(TkvTabSheet* ANewPage) {
    if (ANewPage != tabResult) return true;
    try {
        TkvWaitCursor wait;
        RunTestQuery();
        return true;
    } catch (const std::exception& e) {
        Prompt(QString::fromUtf8(e.what()), mtError, {mbOK});
        return false;
    }
}

// Prepares the text as RunTestQuery does but opens nothing: the temporary dataset only serves to
// fill in the parameters and return the finished SQL.
QString TfrmQueryDefinition::FinalStatement() {
    QString text = edSQL->toPlainText();
    text.replace(QStringLiteral("#MDPART#"), edMasterPart->text(), Qt::CaseInsensitive);
    if (Tools()) text = Tools()->ExpandMacros(text, nullptr, true);
    TkvDataSet temp(text, QString(), false, 0, QString(), true);
    if (!edDefParams->text().trimmed().isEmpty()) temp.DS()->SetParams(edDefParams->text().trimmed());
    return temp.DS()->GetFinalSQL();
}

void TfrmQueryDefinition::btnCopyClick() {
    try {
        QGuiApplication::clipboard()->setText(FinalStatement());
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

// Creates an empty list: its row has only an id, a time and flags, and the statement comes later
// through the editors and SaveListCommand.
void TfrmQueryDefinition::spbAddClick() {
    if (!AskSaveListEdits()) return;
    TfrmMultilangAdd names(this);
    names.setWindowTitle(tr("Selection name"));
    // Kept in step with the names dialog: the language at index i belongs to names.Text(i).
    QList<int> languages;
    kvdata::DataSet* langs = DB()->GetLanguages();
    for (langs->first(); !langs->eof(); langs->next()) {
        languages << langs->fieldByName(QStringLiteral("lngID")).asInteger();
        names.AddLanguage(langs->fieldByName(QStringLiteral("lngLangCode")).asString());
    }
    if (names.exec() != QDialog::Accepted) return;
    const QString id = GuidWithoutDashes();
    // One transaction, so that no list remains without its name rows when an insert fails.
    const bool ok = Write([&] {
        DB()->ExecSQL(
            QStringLiteral("INSERT INTO _SqlCommands(sqcID,sqcLastUpdated,sqcValid,sqcList)VALUES(%1,"
                           "GETDATE(),1,1)")
                .arg(QuoteString(id)),
            true, true);
        for (int i = 0; i < languages.size(); ++i)
            DB()->ExecSQL(
                Format(QStringLiteral("INSERT INTO [_LangText] (lnt_obtID,lnt_lngID,lntObjectID,lntShortcut,"
                                      "lntShortText,lntLongText,lntLastUpdated) VALUES "
                                      "(%s,%d,%s,%s,%s,%s,GETDATE())"),
                       {QStringLiteral("24"), languages[i], QuoteString(id), QStringLiteral("NULL"),
                        TextOrNull(names.Text(i)), QStringLiteral("NULL")}),
                true, true);
    });
    if (!ok) return;
    // LoadLists mutes the combo box signal while it selects the new entry, so the command has to
    // be loaded by hand.
    LoadLists(id);
    LoadListCommand();
    m_changed = false;
}

void TfrmQueryDefinition::spbEditClick() {
    const QString id = ChosenListID();
    if (id.isEmpty()) return;
    // The stored names by language. contains() later separates a language with an empty name from
    // one without a row.
    QHash<int, QString> current;
    {
        std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(
            QStringLiteral(
                "SELECT lnt_lngID,lntShortText FROM _LangText WHERE lntObjectID=%1 AND lnt_obtID=24")
                .arg(QuoteString(id)),
            false, true));
        ds->open();
        for (ds->first(); !ds->eof(); ds->next())
            current.insert(ds->fieldByName(QStringLiteral("lnt_lngID")).asInteger(),
                           ds->fieldByName(QStringLiteral("lntShortText")).asString());
    }
    TfrmMultilangAdd names(this);
    names.setWindowTitle(tr("Selection name"));
    QList<int> languages;
    kvdata::DataSet* langs = DB()->GetLanguages();
    for (langs->first(); !langs->eof(); langs->next()) {
        const int lang = langs->fieldByName(QStringLiteral("lngID")).asInteger();
        languages << lang;
        names.AddLanguage(langs->fieldByName(QStringLiteral("lngLangCode")).asString(), current.value(lang));
    }
    if (names.exec() != QDialog::Accepted) return;
    const bool ok = Write([&] {
        for (int i = 0; i < languages.size(); ++i) {
            const QString text = names.Text(i);
            if (current.contains(languages[i])) {
                if (current.value(languages[i]).compare(text, Qt::CaseInsensitive) == 0) continue;
                DB()->ExecSQL(
                    Format(QStringLiteral("UPDATE _LangText SET lntShortText=%s,lntLastUpdated=GETDATE() "
                                          "WHERE lntObjectID=%s AND lnt_obtID=24 AND lnt_lngID=%d"),
                           {QuoteString(text), QuoteString(id), languages[i]}),
                    true, true);
            } else {
                DB()->ExecSQL(
                    Format(QStringLiteral("INSERT INTO _LangText (lnt_obtID,lnt_lngID,lntObjectID,"
                                          "lntShortText,lntLastUpdated) VALUES (24,%d,%s,%s,GETDATE())"),
                           {languages[i], QuoteString(id), QuoteString(text)}),
                    true, true);
            }
        }
    });
    // Only the captions are refreshed. The editors and m_changed stay, so edits of the command
    // itself are not lost by renaming.
    if (ok) LoadLists(id);
}

void TfrmQueryDefinition::spbDelClick() {
    const QString id = ChosenListID();
    // The count kept with the entry also covers _NumRegDefinition, which DeleteListCommand does
    // not query, so this test is needed besides the one there.
    if (id.isEmpty() || cboList->currentData(kCountRole).toInt() != 0) return;
    QString error;
    if (!DeleteListCommand(DB(), id, &error)) {
        // An empty error means the user answered No, which needs no message.
        if (!error.isEmpty()) ShowError(error);
        return;
    }
    // Returns to the command the helper refers to; if that was the deleted one, findData gives -1
    // and nothing is selected.
    LoadLists(m_def->CommandID.toString());
    LoadListCommand();
    m_changed = false;
}

void TfrmQueryDefinition::spbCopyClick() {
    const QString source = ChosenListID();
    // The copy is made from the stored row, so pending edits have to be saved or dropped first.
    if (source.isEmpty() || !AskSaveListEdits()) return;
    const QString id = GuidWithoutDashes();
    const bool ok = Write([&] {
        DB()->ExecSQL(
            Format(QStringLiteral("INSERT INTO _SqlCommands(sqcID,sqcCommand,sqcKeyField,sqcListFields,"
                                  "sqcListWidths,sqc_conID,sqcDefParams,sqcList,sqcValid,sqcLastUpdated)"
                                  "SELECT %s,sqcCommand,sqcKeyField,sqcListFields,sqcListWidths,sqc_conID,"
                                  "sqcDefParams,1,1,GETDATE() FROM _SqlCommands WHERE sqcID=%s"),
                   {QuoteString(id), QuoteString(source)}),
            true, true);
        // A name row is copied for each language that has one, "Orders" becoming "Orders - copy".
        DB()->ExecSQL(
            Format(QStringLiteral("INSERT INTO _LangText(lnt_obtID,lnt_lngID,lntObjectID,lntShortText,"
                                  "lntLastUpdated)SELECT lnt_obtID,lnt_lngID,%s,lntShortText + ' - copy',"
                                  "GETDATE() FROM _LangText WHERE lnt_obtID=24 AND lntObjectID=%s"),
                   {QuoteString(id), QuoteString(source)}),
            true, true);
    });
    if (!ok) return;
    LoadLists(id);
    LoadListCommand();
    m_changed = false;
}

} // namespace kv
