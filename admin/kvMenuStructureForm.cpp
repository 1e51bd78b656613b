/*
 * Edits the menu trees stored per menu group, with a modal picker that supplies the action for a
 * new entry. The tree window keeps no model of its own: adding, moving and deleting go through
 * TkvMenuStructureStore, and Load() then rebuilds the tree from it. Entries are identified by the
 * text in the hidden ID column, and an empty id stands for the top level. The number behind the
 * chosen combo entry selects the menu group for each store call.
 */
#include "admin/kvMenuStructureForm.h"

#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvWaitCursor.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <functional>
#include <memory>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {

// Shown in both visible columns of an entry that has no action id.
const QString kSeparatorText = QStringLiteral("----------");

QPushButton* Button(QWidget* AParent, const char* AName, const QString& AText) {
    auto* button = new QPushButton(AText, AParent);
    button->setObjectName(QString::fromLatin1(AName));
    return button;
}

} // namespace

// ---------------------------------------------------------------------------------- picker

TfrmActionAdd::TfrmActionAdd(QWidget* AParent) : TkvModalForm(AParent) {
    setObjectName(QStringLiteral("frmActionAdd"));
    setWindowTitle(QStringLiteral("Select action"));
    tlActions = new TkvTreeList(this);
    tlActions->setObjectName(QStringLiteral("tlActions"));
    tlActions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tlActions->CreateColumn()->SetCaption(QStringLiteral("Action"));
    tlActions->CreateColumn()->SetCaption(QStringLiteral("Name"));
    tlActions->GetColumn(0)->SetWidth(200);
    btnAdd = Button(this, "btnAdd", QStringLiteral("Add"));
    btnSeparator = Button(this, "btnSeparator", QStringLiteral("Add separator"));
    btnClose = Button(this, "btnClose", QStringLiteral("Close"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnSeparator);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tlActions);
    layout->addLayout(buttons);
    resize(460, 420);
    connect(btnAdd, &QPushButton::clicked, this, [this] {
        // With no focused node the choice stays empty and the dialog remains open.
        if (TkvTreeListNode* node = tlActions->FocusedNode()) m_chosen = node->Data.toString();
        if (!m_chosen.isEmpty()) accept();
    });
    connect(btnSeparator, &QPushButton::clicked, this, [this] {
        // Closes without needing an action; AddEntry() then passes an empty action id, which
        // Load() shows as a separator.
        m_separator = true;
        accept();
    });
    connect(btnClose, &QPushButton::clicked, this, &TfrmActionAdd::reject);
}

// The group numbers become the IN list, so 1 and 3 give "IN (1,3)". At least one number is
// required, as an empty IN list is not valid SQL.
void TfrmActionAdd::Prepare(const QList<int>& AActionGroups) {
    QStringList groups;
    for (int group : AActionGroups)
        groups << QString::number(group);
    // The inner joins drop an action that has no text in the current language or no object group.
    // actSystem may be NULL, which counts the same as 0 here.
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(
        Format(QStringLiteral("SELECT A.*,L.*,G.otgName FROM [_Actions] A INNER JOIN [_LangText] L ON "
                              "A.actID=L.lntObjectID INNER JOIN _ObjectGroup G ON A.act_otgID=G.otgID WHERE "
                              "L.lnt_obtID=6 AND L.lnt_lngID=%d AND A.actGroup IN (%s) AND actValid<>0 AND "
                              "(A.actSystem IS NULL OR A.actSystem=0) ORDER BY A.actName"),
               {App()->GetLangID(), groups.join(QLatin1Char(','))}),
        false, true));
    ds->open();
    tlActions->BeginUpdate();
    for (; !ds->eof(); ds->next()) {
        TkvTreeListNode* node = tlActions->Add();
        // The Add button returns this id as the chosen action, so it is kept on the node and not
        // shown.
        node->Data = ds->fieldByName(QStringLiteral("actID")).asString().trimmed();
        node->SetValues(0, ds->fieldByName(QStringLiteral("actName")).asString());
        node->SetValues(1, ds->fieldByName(QStringLiteral("lntShortText")).asString());
    }
    tlActions->EndUpdate();
    // Focusing the first action lets Add work at once, without a click in the list.
    if (tlActions->TopCount() > 0) tlActions->TopNode(0)->SetFocused(true);
    btnAdd->setEnabled(tlActions->TopCount() > 0);
}

// ---------------------------------------------------------------------------------- window

