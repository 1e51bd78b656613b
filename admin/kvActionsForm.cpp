/*
 * Shows the actions of one selector item in a tree and lets the user edit the focused one in
 * fields. Load reads the rows from TkvActionsStore into m_rows and gives each tree node its row
 * index; focusing a node sends that row through Show into m_current and the fields. m_current also
 * carries what no input widget holds, such as the id, the icon bytes and the system flag, so
 * SaveAction starts from it and lays the fields over it. ApplySelector has to run before Load,
 * because Show looks the type up among the entries ApplySelector offers. After a save or a delete
 * the list is read again rather than patched.
 */
#include "admin/kvActionsForm.h"

#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "platform/common/Exception.h"
#include "platform/data/DataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace kv {

namespace {

// The order must match the values array in Load, which fills cells by position. The captions also
// serve as keys for ColumnOf: renaming "Icon16", "Favorities", "Group" or "System" here without
// changing those look-ups would make them yield -1.
const char* const kColumns[] = {"Internal name", "Name",       "Hint",         "Type",   "ExtInfo", "HotKey",
                                "Icon16",        "Favorities", "Last updated", "System", "Group",   "Owner"};

// A number without a case, such as 4, gives an empty text and so a blank cell. The texts repeat
// the ones ApplySelector puts into cbType, so the two places have to be changed together.
QString TypeText(int AType) {
    switch (AType) {
    case 1:
        return QStringLiteral("Submenu");
    case 2:
        return QStringLiteral("Standard");
    case 3:
        return QStringLiteral("Standard MDI");
    case 5:
        return QStringLiteral("Form");
    case 6:
        return QStringLiteral("External");
    default:
        return QString();
    }
}

} // namespace

