/*
 * Three modal dialogs edit texts kept per language: the names of one object, the comments of one
 * object, and a source and target translation grid for many objects. Each one loads from
 * LangTextStore into a table, lets the user edit or import there, and writes back when accepted; a
 * failed write shows the message and leaves the dialog open. The two text dialogs also keep the
 * loaded state, so that a successful save can log old and new texts by language. In the tables, a
 * language row is identified by an id in a hidden last column.
 */
#include "forms/langtexts/kvLangEditDialogs.h"

#include "core/interfaces/kvAppInterfaces.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvTypes.h"
#include "core/util/kvWaitCursor.h"
#include "forms/langtexts/kvLangTextStore.h"
#include "forms/langtexts/kvTranslationSheet.h"
#include "forms/records/kvGridEdit.h"
#include "platform/data/DataSet.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextStream>
#include <QVBoxLayout>

namespace kv {

using namespace langtexts;

namespace {

// The copy buffer of the language-text editors: which columns and the texts per language row.
struct CopyBuffer {
    // Columns and each row's text list run in parallel: the text at position i belongs to the
    // column at position i.
    QList<int> Columns;
    QList<QPair<int, QStringList>> Rows; // language id, texts of the columns
};
// One buffer serves the whole process, so columns copied in the dialog of one object can be pasted
// in that of another.
CopyBuffer& Buffer() {
    static CopyBuffer buffer;
    return buffer;
}
// The longest texts the buffer keeps per column: shortcut, name, note.
int BufferLimit(int AColumn) {
    return AColumn == TfrmLngEditLocal::colShortcut ? 15 : AColumn == TfrmLngEditLocal::colName ? 100 : 255;
}

QPushButton* Button(const QString& AText, const char* AName) {
    auto* b = new QPushButton(AText);
    b->setObjectName(QString::fromLatin1(AName));
    // Push buttons in a dialog are auto-default otherwise, and Enter pressed in a grid could then
    // click one of them.
    b->setAutoDefault(false);
    return b;
}

// A position without an item reads as an empty text, so callers need no null test.
QString Cell(QTableWidget* AGrid, int ARow, int AColumn) {
    const QTableWidgetItem* item = AGrid->item(ARow, AColumn);
    return item ? item->text() : QString();
}

// Puts a new item in place instead of changing the old one; the table owns the new item and
// deletes the one it replaces. A cell that is not editable can still be selected and copied.
void SetCell(QTableWidget* AGrid, int ARow, int AColumn, const QString& AText, bool AEditable = true) {
    auto* item = new QTableWidgetItem(AText);
    if (!AEditable) item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    AGrid->setItem(ARow, AColumn, item);
}

// A grid with one row per language: the code fixed in column 0, the id hidden in the last column.
QTableWidget* LanguageGrid(const QStringList& AHeaders, const QList<TkvLanguage>& ALanguages) {
    auto* grid = new QTableWidget(int(ALanguages.size()), int(AHeaders.size()));
    grid->setHorizontalHeaderLabels(AHeaders);
    grid->verticalHeader()->hide();
    // The dialogs read the id back through their colLangID, so that constant must equal the index
    // of the last header: 4 for the five headers of the text editor, 3 for the four of the comment
    // editor.
    grid->setColumnHidden(int(AHeaders.size()) - 1, true);
    grid->setColumnWidth(0, 80);
    for (int row = 0; row < ALanguages.size(); ++row) {
        SetCell(grid, row, 0, ALanguages[row].Code, false);
        SetCell(grid, row, int(AHeaders.size()) - 1, QString::number(ALanguages[row].ID), false);
    }
    return grid;
}

// A page of a grid above a row of buttons: ALeft at the left edge, ARight at the right.
QWidget* GridPage(QTableWidget* AGrid, std::initializer_list<QPushButton*> ALeft,
                  std::initializer_list<QPushButton*> ARight) {
    // The page and buttons start without a parent. The layouts hand them to the page, and the
    // caller's own layout takes over the page.
    auto* page = new QWidget;
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : ALeft)
        buttons->addWidget(b);
    buttons->addStretch();
    for (QPushButton* b : ARight)
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(AGrid, 1);
    layout->addLayout(buttons);
    return page;
}

// Adds a log entry when the texts (shortcut, name, note) changed; a new row logs empty old texts.
void LogChange(TkvLangTextLog& ALog, const QString& AObjectID, int ALangID, const QStringList& AOld,
               const QStringList& ANew) {
    // value() yields an empty text past the end of a list, so an empty list of old texts compares
    // like three empty ones.
    if (AOld.value(0) == ANew.value(0) && AOld.value(1) == ANew.value(1) && AOld.value(2) == ANew.value(2))
        return;
    if (AOld.join(QString()).isEmpty() && ANew.join(QString()).isEmpty()) return;
    TkvLangTextLogItem* item = ALog.Add();
    item->ObjectID = AObjectID;
    // The log entry takes the language id as 16 bits, so ids must not exceed 32767.
    item->LangID = qint16(ALangID);
    item->OldShortcut = AOld.value(0);
    item->NewShortcut = ANew.value(0);
    item->OldShortText = AOld.value(1);
    item->NewShortText = ANew.value(1);
    item->OldLongText = AOld.value(2);
    item->NewLongText = ANew.value(2);
}

// Always returns false, so a catch block can show the message and report failure in one statement.
bool Failed(const std::exception& AError) {
    ShowError(QString::fromUtf8(AError.what()));
    return false;
}

} // namespace

