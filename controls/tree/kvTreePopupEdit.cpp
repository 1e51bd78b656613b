/*
 * Implements a pop-up editor that stores the key of one record from a parent-linked list and
 * displays that record's first list field. The properties object keeps the list source and field
 * names, and turns a key into text by a lookup. The editor makes one tree at construction and
 * reuses it: DropDown moves the dataset to the current value, attaches the tree and shows it in a
 * pop-up; ListClosed takes the tree back and detaches it. A click on a cell goes through
 * PickFocused, which reads the key from the dataset's current record, so the tree must still be
 * attached then.
 */
#include "controls/tree/kvTreePopupEdit.h"

#include "controls/editors/kvDropDown.h"
#include "controls/editors/kvEditorRegistry.h"
#include "controls/editors/kvLookupKeys.h"
#include "controls/tree/kvDBTreeList.h"
#include "core/util/kvTypes.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace kv {

namespace {

// Blank parts are dropped and the others trimmed: " Name ; ;Code" gives "Name" and "Code". The
// order is kept, as the first name supplies the editor's text and the column that Search looks in.
QStringList FieldNameList(const QString& ANames) {
    QStringList names;
    for (const QString& name : ANames.split(u';', Qt::SkipEmptyParts))
        if (!name.trimmed().isEmpty()) names.append(name.trimmed());
    return names;
}

// Two clear values are the same, and a clear one never equals a filled one. Otherwise equal text
// is enough, so the number 7 matches the string "7" when a key and the stored value differ in
// type.
bool SameValue(const QVariant& A, const QVariant& B) {
    if (VarIsClear(A) || VarIsClear(B)) return VarIsClear(A) && VarIsClear(B);
    return A == B || A.toString() == B.toString();
}

} // namespace

TkvTreePopupEditProperties::TkvTreePopupEditProperties(QObject* AParent) : TkvCustomEditProperties(AParent) {
    Buttons().Add(TkvEditButton::bkDown);
}

// Emits nothing for the change itself; SetListSource and Assign do that after calling it. The old
// source is disconnected first, or its later destruction would still announce a change of a list
// no longer in use.
void TkvTreePopupEditProperties::WatchSource(kvdata::DataSource* ASource) {
    if (m_listSource) disconnect(m_listSource, nullptr, this, nullptr);
    m_listSource = ASource;
    // The source going away empties ListSource (the pointer) and the editors' texts.
    if (ASource) connect(ASource, &QObject::destroyed, this, [this] { emit PropertiesChanged(); });
}

void TkvTreePopupEditProperties::SetListSource(kvdata::DataSource* ASource) {
    if (m_listSource == ASource) return;
    WatchSource(ASource);
    emit PropertiesChanged();
}

QObject* TkvTreePopupEditProperties::ListSourceObject() const {
    return m_listSource.data();
}

// An object that is not a data source becomes null in the cast, which empties the list instead of
// keeping the former source.
void TkvTreePopupEditProperties::SetListSourceObject(QObject* ASource) {
    SetListSource(qobject_cast<kvdata::DataSource*>(ASource));
}

kvdata::DataSet* TkvTreePopupEditProperties::ListDataSet() const {
    kvdata::DataSet* ds = m_listSource ? m_listSource->dataSet() : nullptr;
    return ds && ds->isActive() ? ds : nullptr;
}

// With ListFieldNames "Name;Code" and the value 7, this returns Name of the record whose key is 7.
// Without an open list, a value, a key field or a list field the text is empty; value(0) of an
// empty name list is an empty string, so that case needs no index check.
QString TkvTreePopupEditProperties::DisplayText(const QVariant& AValue, bool) const {
    kvdata::DataSet* ds = ListDataSet();
    const QString shown = FieldNameList(ListFieldNames).value(0);
    if (!ds || VarIsClear(AValue) || ListKeyFieldName.isEmpty() || shown.isEmpty()) return QString();
    try {
        const QVariant text = ds->lookup(ListKeyFieldName, {AValue}, shown);
        return VarIsClear(text) ? QString() : text.toString();
    } catch (const std::exception&) {
        return QString(); // a key that does not compare with the key field finds nothing
    }
}

bool TkvTreePopupEditProperties::ValueFromText(const QString&, QVariant& AValue, QString&) const {
    AValue = QVariant(); // the text never gives a value; the editor keeps its own
    return true;
}

// Properties of another class pass on just what the base class copies, and the method ends at the
// failed cast.
void TkvTreePopupEditProperties::Assign(const TkvCustomEditProperties& ASource) {
    TkvCustomEditProperties::Assign(ASource);
    const auto* source = qobject_cast<const TkvTreePopupEditProperties*>(&ASource);
    if (!source) return;
    ListFieldNames = source->ListFieldNames;
    ListKeyFieldName = source->ListKeyFieldName;
    ListParentFieldName = source->ListParentFieldName;
    ClearKey = source->ClearKey;
    ImmediateDropDown = source->ImmediateDropDown;
    ImmediatePopup = source->ImmediatePopup;
    PopupAutoSize = source->PopupAutoSize;
    PopupSizeable = source->PopupSizeable;
    PopupSysPanelStyle = source->PopupSysPanelStyle;
    PopupWidth = source->PopupWidth;
    PopupHeight = source->PopupHeight;
    // WatchSource is used rather than SetListSource, so that the list properties are announced
    // together by the emit below, when the fields and the source already agree.
    if (source->m_listSource != m_listSource) WatchSource(source->m_listSource);
    emit PropertiesChanged();
}