// Creates the widgets, lays them out and connects the signals last, so that filling the boxes here
// does not already run ApplySelector or Load. No action is read until Initialize.
TfrmActions::TfrmActions(QWidget* AParent) : TkvMDIForm(AParent) {
    setObjectName(QStringLiteral("frmActions"));
    setWindowTitle(QStringLiteral("Actions"));
    cbSelector = new QComboBox(this);
    cbSelector->setObjectName(QStringLiteral("cbSelector"));
    cbSelector->addItems({QStringLiteral("Menu"), QStringLiteral("Popup menu"), QStringLiteral("Toolbar")});
    tlActions = new TkvTreeList(this);
    tlActions->setObjectName(QStringLiteral("tlActions"));
    // Cells are not edited in place; a change goes through the fields and SaveAction.
    tlActions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (const char* caption : kColumns)
        tlActions->CreateColumn()->SetCaption(QString::fromLatin1(caption));
    // The icon column shows the stored picture.
    tlActions->GetColumn(ColumnOf(QStringLiteral("Icon16")))
        ->SetPropertiesClassName(QStringLiteral("TkvImageProperties"));
    tlActions->GetColumn(ColumnOf(QStringLiteral("Icon16")))->SetWidth(48);
    const auto line = [this](const char* AName) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(AName));
        return box;
    };
    edName = line("edName");
    edCaption = line("edCaption");
    edHint = line("edHint");
    edExtInfo = line("edExtInfo");
    cbType = new QComboBox(this);
    cbType->setObjectName(QStringLiteral("cbType"));
    cbHotKey = new QComboBox(this);
    cbHotKey->setObjectName(QStringLiteral("cbHotKey"));
    // The blank entry lets the user take a shortcut away: SaveAction reads its empty text and the
    // store writes NULL for it.
    cbHotKey->addItem(QString());
    cbHotKey->addItems(TkvActionsStore::HotKeyChoices());
    // The filter sees a key before the box does. Otherwise a typed letter would search the
    // drop-down entries instead of becoming a shortcut.
    cbHotKey->installEventFilter(this);
    chkFavorities = new QCheckBox(QStringLiteral("Favorities"), this);
    chkFavorities->setObjectName(QStringLiteral("chkFavorities"));
    cbGroup = new QComboBox(this);
    cbGroup->setObjectName(QStringLiteral("cbGroup"));
    // The item data are the action group numbers that SaveAction writes. Choosing 3 also makes the
    // store mark the action as a system one.
    cbGroup->addItem(QStringLiteral("MDI toolbar"), 2);
    cbGroup->addItem(QStringLiteral("Special !"), 3);
    const auto button = [this](const char* AName, const QString& AText) {
        auto* b = new QPushButton(AText, this);
        b->setObjectName(QString::fromLatin1(AName));
        return b;
    };
    btnNew = button("btnNew", QStringLiteral("New"));
    btnSave = button("btnSave", QStringLiteral("Save"));
    btnDelete = button("btnDelete", QStringLiteral("Delete"));
    btnIcon = button("btnIcon", QStringLiteral("Icon..."));
    btnClearIcon = button("btnClearIcon", QStringLiteral("Clear icon"));
    lblIcon = new QLabel(this);
    lblIcon->setObjectName(QStringLiteral("lblIcon"));
    lblIcon->setFixedSize(20, 20);
    ChooseIconFile = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Icon"), QString(),
                                            QStringLiteral("Images (*.png *.bmp *.ico *.jpg *.gif *.svg)"));
    };
    tbActions = new QToolBar(this);
    tbActions->setObjectName(QStringLiteral("tbActions"));
    tbActions->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actEditLangText =
        tbActions->addAction(QStringLiteral("Language texts"), this, [this] { EditLangTexts(); });
    actEditLangText->setObjectName(QStringLiteral("actEditLangText"));
    actTranslatePanel =
        tbActions->addAction(QStringLiteral("Translation panel"), this, [this] { ShowTranslationPanel(); });
    actTranslatePanel->setObjectName(QStringLiteral("actTranslatePanel"));

    // The nested layouts are created without a parent and get their owner when they are added to
    // the outer one, so a new row has to be added as well as created.
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Actions of:"), this));
    top->addWidget(cbSelector);
    top->addStretch();
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Internal name:"), edName);
    fields->addRow(QStringLiteral("Name:"), edCaption);
    fields->addRow(QStringLiteral("Hint:"), edHint);
    fields->addRow(QStringLiteral("Type:"), cbType);
    fields->addRow(QStringLiteral("ExtInfo:"), edExtInfo);
    fields->addRow(QStringLiteral("HotKey:"), cbHotKey);
    auto* icon = new QHBoxLayout;
    icon->addWidget(lblIcon);
    icon->addWidget(btnIcon);
    icon->addWidget(btnClearIcon);
    icon->addStretch();
    fields->addRow(QStringLiteral("Icon16:"), icon);
    fields->addRow(QString(), chkFavorities);
    fields->addRow(QStringLiteral("Group:"), cbGroup);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnNew);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnDelete);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbActions);
    layout->addLayout(top);
    layout->addWidget(tlActions, 1);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    resize(980, 620);

    // The types must be refilled first. Loading the menu while the entries of another selector
    // were still in cbType would leave a "Form" action (5) without a matching entry.
    connect(cbSelector, &QComboBox::currentIndexChanged, this, [this] {
        ApplySelector();
        Load();
    });
    connect(tlActions, &TkvCustomTreeList::FocusedNodeChanged, this, [this] {
        // Data is the index into m_rows that Load stored. Without a focused node the index becomes
        // -1 and the fields keep what they show.
        TkvTreeListNode* node = tlActions->FocusedNode();
        const int row = node ? node->Data.toInt() : -1;
        if (row >= 0 && row < m_rows.size()) Show(m_rows[row]);
    });
    // A new type has no argument yet; the argument is typed for standard, form and external ones.
    connect(cbType, &QComboBox::currentIndexChanged, this, [this] {
        // Changing from "Form" to "Standard" by hand empties the argument, while a change made by
        // Show must not, which is what m_showing tells apart. Types 1 and 3 take no argument, so
        // the box is locked for them.
        const int type = cbType->currentData().toInt();
        if (!m_showing) edExtInfo->clear();
        edExtInfo->setReadOnly(type != 2 && type != 5 && type != 6);
    });
    connect(btnNew, &QPushButton::clicked, this, &TfrmActions::NewAction);
    connect(btnSave, &QPushButton::clicked, this, &TfrmActions::SaveAction);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmActions::DeleteAction);
    connect(btnIcon, &QPushButton::clicked, this, &TfrmActions::ChooseIcon);
    connect(btnClearIcon, &QPushButton::clicked, this, [this] {
        // Only the copy in m_current loses its icon. The stored one stays until Save, which writes
        // NULL for empty bytes.
        m_current.Icon.clear();
        ShowIcon();
    });
}