QList<TkvLanguage> ActiveLanguages() {
    QList<TkvLanguage> out;
    // The loop moves the cursor of the dataset that DB() hands out and leaves it at the end.
    // Callers therefore copy the list once and do not walk the dataset themselves.
    kvdata::DataSet* langs = DB()->GetLanguages();
    for (langs->first(); !langs->eof(); langs->next())
        out << TkvLanguage{langs->fieldByName(QStringLiteral("lngID")).asInteger(),
                           langs->fieldByName(QStringLiteral("lngLangCode")).asString().trimmed()};
    return out;
}

// --- the texts of one object ----------------------------------------------------------------

TfrmLngEditLocal::TfrmLngEditLocal(QWidget* AParent) : TkvModalForm(AParent) {
    setObjectName(QStringLiteral("frmLngEditLocal"));
    setWindowTitle(tr("Edit Language Mutations"));
    const QList<TkvLanguage> languages = ActiveLanguages();
    const QStringList headers = {tr("Language"), tr("Shortcut"), tr("Name"), tr("Note"),
                                 QStringLiteral("ID")};
    // Both grids are built from the same list, so row n is the same language in each. AcceptImport
    // relies on this when it copies by row number.
    grdLang = LanguageGrid(headers, languages);
    grdLang->setObjectName(QStringLiteral("grdLang"));
    grdImport = LanguageGrid(headers, languages);
    grdImport->setObjectName(QStringLiteral("grdImport"));
    for (QTableWidget* grid : {grdLang, grdImport}) {
        grid->setColumnWidth(colShortcut, 120);
        grid->setColumnWidth(colName, 220);
        grid->horizontalHeader()->setStretchLastSection(false);
        grid->horizontalHeader()->setSectionResizeMode(colNote, QHeaderView::Stretch);
    }
    // A click on a header selects whole columns (several with Ctrl); on a cell, cells again.
    connect(grdLang->horizontalHeader(), &QHeaderView::sectionPressed, this,
            [this] { grdLang->setSelectionBehavior(QAbstractItemView::SelectColumns); });
    connect(grdLang, &QTableWidget::cellPressed, this,
            [this] { grdLang->setSelectionBehavior(QAbstractItemView::SelectItems); });
    grdLang->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* copy = new QAction(tr("Copy"), grdLang);
    copy->setObjectName(QStringLiteral("actCopy"));
    auto* paste = new QAction(tr("Paste"), grdLang);
    paste->setObjectName(QStringLiteral("actPaste"));
    grdLang->addAction(copy);
    grdLang->addAction(paste);
    connect(copy, &QAction::triggered, this, &TfrmLngEditLocal::CopyColumns);
    connect(paste, &QAction::triggered, this, &TfrmLngEditLocal::PasteColumns);
    // Gives CopyToAll and the first paste a current row without the user having to click first.
    if (!languages.isEmpty()) grdLang->setCurrentCell(0, colNote);

    QPushButton* btnCopyAll = Button(tr("Copy to all from current"), "btnCopyAll");
    QPushButton* btnImport = Button(tr("Import Language Mutations"), "btnImport");
    QPushButton* btnOk = Button(tr("&OK"), "btnOk");
    QPushButton* btnCancel = Button(tr("&Cancel"), "btnCancel");
    QWidget* editPage = GridPage(grdLang, {btnCopyAll, btnImport}, {btnOk, btnCancel});
    QPushButton* btnImpOk = Button(tr("&OK"), "btnImpOk");
    QPushButton* btnImpCancel = Button(tr("&Cancel"), "btnImpCancel");
    QPushButton* btnImpPaste = Button(tr("&Paste"), "btnImpPaste");
    QPushButton* btnImpClear = Button(tr("C&lear"), "btnImpClear");
    QWidget* importPage = GridPage(grdImport, {btnImpPaste, btnImpClear}, {btnImpOk, btnImpCancel});

    pages = new QStackedWidget;
    pages->addWidget(editPage);
    pages->addWidget(importPage);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    resize(760, 300);

    connect(btnCopyAll, &QPushButton::clicked, this, &TfrmLngEditLocal::CopyToAll);
    // Switches to the import page without clearing it, so texts pasted earlier are still there.
    connect(btnImport, &QPushButton::clicked, this, [this] { pages->setCurrentIndex(1); });
    connect(btnOk, &QPushButton::clicked, this, &TfrmLngEditLocal::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmLngEditLocal::reject);
    connect(btnImpPaste, &QPushButton::clicked, this,
            [this] { PasteImport(QGuiApplication::clipboard()->text()); });
    // Empties only the text columns; the language code and hidden id must stay.
    connect(btnImpClear, &QPushButton::clicked, this, [this] {
        for (int row = 0; row < grdImport->rowCount(); ++row)
            for (int c = colShortcut; c <= colNote; ++c)
                SetCell(grdImport, row, c, QString());
    });
    connect(btnImpOk, &QPushButton::clicked, this, &TfrmLngEditLocal::AcceptImport);
    connect(btnImpCancel, &QPushButton::clicked, this, [this] { pages->setCurrentIndex(0); });
}