// ---------------------------------------------------------------------------------------------

TkvCustomTreePopupEdit::TkvCustomTreePopupEdit(QWidget* AParent)
    : TkvCustomLookupComboBase(new TkvTreePopupEditProperties, AParent), m_tree(new TkvDBTreeList(this)) {
    m_tree->setObjectName(QStringLiteral("PopupTree"));
    m_tree->hide();
    // Set up once: no border, columns filling the width, no headers, no editing, one node at a
    // time, no inverted selection.
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setHeaderHidden(true);
    m_tree->header()->setSectionResizeMode(QHeaderView::Stretch);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // Both filters are needed: mouse releases arrive at the viewport, while key presses go to the
    // tree, which has the focus while open. eventFilter treats the two differently.
    m_tree->viewport()->installEventFilter(this);
    m_tree->installEventFilter(this);
}

// Active properties of another class are passed over in favour of the editor's own. The static
// cast relies on the constructor having created those as TkvTreePopupEditProperties.
TkvTreePopupEditProperties* TkvCustomTreePopupEdit::TreePopupProperties() const {
    auto* props = qobject_cast<TkvTreePopupEditProperties*>(ActiveProperties());
    return props ? props : static_cast<TkvTreePopupEditProperties*>(Properties());
}

void TkvCustomTreePopupEdit::UpdateDisplay() {
    m_updating = true;
    SetInnerText(TreePopupProperties()->DisplayText(m_value, HasFocusInside()));
    m_updating = false;
}

// Columns are rebuilt only when the names or their order differ: "name;code" keeps the columns of
// "Name;Code", but "Code;Name" replaces them. Keeping them preserves what was set on the columns
// between openings.
void TkvCustomTreePopupEdit::AttachTree(const TkvTreePopupEditProperties& AProperties) {
    const QStringList wanted = FieldNameList(AProperties.ListFieldNames);
    QStringList current;
    for (int i = 0; i < m_tree->ColumnCount(); ++i)
        current.append(m_tree->GetColumn(i)->DataBinding()->FieldName());
    if (current.join(u';').compare(wanted.join(u';'), Qt::CaseInsensitive) != 0) {
        m_tree->DeleteAllColumns();
        for (const QString& name : wanted)
            m_tree->CreateColumn()->DataBinding()->SetFieldName(name);
    }
    m_tree->DataController()->SetKeyField(AProperties.ListKeyFieldName);
    m_tree->DataController()->SetParentField(AProperties.ListParentFieldName);
    // The source comes last, so the columns, key and parent fields are in place when the tree
    // meets the data.
    m_tree->DataController()->SetDataSource(AProperties.ListSource());
}

// Returns true if the tree is open, also when it was open before. A missing, closed or empty list,
// an unknown key field or an editor that may not be changed fires the init event, then the
// cannot-open path, and returns false.
bool TkvCustomTreePopupEdit::DropDown() {
    if (m_open) return true;
    const TkvTreePopupEditProperties* props = TreePopupProperties();
    kvdata::DataSet* ds = props->ListDataSet();
    if (!ds || ds->isEmpty() || !ds->findField(props->ListKeyFieldName) || !CanModify()) {
        FirePopupEvent(&TkvCustomEditProperties::OnInitPopup);
        FireCannotOpen();
        return false;
    }
    // Positioned on the current value; without it the tree has no focused node.
    bool found = false;
    // The dataset is moved before the tree is attached, so the tree starts from the right record.
    // A value that cannot be compared with the key field throws, and counts as not found.
    try {
        found = !VarIsClear(m_value) && ds->locate(props->ListKeyFieldName, m_value);
    } catch (const std::exception&) {
        found = false;
    }
    AttachTree(*props);
    // Without this the record the dataset happens to stand on could be picked by Enter, although
    // it is not the editor's value.
    if (!found) m_tree->setCurrentIndex(QModelIndex());
    FirePopupEvent(&TkvCustomEditProperties::OnInitPopup);

    m_popup = new TkvDropDown(this);
    m_popup->SetSizeable(props->PopupSizeable);
    m_popup->SetContent(m_tree);
    m_tree->show();
    WatchPopup();
    m_search.clear();
    m_open = true;
    m_popup->Popup(m_popupSize.isValid() ? m_popupSize : QSize(props->PopupWidth, props->PopupHeight));
    if (TkvTreeListNode* node = m_tree->FocusedNode()) m_tree->scrollTo(m_tree->nodes()->indexOf(node));
    m_tree->setFocus();
    FirePopupEvent(&TkvCustomEditProperties::OnPopup);
    return true;
}