// Anything but 1 and 2, the -1 of an empty selection included, falls back to the menu group. The
// order inside a list matters too: NewAction takes the first number, so a new toolbar action
// starts in group 2 and not in the system group 3.
QList<int> TfrmActions::SelectorGroups(int ASelector) {
    return ASelector == 1 ? QList<int>{4} : ASelector == 2 ? QList<int>{2, 3} : QList<int>{1};
}

// Captions are compared exactly, letter case included, and the first match wins.
int TfrmActions::ColumnOf(const QString& ACaption) const {
    for (int i = 0; i < tlActions->ColumnCount(); ++i)
        if (tlActions->GetColumn(i)->Caption() == ACaption) return i;
    return -1;
}

void TfrmActions::Initialize(TkvParams* AParams) {
    TkvMDIForm::Initialize(AParams);
    // On a new window the index is already 0, so this emits no signal and the two calls below do
    // the first fill. If the index does change, the handler has done the same work and it is
    // simply repeated.
    cbSelector->setCurrentIndex(0);
    ApplySelector();
    Load();
}

// Adapts the type entries, the visible columns and the extra fields to the selector and to the
// user's rights. Visibility is more than looks here: SaveAction reads chkFavorities and cbGroup
// only while they are visible.
void TfrmActions::ApplySelector() {
    const int selector = cbSelector->currentIndex();
    const bool sysAdmin = App()->IsSysAdmin();
    // Clearing and refilling would otherwise fire the type handler, which empties the argument box
    // because m_showing is false at this point.
    QSignalBlocker block(cbType);
    cbType->clear();
    cbType->addItem(QStringLiteral("Standard"), 2);
    cbType->addItem(QStringLiteral("Standard MDI"), 3);
    cbType->addItem(QStringLiteral("Submenu"), 1);
    if (selector == 0) cbType->addItem(QStringLiteral("Form"), 5);
    cbType->addItem(QStringLiteral("External"), 6);
    tlActions->GetColumn(ColumnOf(QStringLiteral("Favorities")))->SetVisible(selector == 0);
    // Only the toolbar selector mixes two groups, 2 and 3, so the group is worth showing only
    // there, and only a system administrator may move an action between them.
    tlActions->GetColumn(ColumnOf(QStringLiteral("Group")))->SetVisible(selector == 2 && sysAdmin);
    tlActions->GetColumn(ColumnOf(QStringLiteral("System")))->SetVisible(sysAdmin);
    chkFavorities->setVisible(selector == 0);
    cbGroup->setVisible(selector == 2 && sysAdmin);
}