bool TfrmLngEditLocal::Execute(int AObjectType, const QString& AObjectID) {
    Load(AObjectType, AObjectID);
    return exec() == QDialog::Accepted;
}

// Fills the grid and remembers the same texts by language id in m_loaded, from which Save takes
// the old side of its log. A language with no stored text gets three empty cells.
void TfrmLngEditLocal::Load(int AObjectType, const QString& AObjectID) {
    m_type = AObjectType;
    m_id = AObjectID;
    const QHash<int, LangText> texts = LangTextStore(DB()).Load(AObjectType, AObjectID);
    m_loaded.clear();
    for (int row = 0; row < grdLang->rowCount(); ++row) {
        const LangText t = texts.value(Cell(grdLang, row, colLangID).toInt());
        m_loaded.insert(Cell(grdLang, row, colLangID).toInt(), {t.Shortcut, t.Name, t.Note});
        SetCell(grdLang, row, colShortcut, t.Shortcut);
        SetCell(grdLang, row, colName, t.Name);
        SetCell(grdLang, row, colNote, t.Note);
    }
}

// Writes the texts of all languages, then compares them with m_loaded to build the log. Object
// type and id come from the last Load, which must have run before.
bool TfrmLngEditLocal::Save() {
    // A text still in an open cell editor is not in its item yet, so this comes before the cells
    // are read.
    PostGridEdit(grdLang);
    QHash<int, LangText> texts;
    for (int row = 0; row < grdLang->rowCount(); ++row)
        texts.insert(
            Cell(grdLang, row, colLangID).toInt(),
            {Cell(grdLang, row, colShortcut), Cell(grdLang, row, colName), Cell(grdLang, row, colNote)});
    try {
        LangTextStore(DB()).Save(m_type, m_id, texts);
        // The log is made only after the store call has succeeded, so a failed save adds no
        // entries. A fresh one replaces that of an earlier save.
        m_log = std::make_shared<TkvLangTextLog>();
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            LogChange(*m_log, m_id, it.key(), m_loaded.value(it.key()),
                      {it.value().Shortcut, it.value().Name, it.value().Note});
        return true;
    } catch (const std::exception& e) {
        return Failed(e);
    }
}