TfrmActionStruct::TfrmActionStruct(QWidget* AParent) : TkvMDIForm(AParent) {
    setObjectName(QStringLiteral("frmActionStruct"));
    setWindowTitle(QStringLiteral("Menu structure"));
    cbSelector = new QComboBox(this);
    cbSelector->setObjectName(QStringLiteral("cbSelector"));
    const char* const groups[] = {"Modules menu", "Admin menu", "Help menu",   "Toolbar",
                                  "Functions",    "Popup menu", "Main toolbar"};
    // The item data is the menu group number, from 1 for "Modules menu" to 7 for "Main toolbar".
    // Reordering the captions would therefore attach them to other groups.
    for (int i = 0; i < 7; ++i)
        cbSelector->addItem(QString::fromLatin1(groups[i]), i + 1);
    grdActionStruct = new TkvTreeList(this);
    grdActionStruct->setObjectName(QStringLiteral("grdActionStruct"));
    grdActionStruct->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The captions must stand in the order of the Col constants, which index these columns
    // everywhere else.
    for (const char* caption : {"Action", "Name", "ID", "Type", "Position"})
        grdActionStruct->CreateColumn()->SetCaption(QString::fromLatin1(caption));
    grdActionStruct->GetColumn(ColAction)->SetWidth(280);
    // Hidden but needed: KeyOf() reads the ID column and UpdateButtons() the type column.
    for (int hidden : {ColID, ColType, ColPosition})
        grdActionStruct->GetColumn(hidden)->SetVisible(false);
    grdActionStruct->SetDragMode(dmAutomatic);
    // Within the tree only, never onto the dragged entry or below it.
    grdActionStruct->OnDragOver = [this](QObject*, TkvCustomTreeList* ASource,
                                         const QList<TkvTreeListNode*>& ANodes, TkvTreeListNode* ATarget,
                                         const QPoint&, bool& AAccept) {
        // The IsWithin() test comes last because first() needs a non-empty node list, which the
        // size test ensures.
        AAccept = ASource == grdActionStruct && ANodes.size() == 1 && ATarget &&
                  !TkvMenuStructureStore::IsWithin(Group(), KeyOf(ANodes.first()), KeyOf(ATarget));
    };
    grdActionStruct->OnDragDrop = [this](QObject*, TkvCustomTreeList*, const QList<TkvTreeListNode*>& ANodes,
                                         TkvTreeListNode* ATarget, const QPoint&) {
        if (ANodes.size() != 1 || !ATarget) return;
        // The key is taken as text before the reload, since Load() clears the tree and node
        // pointers do not outlast that.
        const QString dragged = KeyOf(ANodes.first());
        TkvMenuStructureStore::Move(Group(), dragged, KeyOf(ATarget));
        Load(dragged); // the tree follows the table, after a refused or failed move too
    };
    btnNew = Button(this, "btnNew", QStringLiteral("New"));
    btnNewChild = Button(this, "btnNewChild", QStringLiteral("New child"));
    btnDelete = Button(this, "btnDelete", QStringLiteral("Delete"));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Menu:"), this));
    top->addWidget(cbSelector);
    top->addSpacing(12);
    top->addWidget(btnNew);
    top->addWidget(btnNewChild);
    top->addWidget(btnDelete);
    top->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grdActionStruct);
    resize(640, 520);
    // Connected after the combo is filled; the first addItem() changes the index and would
    // otherwise start a load during construction.
    connect(cbSelector, &QComboBox::currentIndexChanged, this, [this] { Load(); });
    connect(grdActionStruct, &TkvCustomTreeList::FocusedNodeChanged, this, &TfrmActionStruct::UpdateButtons);
    connect(btnNew, &QPushButton::clicked, this, [this] { AddEntry(false); });
    connect(btnNewChild, &QPushButton::clicked, this, [this] { AddEntry(true); });
    connect(btnDelete, &QPushButton::clicked, this, &TfrmActionStruct::DeleteRecord);
}

int TfrmActionStruct::Group() const {
    return cbSelector->currentData().toInt();
}

QString TfrmActionStruct::KeyOf(const TkvTreeListNode* ANode) {
    // The empty result for a null node is relied on: the parent of a top-level entry gives the
    // empty id that means top level.
    return ANode ? ANode->Values(ColID).toString() : QString();
}

// Depth-first search through all levels, ignoring letter case; nullptr when no entry has the id.
// The lambda is a std::function so that it can call itself.
TkvTreeListNode* TfrmActionStruct::FindNode(const QString& AID) const {
    std::function<TkvTreeListNode*(TkvTreeListNode*)> find = [&](TkvTreeListNode* ANode) -> TkvTreeListNode* {
        if (KeyOf(ANode).compare(AID, Qt::CaseInsensitive) == 0) return ANode;
        for (int i = 0; i < ANode->Count(); ++i)
            if (TkvTreeListNode* hit = find(ANode->Items(i))) return hit;
        return nullptr;
    };
    for (int i = 0; i < grdActionStruct->TopCount(); ++i)
        if (TkvTreeListNode* hit = find(grdActionStruct->TopNode(i))) return hit;
    return nullptr;
}