// Reads the rows again and focuses the one with AFocusID. If it is empty or no longer listed, the
// first row gets the focus, and with no rows at all the fields are emptied for a new action.
void TfrmActions::Load(const QString& AFocusID) {
    m_rows = TkvActionsStore::Load(SelectorGroups(cbSelector->currentIndex()));
    tlActions->BeginUpdate();
    tlActions->Clear();
    TkvTreeListNode* focus = nullptr;
    for (int i = 0; i < m_rows.size(); ++i) {
        const TkvActionRow& row = m_rows[i];
        TkvTreeListNode* node = tlActions->Add();
        // The focus handler finds the row by this index, so the nodes must be added in the order
        // of m_rows and m_rows must not be reordered afterwards.
        node->Data = i;
        // One value per entry of kColumns, in the same order. An action without an icon gets no
        // value instead of empty bytes. Groups 1 and 4 also read "MDI toolbar" here, but the
        // column is visible only for the toolbar selector, which lists 2 and 3.
        const QVariant values[] = {row.Name,
                                   row.Caption,
                                   row.Hint,
                                   TypeText(row.Type),
                                   row.ExtInfo,
                                   row.HotKey,
                                   row.Icon.isEmpty() ? QVariant() : QVariant(row.Icon),
                                   row.Favorities ? QStringLiteral("Yes") : QString(),
                                   row.LastUpdated,
                                   row.System ? QStringLiteral("Yes") : QString(),
                                   row.Group == 3 ? QStringLiteral("Special !")
                                                  : QStringLiteral("MDI toolbar"),
                                   row.Owner};
        for (int c = 0; c < int(std::size(values)); ++c)
            node->SetValues(c, values[c]);
        if (!AFocusID.isEmpty() && row.ID == AFocusID) focus = node;
    }
    tlActions->EndUpdate();
    if (!focus && tlActions->TopCount() > 0) focus = tlActions->TopNode(0);
    // Focusing the node fills the fields through the FocusedNodeChanged handler. An empty list has
    // no node to focus, so NewAction has to replace the values of the row shown before.
    if (focus)
        focus->SetFocused(true);
    else
        NewAction();
    btnDelete->setEnabled(!m_rows.isEmpty());
    actEditLangText->setEnabled(!m_rows.isEmpty());
    actTranslatePanel->setEnabled(!m_rows.isEmpty());
}

void TfrmActions::Show(const TkvActionRow& ARow) {
    // Keeps the type handler from treating the change of cbType below as one made by the user.
    m_showing = true;
    m_current = ARow;
    edName->setText(ARow.Name);
    edCaption->setText(ARow.Caption);
    edHint->setText(ARow.Hint);
    cbType->setCurrentIndex(cbType->findData(ARow.Type));
    edExtInfo->setText(ARow.ExtInfo);
    // A stored shortcut outside the fixed choices, such as "Ctrl+Shift+K", is added to the box.
    // Without this it would not be selected, and saving the action would lose it.
    if (cbHotKey->findText(ARow.HotKey) < 0) cbHotKey->addItem(ARow.HotKey);
    cbHotKey->setCurrentIndex(cbHotKey->findText(ARow.HotKey));
    chkFavorities->setChecked(ARow.Favorities);
    // Groups 1 and 4 have no entry, so findData gives -1 and the first one is taken. This does not
    // alter the action, because the box is hidden for their selectors and SaveAction then keeps
    // the group of m_current.
    cbGroup->setCurrentIndex(std::max(0, cbGroup->findData(ARow.Group)));
    ShowIcon();
    m_showing = false;
}

// Bytes that Qt cannot decode leave the pixmap null and the label blank. The clear button goes by
// the bytes and not by the picture, so such an icon can still be removed.
void TfrmActions::ShowIcon() {
    QPixmap icon;
    if (!m_current.Icon.isEmpty()) icon.loadFromData(m_current.Icon);
    lblIcon->setPixmap(icon);
    btnClearIcon->setEnabled(!m_current.Icon.isEmpty());
}

void TfrmActions::ChooseIcon() {
    const QString file = ChooseIconFile ? ChooseIconFile() : QString();
    if (file.isEmpty()) return;
    // The result is already the PNG the store writes. On failure the previous icon stays in
    // m_current, and on success the new one waits there for SaveAction.
    const QByteArray icon = TkvActionsStore::IconFromFile(file);
    if (icon.isEmpty()) {
        Prompt(QStringLiteral("The file '%1' holds no image.").arg(file), mtError, {mbOK});
        return;
    }
    m_current.Icon = icon;
    ShowIcon();
}

