/*
 * Shows the registered tables in a tree, edits the values of the focused one and offers
 * unregistered tables for registration. Load fills the tree from the database, ShowValues copies
 * the focused node into the edit boxes, and SaveValues sends the boxes to TkvTableRegistry and
 * loads again. The tree is thus the only copy of the data in the form, and its hidden ID column is
 * the key that the actions pass on. Initialize does the first Load; until then the tree is empty.
 */
#include "admin/kvTablesForm.h"

#include "admin/kvTableRegistry.h"
#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/util/kvFormat.h"
#include "core/util/kvWaitCursor.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <limits>
#include <memory>
#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace kv {

namespace {

QPushButton* Button(QWidget* AParent, const char* AName, const QString& AText) {
    auto* button = new QPushButton(AText, AParent);
    button->setObjectName(QString::fromLatin1(AName));
    return button;
}

} // namespace

// The list is read once, while the dialog is being built. Generate only closes it as accepted; the
// registering is left to TfrmTablesFields::NewRecord, which asks for Selected afterwards.
TfrmTablesGener::TfrmTablesGener(QWidget* AParent) : TkvModalForm(AParent) {
    setObjectName(QStringLiteral("frmTablesGener"));
    setWindowTitle(QStringLiteral("Table metadata generator"));
    tlTables = new TkvTreeList(this);
    tlTables->setObjectName(QStringLiteral("tlTables"));
    tlTables->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tlTables->CreateColumn()->SetCaption(QStringLiteral("Name"));
    btnGenerate = Button(this, "btnGenerate", QStringLiteral("Generate"));
    btnClose = Button(this, "btnClose", QStringLiteral("Close"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnGenerate);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tlTables);
    layout->addLayout(buttons);
    resize(380, 460);
    connect(btnGenerate, &QPushButton::clicked, this, &TfrmTablesGener::accept);
    connect(btnClose, &QPushButton::clicked, this, &TfrmTablesGener::reject);
    // Lives to the end of the constructor, so the wait cursor covers the query and the filling of
    // the tree.
    TkvWaitCursor wait;
    for (const QString& table : TkvTableRegistry::UnregisteredTables()) {
        TkvTreeListNode* node = tlTables->Add();
        node->SetValues(0, table);
        // Set on each node, as the check box is what Selected reads later.
        node->SetCheckType(kvgrid::TreeCheckType::CheckBox);
    }
    if (tlTables->TopCount() > 0) tlTables->TopNode(0)->SetFocused(true);
}

// Reads the nodes themselves, so it must be called while the dialog object still exists; exec
// having returned does not matter. With nothing checked the list is empty and NewRecord registers
// nothing.
QStringList TfrmTablesGener::Selected() const {
    QStringList tables;
    for (int i = 0; i < tlTables->TopCount(); ++i)
        if (tlTables->TopNode(i)->CheckState() == Qt::Checked)
            tables << tlTables->TopNode(i)->Values(0).toString();
    return tables;
}