void TfrmLngEditLocal::accept() {
    // While the import page is in front, accepting does nothing, so pasted texts are not passed
    // over by closing the dialog; AcceptImport has to bring the first page back.
    if (pages->currentIndex() != 0) return;
    if (Save()) TkvModalForm::accept();
}

void TfrmLngEditLocal::CopyToAll() {
    PostGridEdit(grdLang);
    const int current = grdLang->currentRow();
    // With no current row there is nothing to copy from, and the grid stays as it is.
    if (current < 0) return;
    // The current row is among the targets too. That is harmless because Cell returns the text by
    // value before SetCell replaces the item.
    for (int row = 0; row < grdLang->rowCount(); ++row)
        for (int c = colShortcut; c <= colNote; ++c)
            SetCell(grdLang, row, c, Cell(grdLang, current, c));
}

void TfrmLngEditLocal::CopyColumns() {
    PostGridEdit(grdLang);
    QList<int> columns;
    // The selection lists single cells, so each column turns up once per selected row and is taken
    // only once. The language and id columns are left out.
    for (const QModelIndex& index : grdLang->selectionModel()->selectedIndexes())
        if (index.column() >= colShortcut && index.column() <= colNote && !columns.contains(index.column()))
            columns << index.column();
    // Selection order depends on how the user clicked; sorting gives the buffer a fixed
    // left-to-right order.
    std::sort(columns.begin(), columns.end());
    CopyBuffer& buffer = Buffer();
    // The buffer is emptied even when no text column is selected, after which PasteColumns finds
    // no rows and does nothing.
    buffer.Columns = columns;
    buffer.Rows.clear();
    if (columns.isEmpty()) return;
    for (int row = 0; row < grdLang->rowCount(); ++row) {
        QStringList texts;
        // Texts are cut to the column's limit on the way in. A name of 120 characters, for
        // example, is kept as its first 100, and the grid itself is not changed.
        for (int c : columns)
            texts << Cell(grdLang, row, c).left(BufferLimit(c));
        buffer.Rows << qMakePair(Cell(grdLang, row, colLangID).toInt(), texts);
    }
}

void TfrmLngEditLocal::PasteColumns() {
    const CopyBuffer& buffer = Buffer();
    // Columns go back to the places they were copied from, whatever is selected now.
    if (buffer.Rows.isEmpty()) return;
    PostGridEdit(grdLang);
    // Rows are paired by position and the language id is then checked. If row 2 of the buffer
    // holds another language than row 2 of the grid, that row is skipped with a warning and the
    // others are still pasted.
    for (int row = 0; row < grdLang->rowCount() && row < buffer.Rows.size(); ++row) {
        if (buffer.Rows[row].first != Cell(grdLang, row, colLangID).toInt()) {
            Prompt(QStringLiteral("Incorect language"), mtWarning, {mbOK});
            continue;
        }
        for (int i = 0; i < buffer.Columns.size(); ++i)
            SetCell(grdLang, row, buffer.Columns[i], buffer.Rows[row].second.value(i));
    }
}

