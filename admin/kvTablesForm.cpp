#include "admin/kvTablesForm.h"

#include "admin/kvTableRegistry.h"
#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/util/kvFormat.h"
#include "core/util/kvWaitCursor.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <memory>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {

QPushButton* Button(QWidget* AParent, const char* AName, const QString& AText) {
    auto* button = new QPushButton(AText, AParent);
    button->setObjectName(QString::fromLatin1(AName));
    return button;
}

} // namespace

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
    TkvWaitCursor wait;
    for (const QString& table : TkvTableRegistry::UnregisteredTables()) {
        TkvTreeListNode* node = tlTables->Add();
        node->SetValues(0, table);
        node->SetCheckType(kvgrid::TreeCheckType::CheckBox);
    }
    if (tlTables->TopCount() > 0) tlTables->TopNode(0)->SetFocused(true);
}

QStringList TfrmTablesGener::Selected() const {
    QStringList tables;
    for (int i = 0; i < tlTables->TopCount(); ++i)
        if (tlTables->TopNode(i)->CheckState() == Qt::Checked)
            tables << tlTables->TopNode(i)->Values(0).toString();
    return tables;
}

TfrmTablesFields::TfrmTablesFields(QWidget* AParent) : TkvMDIForm(AParent) {
    setObjectName(QStringLiteral("frmTablesFields"));
    setWindowTitle(QStringLiteral("Tables"));
    tlTables = new TkvTreeList(this);
    tlTables->setObjectName(QStringLiteral("tlTables"));
    tlTables->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (const char* caption : {"Table (Log)", "Prefix", "Keys", "Note", "ID"})
        tlTables->CreateColumn()->SetCaption(QString::fromLatin1(caption));
    tlTables->GetColumn(ColName)->SetWidth(240);
    tlTables->GetColumn(ColID)->SetVisible(false);
    // The mark is the log flag: a click switches the log at once, or is refused with the error.
    tlTables->OnChecking = [](QObject*, TkvTreeListNode* ANode, Qt::CheckState& AState, bool& AAllow) {
        AAllow = TkvTableRegistry::SetLog(ANode->Values(ColID).toString(), AState == Qt::Checked);
    };
    btnNew = Button(this, "btnNew", QStringLiteral("New"));
    btnDelete = Button(this, "btnDelete", QStringLiteral("Delete"));
    auto* top = new QHBoxLayout;
    top->addWidget(btnNew);
    top->addWidget(btnDelete);
    top->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tlTables);
    resize(760, 520);
    connect(btnNew, &QPushButton::clicked, this, &TfrmTablesFields::NewRecord);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmTablesFields::DeleteRecord);
}

void TfrmTablesFields::Initialize(TkvParams* AParams) {
    TkvMDIForm::Initialize(AParams);
    Load();
}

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
        node->SetValues(ColID, text("tblID").trimmed());
        node->SetCheckType(kvgrid::TreeCheckType::CheckBox);
        node->SetCheckState(ds->fieldByName(QStringLiteral("tblLog")).asBoolean() ? Qt::Checked
                                                                                  : Qt::Unchecked);
        if (!AFocusID.isEmpty() && text("tblID").trimmed() == AFocusID) focus = node;
    }
    tlTables->EndUpdate();
    if (!focus && tlTables->TopCount() > 0) focus = tlTables->TopNode(0);
    if (focus) focus->SetFocused(true);
    btnDelete->setEnabled(tlTables->TopCount() > 0);
}

TkvTreeListNode* TfrmTablesFields::FindNode(const QString& ATableName) const {
    for (int i = 0; i < tlTables->TopCount(); ++i)
        if (tlTables->TopNode(i)->Values(ColName).toString() == ATableName) return tlTables->TopNode(i);
    return nullptr;
}

void TfrmTablesFields::NewRecord() {
    TfrmTablesGener generator(this);
    if (generator.exec() == QDialog::Accepted) {
        TkvWaitCursor wait;
        for (const QString& table : generator.Selected())
            TkvTableRegistry::Register(table);
    }
    Load(tlTables->FocusedNode() ? tlTables->FocusedNode()->Values(ColID).toString() : QString());
}

void TfrmTablesFields::DeleteRecord() {
    TkvTreeListNode* node = tlTables->FocusedNode();
    if (node && TkvTableRegistry::Delete(node->Values(ColID).toString())) Load();
}

} // namespace kv