// Builds the controls and connects them but reads no data. The tree has to exist before its
// handlers are set, and the boxes before ShowValues can run.
TfrmTablesFields::TfrmTablesFields(QWidget* AParent) : TkvMDIForm(AParent) {
    setObjectName(QStringLiteral("frmTablesFields"));
    setWindowTitle(QStringLiteral("Tables"));
    tlTables = new TkvTreeList(this);
    tlTables->setObjectName(QStringLiteral("tlTables"));
    tlTables->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The order of the captions fixes the column numbers that the Col constants stand for, so a
    // caption added or moved here needs the same change there.
    for (const char* caption :
         {"Table (Log)", "Prefix", "Keys", "Note", "ID", "UP", "Down", "Cnt", "Link table", "Link key",
          "Order", "Excluded fields", "Visible", "Sales No Sync", "Last updated"})
        tlTables->CreateColumn()->SetCaption(QString::fromLatin1(caption));
    tlTables->GetColumn(ColName)->SetWidth(240);
    // Hidden but needed: FocusedID, the log switch and the delete take the registry id from this
    // column.
    tlTables->GetColumn(ColID)->SetVisible(false);
    for (int column : {ColVisible, ColSalesNoSync})
        tlTables->GetColumn(column)->SetPropertiesClassName(QStringLiteral("TkvCheckBoxProperties"));
    // The mark is the log flag: a click switches the log at once, or is refused with the error.
    tlTables->OnChecking = [](QObject*, TkvTreeListNode* ANode, Qt::CheckState& AState, bool& AAllow) {
        // The id comes from the clicked node, not from the focused one, so the log is switched for
        // the row whose mark was hit. SetLog shows its own errors, so its result is only passed on
        // to allow or refuse the mark.
        AAllow = TkvTableRegistry::SetLog(ANode->Values(ColID).toString(), AState == Qt::Checked);
    };
    btnNew = Button(this, "btnNew", QStringLiteral("New"));
    btnDelete = Button(this, "btnDelete", QStringLiteral("Delete"));
    btnSave = Button(this, "btnSave", QStringLiteral("Save"));
    tbTables = new QToolBar(this);
    tbTables->setObjectName(QStringLiteral("tbTables"));
    tbTables->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actEditLangText =
        tbTables->addAction(QStringLiteral("Language texts"), this, [this] { EditLangTexts(); });
    actEditLangText->setObjectName(QStringLiteral("actEditLangText"));
    actTranslatePanel =
        tbTables->addAction(QStringLiteral("Translation panel"), this, [this] { ShowTranslationPanel(); });
    actTranslatePanel->setObjectName(QStringLiteral("actTranslatePanel"));
    const auto spin = [this](const char* AName) {
        auto* box = new QSpinBox(this);
        box->setObjectName(QString::fromLatin1(AName));
        // Qt shows the special text at the minimum, so -1 appears as an empty box and 0 stays a
        // real number. The text is a blank because an empty special text would turn the feature
        // off and show -1.
        box->setRange(-1, std::numeric_limits<int>::max());
        box->setSpecialValueText(QStringLiteral(" ")); // -1: no number
        return box;
    };
    const auto line = [this](const char* AName) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(AName));
        return box;
    };
    seUp = spin("seUp");
    seDown = spin("seDown");
    seCnt = spin("seCnt");
    seOrder = spin("seOrder");
    edNote = line("edNote");
    edLinkTable = line("edLinkTable");
    edLinkKey = line("edLinkKey");
    edExcluded = line("edExcluded");
    chkVisible = new QCheckBox(QStringLiteral("Visible"), this);
    chkVisible->setObjectName(QStringLiteral("chkVisible"));
    auto* top = new QHBoxLayout;
    top->addWidget(btnNew);
    top->addWidget(btnDelete);
    top->addStretch();
    auto* fields = new QFormLayout;
    auto* numbers = new QHBoxLayout;
    for (const auto& [caption, box] :
         {std::pair{"UP", seUp}, {"Down", seDown}, {"Cnt", seCnt}, {"Order", seOrder}}) {
        numbers->addWidget(new QLabel(QString::fromLatin1(caption), this));
        numbers->addWidget(box);
    }
    numbers->addWidget(chkVisible);
    numbers->addStretch();
    fields->addRow(numbers);
    fields->addRow(QStringLiteral("Note:"), edNote);
    fields->addRow(QStringLiteral("Link table:"), edLinkTable);
    fields->addRow(QStringLiteral("Link key:"), edLinkKey);
    fields->addRow(QStringLiteral("Excluded fields:"), edExcluded);
    auto* save = new QHBoxLayout;
    save->addWidget(btnSave);
    save->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbTables);
    layout->addLayout(top);
    // The tree is the only widget here with a stretch factor, so it takes the spare height when
    // the window grows.
    layout->addWidget(tlTables, 1);
    layout->addLayout(fields);
    layout->addLayout(save);
    resize(900, 620);
    // Moving the focus refills the boxes from the new node, so values typed but not saved are
    // replaced.
    connect(tlTables, &TkvCustomTreeList::FocusedNodeChanged, this, &TfrmTablesFields::ShowValues);
    connect(btnSave, &QPushButton::clicked, this, &TfrmTablesFields::SaveValues);
    connect(btnNew, &QPushButton::clicked, this, &TfrmTablesFields::NewRecord);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmTablesFields::DeleteRecord);
}

void TfrmTablesFields::Initialize(TkvParams* AParams) {
    // The base class is initialized first, before Load fills the form with data.
    TkvMDIForm::Initialize(AParams);
    Load();
}