void TfrmLngEditLocal::PasteImport(const QString& AText) {
    // Pasting starts at the current cell. With no current cell both indexes are -1, which gives
    // row 0 and the shortcut column; the language column is never written.
    const int top = std::max(0, grdImport->currentRow());
    const int left = std::max(int(colShortcut), grdImport->currentColumn());
    QStringList lines = AText.split(QLatin1Char('\n'));
    // Copied table text usually ends in a line break, which split turns into one empty last line.
    // Left in, it would blank the first pasted cell of the row below.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    // Lines below the last language and cells beyond the note column are dropped. Text of two
    // tabbed cells with a CR LF ending, pasted at the name column, fills name and note of one row.
    for (int i = 0; i < lines.size() && top + i < grdImport->rowCount(); ++i) {
        QString line = lines[i];
        // Windows line ends leave a CR after the split at LF, which would otherwise end up in the
        // last cell.
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const QStringList cells = line.split(QLatin1Char('\t'));
        for (int j = 0; j < cells.size() && left + j <= colNote; ++j)
            SetCell(grdImport, top + i, left + j, cells[j]);
    }
}

// Merges the import page into the edit page: a filled cell overwrites the text, an empty one
// leaves it alone, so an import cannot erase a text. Nothing is stored until the edit page is
// accepted.
void TfrmLngEditLocal::AcceptImport() {
    PostGridEdit(grdImport);
    for (int row = 0; row < grdImport->rowCount(); ++row)
        for (int c = colShortcut; c <= colNote; ++c)
            if (!Cell(grdImport, row, c).isEmpty()) SetCell(grdLang, row, c, Cell(grdImport, row, c));
    pages->setCurrentIndex(0);
}

// --- the comments of one object -------------------------------------------------------------

TfrmEditComments::TfrmEditComments(QWidget* AParent) : TkvModalForm(AParent) {
    setObjectName(QStringLiteral("frmEditComments"));
    setWindowTitle(tr("Edit comment"));
    // The same grid helper is used with two text columns, so the id sits one column further left
    // than in the text editor.
    grdLang = LanguageGrid({tr("Language"), tr("System data"), tr("User data"), QStringLiteral("ID")},
                           ActiveLanguages());
    grdLang->setObjectName(QStringLiteral("grdLang"));
    grdLang->setColumnWidth(colSystem, 300);
    grdLang->setColumnWidth(colUser, 300);
    grdLang->setWordWrap(true);
    QPushButton* btnOk = Button(tr("&OK"), "btnOk");
    QPushButton* btnCancel = Button(tr("&Cancel"), "btnCancel");
    btnFillFromFields = Button(tr("&Fill from Fields"), "btnFillFromFields");
    btnFillFromFields->setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GridPage(grdLang, {btnFillFromFields}, {btnOk, btnCancel}));
    resize(680, 260);
    connect(btnOk, &QPushButton::clicked, this, &TfrmEditComments::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmEditComments::reject);
}

bool TfrmEditComments::Execute(int AObjectType, const QString& AObjectID) {
    Load(AObjectType, AObjectID);
    return exec() == QDialog::Accepted;
}

void TfrmEditComments::Load(int AObjectType, const QString& AObjectID) {
    m_type = AObjectType;
    m_id = AObjectID;
    // Only form controls have fields to fill from.
    btnFillFromFields->setEnabled(AObjectType == 4);
    const QHash<int, Comment> comments = LangTextStore(DB()).LoadComments(AObjectType, AObjectID);
    for (int row = 0; row < grdLang->rowCount(); ++row) {
        const Comment c = comments.value(Cell(grdLang, row, colLangID).toInt());
        SetCell(grdLang, row, colSystem, c.SystemData);
        SetCell(grdLang, row, colUser, c.UserData);
    }
    // The cells wrap their text, so the row heights must be fitted again after each filling.
    grdLang->resizeRowsToContents();
}

// Stores both comment columns of every language row in one call. No log is kept here, so the
// loaded comments are not remembered.
bool TfrmEditComments::Save() {
    PostGridEdit(grdLang);
    QHash<int, Comment> comments;
    for (int row = 0; row < grdLang->rowCount(); ++row)
        comments.insert(Cell(grdLang, row, colLangID).toInt(),
                        {Cell(grdLang, row, colSystem), Cell(grdLang, row, colUser)});
    try {
        LangTextStore(DB()).SaveComments(m_type, m_id, comments);
        return true;
    } catch (const std::exception& e) {
        return Failed(e);
    }
}