void TkvCustomTreePopupEdit::ListClosed() {
    // A size the user dragged replaces the configured one at the next opening: after a drag to 400
    // by 250, PopupWidth and PopupHeight no longer count. If no size was remembered this time, the
    // earlier one stays.
    if (m_popup->RememberedSize().isValid()) m_popupSize = m_popup->RememberedSize();
    // The tree comes back to the editor before the pop-up goes, and lets go of the list.
    m_tree->hide();
    m_tree->setParent(this);
    m_tree->DataController()->SetDataSource(nullptr);
}

QWidget* TkvCustomTreePopupEdit::OpenList() const {
    return m_open ? m_tree : nullptr;
}

int TkvCustomTreePopupEdit::ClearKey() const {
    return TreePopupProperties()->ClearKey;
}

bool TkvCustomTreePopupEdit::ImmediateDropDown() const {
    return TreePopupProperties()->ImmediateDropDown;
}

// The key is read from the dataset, not from the node, which works because the focused node and
// the current record move together. Picking the value the editor already has is allowed even when
// it cannot be modified; a different one is then refused with false.
bool TkvCustomTreePopupEdit::PickFocused() {
    TkvTreeListNode* node = m_open ? m_tree->FocusedNode() : nullptr;
    if (!node) return false;
    // The focused node's record is the list's current record.
    const TkvTreePopupEditProperties* props = TreePopupProperties();
    kvdata::DataSet* ds = props->ListDataSet();
    kvdata::Field* key = ds ? ds->findField(props->ListKeyFieldName) : nullptr;
    if (!key) return false;
    const QVariant value = key->value();
    // A change the editor may not make keeps the pop-up open.
    if (!SameValue(value, m_value) && !CanModify()) return false;
    PickValue(value);
    return true;
}

// The search runs depth first and ignores case. With "Alpha" holding "Beta" and a later root
// "Berlin", the text "be" finds "Beta" and opens "Alpha". The text is remembered even if the tree
// is closed, and without a match the focus stays where it was.
void TkvCustomTreePopupEdit::Search(const QString& AText) {
    m_search = AText;
    if (!m_open || AText.isEmpty() || m_tree->ColumnCount() == 0) return;
    // The first node in tree order whose first column starts with the text; its branch opens.
    std::function<TkvTreeListNode*(kvgrid::TreeNode*)> find =
        [&](kvgrid::TreeNode* parent) -> TkvTreeListNode* {
        for (int i = 0; i < parent->childCount(); ++i) {
            auto* node = static_cast<TkvTreeListNode*>(parent->child(i));
            if (node->Values(0).toString().startsWith(AText, Qt::CaseInsensitive)) return node;
            if (TkvTreeListNode* below = find(node)) return below;
        }
        return nullptr;
    };
    if (TkvTreeListNode* node = find(m_tree->nodes()->root())) {
        for (TkvTreeListNode* p = node->Parent(); p; p = p->Parent())
            if (!p->Expanded()) m_tree->expand(m_tree->nodes()->indexOf(p));
        m_tree->setFocusedNode(node);
        m_tree->scrollTo(m_tree->nodes()->indexOf(node));
    }
}

// PickFocused takes the focused node, not the one hit, so this relies on the mouse press having
// moved the focus before the release arrives.
bool TkvCustomTreePopupEdit::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // A click on a node's cell picks it; one on the expand button only opens or closes the branch.
    if (m_open && AWatched == m_tree->viewport() && AEvent->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(AEvent);
        if (mouse->button() == Qt::LeftButton &&
            (m_tree->HitTest(mouse->position().toPoint()).flags & kvgrid::TreeHitCell)) {
            PickFocused();
            return true;
        }
    }
    // Other viewport events go on to the tree and are kept from the base class filter, which sees
    // the events of the tree itself and of other watched objects.
    if (AWatched == m_tree->viewport()) return false;
    return TkvCustomLookupComboBase::eventFilter(AWatched, AEvent);
}

// Unlike ListDataSet, this also returns a dataset that is closed. Only without a list source does
// the answer come from TkvCustomEdit.
kvdata::DataSet* TkvCustomTreePopupEdit::KitLookupDataSet() {
    if (kvdata::DataSource* source = TreePopupProperties()->ListSource()) return source->dataSet();
    return TkvCustomEdit::KitLookupDataSet();
}

// The registry gets factories, so properties and editors are made on demand, each with the parent
// that the caller passes.
void RegisterTreePopupEditor(TkvEditorRegistry& ARegistry) {
    TkvEditorKind kind;
    kind.PropertiesClassName = QStringLiteral("TkvTreePopupEditProperties");
    kind.RegisteredName = QStringLiteral("kvTreePopup");
    kind.CreateProperties = [](QObject* AParent) { return new TkvTreePopupEditProperties(AParent); };
    kind.CreateEditor = [](QWidget* AParent) { return new TkvTreePopupEdit(AParent); };
    ARegistry.Register(kind);
}

} // namespace kv