// Rebuilds the whole tree and then restores the focus by id, because the old nodes are gone after
// Clear. The inner join lists a table only if it has a text in the current language, which
// Register provides by writing one for every language.
void TfrmTablesFields::Load(const QString& AFocusID) {
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(
        Format(QStringLiteral(
                   "SELECT * FROM _Tables INNER JOIN _LangText ON tblID=lntObjectID WHERE lnt_obtID=14 AND "
                   "lnt_lngID=%d AND tblValid<>0 ORDER BY tblName"),
               {App()->GetLangID()}),
        false, true));
    ds->open();
    tlTables->BeginUpdate();
    tlTables->Clear();
    TkvTreeListNode* focus = nullptr;
    const auto text = [&](const char* AName) {
        return ds->fieldByName(QString::fromLatin1(AName)).asString();
    };
    for (; !ds->eof(); ds->next()) {
        TkvTreeListNode* node = tlTables->Add();
        node->SetValues(ColName, text("tblName"));
        node->SetValues(ColPrefix, text("tblPrefix"));
        node->SetValues(ColKeys, text("tblKeys"));
        node->SetValues(ColNote, text("tblNote"));
        // Trimmed so that padding does not spoil the comparison with AFocusID, which came from
        // this column. SQL Server ignores trailing blanks when it compares strings, so the trimmed
        // id still finds its row in later statements.
        node->SetValues(ColID, text("tblID").trimmed());
        // Numbers and dates go into the tree as variants and not as text, so that ShowValues can
        // tell a NULL from a 0.
        const auto value = [&](const char* AName) {
            return ds->fieldByName(QString::fromLatin1(AName)).value();
        };
        node->SetValues(ColUp, value("tblReplicTypeUp"));
        node->SetValues(ColDown, value("tblReplicTypeDown"));
        node->SetValues(ColCnt, value("tblCnt"));
        node->SetValues(ColLinkTable, text("tblLinkTable"));
        node->SetValues(ColLinkKey, text("tblLinkKey"));
        node->SetValues(ColOrder, value("tblOrder"));
        node->SetValues(ColExcluded, text("tblExcludedFields"));
        node->SetValues(ColVisible, ds->fieldByName(QStringLiteral("tblVisible")).asBoolean());
        node->SetValues(ColSalesNoSync, ds->fieldByName(QStringLiteral("tblSalesNoSync")).asBoolean());
        node->SetValues(ColLastUpdated, value("tblLastUpdated"));
        node->SetCheckType(kvgrid::TreeCheckType::CheckBox);
        node->SetCheckState(ds->fieldByName(QStringLiteral("tblLog")).asBoolean() ? Qt::Checked
                                                                                  : Qt::Unchecked);
        if (!AFocusID.isEmpty() && text("tblID").trimmed() == AFocusID) focus = node;
    }
    tlTables->EndUpdate();
    // Reached when no id was given or its row is no longer listed, for example after a delete; the
    // first row then takes the focus.
    if (!focus && tlTables->TopCount() > 0) focus = tlTables->TopNode(0);
    if (focus) focus->SetFocused(true);
    const bool any = tlTables->TopCount() > 0;
    // These depend on there being any row at all, while the Save button follows the focus in
    // ShowValues. New stays enabled, since an empty list is where it is needed first.
    btnDelete->setEnabled(any);
    actEditLangText->setEnabled(any);
    actTranslatePanel->setEnabled(any);
    // Called directly as well, so that the boxes are right even if no focus change was signalled,
    // above all when the list is empty.
    ShowValues();
}

// An empty string means that no row has the focus; SaveValues and EditLangTexts stop on it.
QString TfrmTablesFields::FocusedID() const {
    TkvTreeListNode* node = tlTables->FocusedNode();
    return node ? node->Values(ColID).toString() : QString();
}

// Reads the tree and not the database, so it shows the values as of the last Load. Without a
// focused node the boxes are emptied and disabled together with the Save button.
void TfrmTablesFields::ShowValues() {
    TkvTreeListNode* node = tlTables->FocusedNode();
    const auto number = [&](QSpinBox* ABox, int AColumn) {
        const QVariant v = node ? node->Values(AColumn) : QVariant();
        // The first half of a round trip: NULL becomes -1 and shows as blank, and SaveValues turns
        // -1 back into a null variant, which is stored as NULL. A 0 goes through unchanged.
        ABox->setValue(v.isNull() || !v.isValid() ? -1 : v.toInt());
    };
    number(seUp, ColUp);
    number(seDown, ColDown);
    number(seCnt, ColCnt);
    number(seOrder, ColOrder);
    edNote->setText(node ? node->Values(ColNote).toString() : QString());
    edLinkTable->setText(node ? node->Values(ColLinkTable).toString() : QString());
    edLinkKey->setText(node ? node->Values(ColLinkKey).toString() : QString());
    edExcluded->setText(node ? node->Values(ColExcluded).toString() : QString());
    chkVisible->setChecked(node && node->Values(ColVisible).toBool());
    for (QWidget* w : std::initializer_list<QWidget*>{seUp, seDown, seCnt, seOrder, edNote, edLinkTable,
                                                      edLinkKey, edExcluded, chkVisible, btnSave})
        w->setEnabled(node != nullptr);
}