void TfrmEditComments::accept() {
    if (Save()) TkvModalForm::accept();
}

// --- the translators' panel -----------------------------------------------------------------

TfrmLngEditGlobal::TfrmLngEditGlobal(QWidget* AParent) : TkvModalForm(AParent) {
    setObjectName(QStringLiteral("frmLngEditGlobal"));
    setWindowTitle(tr("Translation panel"));
    cboSource = new QComboBox;
    cboSource->setObjectName(QStringLiteral("cboSource"));
    cboTarget = new QComboBox;
    cboTarget->setObjectName(QStringLiteral("cboTarget"));
    for (const TkvLanguage& l : ActiveLanguages()) {
        // The id travels as item data; Load selects by it and the queries use it, while the code
        // is only shown.
        cboSource->addItem(l.Code, l.ID);
        cboTarget->addItem(l.Code, l.ID);
    }
    grdLang = new QTableWidget;
    grdLang->setObjectName(QStringLiteral("grdLang"));
    grdLang->setEditTriggers(QAbstractItemView::NoEditTriggers); // target texts come in through Import
    grdLang->verticalHeader()->hide();
    auto* top = new QFormLayout;
    top->addRow(tr("Default language"), cboSource);
    top->addRow(tr("Target language"), cboTarget);
    QPushButton* btnOk = Button(tr("&OK"), "btnOk");
    QPushButton* btnCancel = Button(tr("&Cancel"), "btnCancel");
    QPushButton* btnExport = Button(tr("Export"), "btnExport");
    QPushButton* btnImport = Button(tr("Import"), "btnImport");
    QPushButton* btnApply = Button(tr("&Apply"), "btnApply");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnExport);
    buttons->addWidget(btnImport);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnApply);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grdLang, 1);
    layout->addLayout(buttons);
    resize(800, 420);

    connect(btnOk, &QPushButton::clicked, this, &TfrmLngEditGlobal::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmLngEditGlobal::reject);
    connect(btnApply, &QPushButton::clicked, this, [this] {
        // Reloading after a successful apply refreshes m_loadedCells, so the next log compares
        // with the stored texts and not with those from before this apply.
        if (Apply()) Reload();
    });
    connect(btnExport, &QPushButton::clicked, this, [this] {
        QString path;
        if (AskFileName(path, true, QStringLiteral("Excel files|*.xlsx;*.xls"))) Export(path);
    });
    connect(btnImport, &QPushButton::clicked, this, [this] {
        QString path;
        if (AskFileName(path, false, QStringLiteral("Excel files|*.xls;*.xlsx|Text files|*.txt")))
            Import(path);
    });
    connect(cboSource, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading) Reload();
    });
    connect(cboTarget, &QComboBox::currentIndexChanged, this, &TfrmLngEditGlobal::TargetChanged);
}

bool TfrmLngEditGlobal::Execute(int AObjectType, const QStringList& AObjectIDs, int ATextKinds) {
    Load(AObjectType, AObjectIDs, ATextKinds);
    return exec() == QDialog::Accepted;
}

// Sets up the object list, text kinds and both languages, then loads the grid once. The selection
// must be in place before Reload, which takes the source language from its box and the target from
// m_target.
void TfrmLngEditGlobal::Load(int AObjectType, const QStringList& AObjectIDs, int ATextKinds) {
    m_type = AObjectType;
    m_ids = AObjectIDs;
    m_kinds = ATextKinds;
    if (ATextKinds == 0)
        resize(945, height());
    else if (ATextKinds == 1)
        resize(700, height());
    // Choosing the entries below fires the change signals. With the flag set they are ignored,
    // which avoids a query for each box.
    m_loading = true;
    const int lang = App() ? App()->GetLangID() : 0;
    const QString section = objectName();
    auto pick = [&](QComboBox* ACombo, const char* AKey) {
        // The user's last choice comes first, then the session language when the stored id is not
        // in the list, then the first entry.
        const QVariant stored =
            Tools() ? Tools()->ReadIniValue(section, QString::fromLatin1(AKey), lang, QString())
                    : QVariant(lang);
        int at = ACombo->findData(stored.toInt());
        if (at < 0) at = ACombo->findData(lang);
        ACombo->setCurrentIndex(std::max(0, at));
    };
    pick(cboSource, "cboSource");
    pick(cboTarget, "cboTarget");
    // Set by hand because TargetChanged returns early while loading.
    m_target = cboTarget->currentData().toInt();
    m_loading = false;
    Reload();
}