void TfrmActions::EditLangTexts() {
    // A new action has no id yet, and its texts are tied to the id, so it has to be saved first.
    if (m_current.ID.isEmpty() || !Forms()) return;
    Forms()->EditLangTexts(QStringLiteral("6"), m_current.ID);
    Load(m_current.ID);
}

void TfrmActions::ShowTranslationPanel() {
    if (m_rows.isEmpty() || !Forms()) return;
    QStringList groups;
    // Joined with commas these become the IN list of the query: the toolbar selector gives "2,3"
    // and the popup menu "4".
    for (int group : SelectorGroups(cbSelector->currentIndex()))
        groups << QString::number(group);
    // The listed actions: those of the selector with a text in the user's language.
    std::unique_ptr<kvdata::DataSet> listed(DB()->CreateDataSet(
        Format(QStringLiteral(
                   "SELECT A.actID FROM [_Actions] A INNER JOIN [_LangText] L ON A.actID=L.lntObjectID "
                   "WHERE L.lnt_obtID=6 AND L.lnt_lngID=%d AND A.actGroup IN (%s) AND actValid<>0 "
                   "ORDER BY A.actName"),
               {App()->GetLangID(), groups.join(QLatin1Char(','))}),
        false, true));
    listed->open();
    Forms()->ShowTranslationPanel(listed.get(), QStringLiteral("6"), QStringLiteral("actID"), 0);
    // Captions and hints shown in the list are language texts, so they are read again after the
    // panel call.
    Load(m_current.ID);
}

// Shows a default row without an id; nothing reaches the database until SaveAction. TkvActionRow
// itself supplies type 2, "Standard".
void TfrmActions::NewAction() {
    TkvActionRow row;
    row.Group = SelectorGroups(cbSelector->currentIndex()).first();
    Show(row);
    edName->setFocus();
}

void TfrmActions::SaveAction() {
    // Starting from a copy keeps the id, the icon and the system flag, and leaves m_current
    // untouched if saving fails.
    TkvActionRow row = m_current;
    row.Name = edName->text();
    row.Caption = edCaption->text();
    row.Hint = edHint->text();
    row.Type = cbType->currentData().toInt();
    // A locked argument box counts as no argument, whatever text it still shows.
    row.ExtInfo = edExtInfo->isReadOnly() ? QString() : edExtInfo->text();
    row.HotKey = cbHotKey->currentText();
    // Outside the menu selector the box is hidden and the flag is saved as false.
    row.Favorities = chkFavorities->isVisible() && chkFavorities->isChecked();
    if (cbGroup->isVisible()) row.Group = cbGroup->currentData().toInt();
    try {
        TkvActionsStore::Save(row);
    } catch (const kvp::Abort&) {
        return; // the failing statement showed its error
    } catch (const std::exception& E) {
        Prompt(QString::fromUtf8(E.what()), mtError, {mbOK});
        return;
    }
    // Save has put the id of a new action into row, so the fresh list can focus it.
    Load(row.ID);
}

void TfrmActions::DeleteAction() {
    if (m_current.ID.isEmpty()) return;
    // Delete returns false when the action is refused or the user declines; the list and the
    // fields then stay as they are.
    if (TkvActionsStore::Delete(m_current.ID)) Load();
}

bool TfrmActions::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // The shortcut box takes a pressed key as the shortcut text, modifiers included.
    if (AWatched == cbHotKey && AEvent->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(AEvent);
        const QString text = TkvActionsStore::HotKeyText(key->key(), key->modifiers());
        // Delete and Backspace alone are swallowed. Other keys without a shortcut text, such as
        // plain arrows, go on to the box, so the entries can still be walked with them.
        if (text.isEmpty()) return key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace;
        // A combination outside the fixed choices is appended once and then found by its text.
        if (cbHotKey->findText(text) < 0) cbHotKey->addItem(text);
        cbHotKey->setCurrentIndex(cbHotKey->findText(text));
        return true;
    }
    return TkvMDIForm::eventFilter(AWatched, AEvent);
}

} // namespace kv