void TfrmTablesFields::SaveValues() {
    const QString id = FocusedID();
    if (id.isEmpty()) return;
    const auto number = [](QSpinBox* ABox) {
        return ABox->value() < 0 ? QVariant() : QVariant(ABox->value());
    };
    TkvTableValues values;
    values.ReplicUp = number(seUp);
    values.ReplicDown = number(seDown);
    values.Cnt = number(seCnt);
    values.Order = number(seOrder);
    values.Note = edNote->text();
    values.LinkTable = edLinkTable->text();
    values.LinkKey = edLinkKey->text();
    values.ExcludedFields = edExcluded->text();
    values.Visible = chkVisible->isChecked();
    // Loads again only after success, so a failed save leaves the typed values in the boxes for
    // another try. Passing the id keeps the focus on the same row.
    if (TkvTableRegistry::SaveValues(id, values)) Load(id);
}

void TfrmTablesFields::EditLangTexts() {
    const QString id = FocusedID();
    // Forms() is tested because it can be null; without it there is no editor to open.
    if (id.isEmpty() || !Forms()) return;
    Forms()->EditLangTexts(QStringLiteral("14"), id);
    // Done whether or not something was changed, as the editor's call gives no answer that is
    // looked at here.
    Load(id);
}

void TfrmTablesFields::ShowTranslationPanel() {
    if (tlTables->TopCount() == 0 || !Forms()) return;
    // Taken before the panel opens, so that the row focused now gets the focus back afterwards.
    const QString id = FocusedID();
    // Repeats the join, filter and order of Load, so the panel gets the same tables in the same
    // sequence as the tree.
    std::unique_ptr<kvdata::DataSet> listed(DB()->CreateDataSet(
        Format(QStringLiteral("SELECT tblID FROM _Tables INNER JOIN _LangText ON tblID=lntObjectID WHERE "
                              "lnt_obtID=14 AND lnt_lngID=%d AND tblValid<>0 ORDER BY tblName"),
               {App()->GetLangID()}),
        false, true));
    listed->open();
    // The panel gets a bare pointer while the data set stays owned here and is destroyed when this
    // method ends, so it must not be used after the call.
    Forms()->ShowTranslationPanel(listed.get(), QStringLiteral("14"), QStringLiteral("tblID"), 0);
    Load(id);
}

// Answers for the name with and without the colon, in any letter case; other names go to the base
// class. It returns true even when no row has the focus, and the value is then an empty string.
bool TfrmTablesFields::GetParamValue(const QString& AName, QVariant& AValue) {
    if (AName.compare(QLatin1String(":tblID"), Qt::CaseInsensitive) == 0 ||
        AName.compare(QLatin1String("tblID"), Qt::CaseInsensitive) == 0) {
        AValue = FocusedID();
        return true;
    }
    return TkvMDIForm::GetParamValue(AName, AValue);
}

// The name must match exactly, letter case included. Only tables now in the tree are found;
// otherwise the result is null, which the caller has to test.
TkvTreeListNode* TfrmTablesFields::FindNode(const QString& ATableName) const {
    for (int i = 0; i < tlTables->TopCount(); ++i)
        if (tlTables->TopNode(i)->Values(ColName).toString() == ATableName) return tlTables->TopNode(i);
    return nullptr;
}

void TfrmTablesFields::NewRecord() {
    TfrmTablesGener generator(this);
    if (generator.exec() == QDialog::Accepted) {
        TkvWaitCursor wait;
        // Each table is registered in a transaction of its own. Register shows its error itself,
        // so when the second of three fails, the first stays registered and the third is still
        // tried.
        for (const QString& table : generator.Selected())
            TkvTableRegistry::Register(table);
    }
    // Runs after a cancel too. The id is read before Load clears the tree, so the focus returns to
    // the earlier row and not to a new one.
    Load(tlTables->FocusedNode() ? tlTables->FocusedNode()->Values(ColID).toString() : QString());
}

void TfrmTablesFields::DeleteRecord() {
    TkvTreeListNode* node = tlTables->FocusedNode();
    // Delete asks the question itself and returns false when the user declines, so the tree is
    // then left as it is. After a delete no id is passed, since the focused row is the one that
    // went.
    if (node && TkvTableRegistry::Delete(node->Values(ColID).toString())) Load();
}

} // namespace kv