void TfrmLngEditGlobal::Reload() {
    TkvWaitCursor wait;
    try {
        m_cells = LangTextStore(DB()).TranslationGrid(m_type, m_ids, cboSource->currentData().toInt(),
                                                      m_target, m_kinds);
    } catch (const std::exception& e) {
        Failed(e);
    }
    // The untouched copy supplies the old texts for the log, since Import replaces m_cells as a
    // whole.
    m_loadedCells = m_cells;
    ShowCells();
    m_changed = false;
}

void TfrmLngEditGlobal::ShowCells() {
    // Row 0 of m_cells holds the headers and the first three columns are hidden. The remaining
    // columns are split evenly between source and target.
    const int columns = m_cells.isEmpty() ? 0 : int(m_cells.front().size());
    grdLang->clear();
    grdLang->setColumnCount(columns);
    grdLang->setRowCount(std::max(0, int(m_cells.size()) - 1));
    if (!m_cells.isEmpty()) {
        // Each side's headers name its language.
        QStringList headers = m_cells.front();
        // With nine columns, (9 - 3) / 2 gives 3: columns 3 to 5 are headed with the source
        // language and 6 to 8 with the target language.
        const int shown = (columns - 3) / 2;
        for (int c = 3; c < columns; ++c)
            headers[c] += QStringLiteral(" (%1)").arg(c < 3 + shown ? cboSource->currentText()
                                                                    : cboTarget->currentText());
        grdLang->setHorizontalHeaderLabels(headers);
    }
    for (int c = 0; c < 3 && c < columns; ++c)
        grdLang->setColumnHidden(c, true);
    // Grid row r - 1 shows row r of m_cells because of the header row. Rows from a text file may
    // be short, and value() fills them with empty cells.
    for (int row = 1; row < m_cells.size(); ++row)
        for (int c = 0; c < columns; ++c)
            SetCell(grdLang, row - 1, c, m_cells[row].value(c), false);
    // The widths are chosen by the plain header in m_cells. The language suffix was added to a
    // copy only, so this comparison still matches and an export carries the plain headers.
    for (int c = 3; c < columns; ++c)
        grdLang->setColumnWidth(c, m_cells.front().value(c) == QLatin1String("Note") ? 225 : 180);
}

// When this runs the box already shows the new language, while m_target still names the old one.
// Apply must therefore come before m_target is updated, or the texts would be written to the wrong
// language.
void TfrmLngEditGlobal::TargetChanged() {
    if (m_loading) return;
    if (m_changed &&
        Prompt(
            tr("If you change the language, all current changes in the target language will be lost. Do you "
               "want to save current changes?"),
            mtWarning, {mbYes, mbNo}) == mrYes)
        Apply(); // into the language the changes were made for
    m_target = cboTarget->currentData().toInt();
    Reload();
}