void TfrmActionStruct::Initialize(TkvParams* AParams) {
    TkvMDIForm::Initialize(AParams);
    // The combo normally stands at 0 already after filling, and setting the same index sends no
    // signal, hence the explicit Load().
    cbSelector->setCurrentIndex(0);
    Load();
}

void TfrmActionStruct::Load(const QString& AFocusID) {
    TkvWaitCursor wait;
    grdActionStruct->BeginUpdate();
    grdActionStruct->Clear();
    // Level by level from the top; the levels come ordered by the position as a number.
    std::function<void(const QString&, TkvTreeListNode*)> fill = [&](const QString& AParent,
                                                                     TkvTreeListNode* ANode) {
        // Makes one store call per entry to fetch its children; the recursion ends where a level
        // comes back empty.
        for (const TkvMenuEntry& entry : TkvMenuStructureStore::Children(Group(), AParent)) {
            TkvTreeListNode* node = ANode ? ANode->AddChild() : grdActionStruct->Add();
            const bool separator = entry.ActionID.isEmpty();
            // An action "Open" with the owner "Base" is shown as "Open (Base)".
            node->SetValues(ColAction, separator ? kSeparatorText
                                                 : entry.ActionName + QStringLiteral(" (") + entry.Owner +
                                                       QStringLiteral(")"));
            node->SetValues(ColName, separator ? kSeparatorText : entry.Caption);
            node->SetValues(ColID, entry.ID);
            // A separator gets an empty type, which keeps "New child" disabled for it.
            node->SetValues(ColType, separator ? QString() : QString::number(entry.ActionType));
            node->SetValues(ColPosition, entry.Position);
            fill(entry.ID, node);
        }
    };
    fill(QString(), nullptr);
    grdActionStruct->EndUpdate();
    grdActionStruct->expandAll();
    // Falls back to the first top-level entry when no id is given or the entry is gone, for
    // instance after switching to another menu.
    TkvTreeListNode* focus = AFocusID.isEmpty() ? nullptr : FindNode(AFocusID);
    if (!focus && grdActionStruct->TopCount() > 0) focus = grdActionStruct->TopNode(0);
    if (focus) focus->SetFocused(true);
    // Called directly as well, because an empty tree gets no focused node here and the buttons
    // must still be updated.
    UpdateButtons();
}

void TfrmActionStruct::UpdateButtons() {
    TkvTreeListNode* focused = grdActionStruct->FocusedNode();
    // A new entry goes to the level of the focused one, so a focus is needed unless the tree is
    // still empty.
    btnNew->setEnabled(focused || grdActionStruct->TopCount() == 0);
    // Just entries of action type 1 may take children.
    btnNewChild->setEnabled(focused && focused->Values(ColType).toString() == QLatin1String("1"));
    btnDelete->setEnabled(focused != nullptr);
}

void TfrmActionStruct::AddEntry(bool AChild) {
    TkvTreeListNode* focused = grdActionStruct->FocusedNode();
    if (AChild && !focused) return;
    TfrmActionAdd picker(this);
    picker.Prepare(TkvMenuStructureStore::OfferedActionGroups(Group()));
    if (picker.exec() != QDialog::Accepted) return;
    QString parent;
    // These defaults serve an empty tree: the first entry goes to the top level at position 1.
    int position = 1;
    if (AChild) {
        parent = KeyOf(focused);
        // Appends behind the existing children: an entry with three children gives the new one
        // position 4.
        position = focused->Count() + 1;
    } else if (focused) {
        TkvTreeListNode* up = focused->Parent();
        parent = KeyOf(up);
        // A sibling goes to the end of its level, not next to the focused entry: with five
        // top-level entries it gets position 6.
        position = (up ? up->Count() : grdActionStruct->TopCount()) + 1;
    }
    const QString id = TkvMenuStructureStore::Add(Group(), parent, position,
                                                  picker.Separator() ? QString() : picker.ChosenAction());
    // An empty id means nothing was added, so the tree and its focus stay as they are.
    if (!id.isEmpty()) Load(id);
}

void TfrmActionStruct::DeleteRecord() {
    TkvTreeListNode* focused = grdActionStruct->FocusedNode();
    if (!focused) return;
    // The question is asked just when confirmation is switched on; No is the default button, and
    // any answer but Yes keeps the entry.
    if (DB()->GetConfirmDelete() && Prompt(QStringLiteral("Do you want to delete this record?"),
                                           mtConfirmation, {mbYes, mbNo}, mbNo) != mrYes)
        return;
    // Moves the keyboard focus off the Delete button, which the reload disables if the tree ends
    // up empty.
    grdActionStruct->setFocus();
    // Read before the reload discards the nodes. For a top-level entry the key is empty, so Load()
    // focuses the first remaining one.
    const QString next = KeyOf(focused->Parent());
    TkvMenuStructureStore::DeleteSubtree(Group(), KeyOf(focused));
    Load(next);
}

} // namespace kv