bool TfrmLngEditGlobal::Apply() {
    // With no import since the last load or apply there is nothing to write, and accept may close
    // the dialog.
    if (!m_changed) return true;
    TkvWaitCursor wait;
    try {
        LangTextStore(DB()).ApplyTranslation(m_cells, m_target, m_kinds);
        // The shown target texts before and after, by object.
        const QStringList shown = ShownTextColumns(m_kinds);
        QHash<QString, QStringList> before;
        // Starts at 1 to pass over the header row. Column 0 is the object id, trimmed here and
        // below so that padded ids still match.
        for (int r = 1; r < m_loadedCells.size(); ++r)
            before.insert(m_loadedCells[r].value(0).trimmed(), m_loadedCells[r]);
        // Unlike the editor of one object, this dialog can apply several times before it closes,
        // so entries are added to one log.
        if (!m_log) m_log = std::make_shared<TkvLangTextLog>();
        // The target texts follow the three leading columns and the source texts. With Name and
        // Note shown, first is 3 + 2 = 5.
        const int first = 3 + int(shown.size());
        // Brings a row into the order LogChange expects: shortcut, name, note. With Name and Note
        // shown, columns 5 and 6 go to places 1 and 2, and the shortcut stays empty on both sides,
        // so it counts as unchanged.
        auto texts = [&](const QStringList& ARow) {
            QStringList out = {QString(), QString(), QString()};
            for (int i = 0; i < shown.size(); ++i)
                out[shown[i] == QLatin1String("Shortcut") ? 0
                    : shown[i] == QLatin1String("Name")   ? 1
                                                          : 2] = ARow.value(first + i);
            return out;
        };
        for (int r = 1; r < m_cells.size(); ++r) {
            const QString id = m_cells[r].value(0).trimmed();
            // Rows without an id are not logged. An id that was not in the loaded grid has no old
            // row and is logged with empty old texts.
            if (!id.isEmpty()) LogChange(*m_log, id, m_target, texts(before.value(id)), texts(m_cells[r]));
        }
        m_changed = false;
        return true;
    } catch (const std::exception& e) {
        return Failed(e);
    }
}

bool TfrmLngEditGlobal::Export(const QString& APath) {
    TkvWaitCursor wait;
    QString error;
    // The cells are written as held in m_cells, header row and hidden id columns included, so an
    // import can match the rows again.
    if (!ExportTranslationSheet(APath, m_target, m_cells, &error)) {
        ShowError(error);
        return false;
    }
    // Beside the workbook, the same grid as tab-separated text.
    QFile text(QFileInfo(APath).path() + QLatin1Char('/') + QFileInfo(APath).completeBaseName() +
               QStringLiteral(".TXT"));
    // The result depends on the workbook alone; if the text file cannot be opened, it is left out.
    // Only the last suffix is replaced, so a.b.xlsx gives a.b.TXT.
    if (text.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QTextStream out(&text);
        for (const QStringList& row : m_cells)
            out << row.join(QLatin1Char('\t')) << '\n';
    }
    return true;
}

bool TfrmLngEditGlobal::Import(const QString& APath) {
    TkvWaitCursor wait;
    // Reading goes into a local list, so a file that cannot be read leaves the grid and m_cells as
    // they were.
    QList<QStringList> cells;
    if (QFileInfo(APath).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0) {
        QFile text(APath);
        if (!text.open(QIODevice::ReadOnly)) {
            ShowError(text.errorString());
            return false;
        }
        QTextStream in(&text);
        // Reads back the layout that Export writes: one row per line, cells between tabs, the
        // header row first.
        while (!in.atEnd())
            cells << in.readLine().split(QLatin1Char('\t'));
    } else {
        QString error;
        if (!ImportTranslationSheet(APath, m_target, cells, &error)) {
            ShowError(error);
            return false;
        }
    }
    m_cells = cells;
    ShowCells();
    // The import is only shown so far. This flag makes Apply write it and makes a change of target
    // language ask first.
    m_changed = true;
    return true;
}

void TfrmLngEditGlobal::accept() {
    if (Apply()) TkvModalForm::accept();
}

// QDialog sends both accept and reject through here, so the two languages are remembered even
// after Cancel. Load reads them back under the same section and keys.
void TfrmLngEditGlobal::done(int AResult) {
    if (Tools()) {
        Tools()->WriteIniValue(objectName(), QStringLiteral("cboSource"), cboSource->currentData(),
                               QString());
        Tools()->WriteIniValue(objectName(), QStringLiteral("cboTarget"), cboTarget->currentData(),
                               QString());
    }
    TkvModalForm::done(AResult);
}

} // namespace kv
