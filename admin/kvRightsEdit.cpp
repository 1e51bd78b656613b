/*
 * Edits one right object in a modal dialog that Prepare fills and accept checks and saves. The
 * chosen type steers the rest: TypeChanged reads the object list for it, ApplyTypeControls enables
 * the matching controls, and UpdateOk decides whether OK is available. Types 2 and above 100 carry
 * names of their own, one grid row per language, and type 2 has no object. Right ids are kept
 * trimmed and in upper case, as the manager's tree keys are, so that they can be compared
 * directly. After the write the manager's rights tree is reloaded.
 */
#include "admin/kvRightsEdit.h"

#include "admin/kvRightsForm.h"
#include "controls/tree/kvTreeList.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvStrings.h"
#include "platform/common/Exception.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <functional>
#include <memory>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

QString Q(const QVariant& AValue) {
    return VarToQuotedSQL(AValue);
}

// Returns the data set already opened and standing on its first row. The caller owns it, and an
// exception from opening passes through to the caller.
std::unique_ptr<kvdata::DataSet> Open(const QString& ASql) {
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(ASql, false, true));
    ds->open();
    return ds;
}

// A parameter of a stored list command filled with a literal.
void FillParameter(QString& ASql, const char* AName, const QString& ALiteral) {
    // The word boundary keeps a longer parameter intact: filling Lang replaces ":Lang" and ":LANG"
    // but leaves ":LangID" alone.
    ASql.replace(QRegularExpression(QStringLiteral(":%1\\b").arg(QLatin1String(AName)),
                                    QRegularExpression::CaseInsensitiveOption),
                 ALiteral);
}

} // namespace

TfrmRightsEdit::TfrmRightsEdit(QWidget* AParent) : TkvModalForm(AParent) {
    setObjectName(QStringLiteral("frmRightsEdit"));
    setWindowTitle(QStringLiteral("Right"));
    const auto combo = [this](const char* AName) {
        auto* box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(AName));
        return box;
    };
    cbParent = combo("cbParent");
    cbType = combo("cbType");
    cbObject = combo("cbObject");
    grdNames = new QTableWidget(0, 3, this);
    grdNames->setObjectName(QStringLiteral("grdNames"));
    grdNames->setHorizontalHeaderLabels({QStringLiteral("Language"), QStringLiteral("Name"), QString()});
    // The id travels in a hidden cell because loading, copying and saving take the language from
    // the row itself, whatever the order of the rows.
    grdNames->setColumnHidden(ColLanguage, true);
    grdNames->horizontalHeader()->setStretchLastSection(false);
    grdNames->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    grdNames->verticalHeader()->hide();
    btnCopy = new QPushButton(QStringLiteral("Copy to all from current"), this);
    btnCopy->setObjectName(QStringLiteral("btnCopy"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Parent:"), cbParent);
    form->addRow(QStringLiteral("Object type:"), cbType);
    form->addRow(QStringLiteral("Object:"), cbObject);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    btnOk = buttons->button(QDialogButtonBox::Ok);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmRightsEdit::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmRightsEdit::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(grdNames);
    layout->addWidget(btnCopy, 0, Qt::AlignLeft);
    layout->addWidget(buttons);
    resize(460, 360);

    // The list is rebuilt before the controls are set, since ApplyTypeControls ends in UpdateOk,
    // which looks at the object chosen in that list.
    connect(cbType, &QComboBox::currentIndexChanged, this, [this] {
        TypeChanged();
        ApplyTypeControls();
    });
    // Limited to a new right because TypeChanged empties the object and the names, which for an
    // existing right must survive a change of parent. Type 2 has no object list to read again.
    connect(cbParent, &QComboBox::currentIndexChanged, this, [this] {
        // A list that depends on the parent is read again.
        if (m_new && Type() != 2 && cbType->currentIndex() >= 0) TypeChanged();
    });
    connect(cbObject, &QComboBox::currentIndexChanged, this, &TfrmRightsEdit::UpdateOk);
    connect(grdNames, &QTableWidget::itemChanged, this, &TfrmRightsEdit::UpdateOk);
    connect(btnCopy, &QPushButton::clicked, this, [this] {
        const int row = grdNames->currentRow();
        if (row < 0) return;
        // Taken as a copy first: the loop replaces the current row's item too, and setItem deletes
        // the old one.
        const QString name = grdNames->item(row, ColName) ? grdNames->item(row, ColName)->text() : QString();
        for (int i = 0; i < grdNames->rowCount(); ++i)
            if (grdNames->item(i, ColLanguage) && !grdNames->item(i, ColLanguage)->text().isEmpty())
                grdNames->setItem(i, ColName, new QTableWidgetItem(name));
    });
}

// Gives 0 while no type is chosen, which matches none of the type tests in this class.
int TfrmRightsEdit::Type() const {
    return cbType->currentIndex() < 0 ? 0 : cbType->currentData().toInt();
}

// Empty for the blank first entry of the list, which stands for a right at the top.
QString TfrmRightsEdit::ParentID() const {
    return cbParent->currentData().toString();
}

// Without a parent, or with one that isn't in m_parents, the lookup yields type 0 and the answer
// is false. An action right (6) below a parent of type 3 or 28 gives true; below one of type 2 it
// gives false.
bool TfrmRightsEdit::IsChildAction() const {
    const int parentType = m_parents.value(ParentID()).first;
    return Type() == 6 && (parentType == 3 || parentType == 28);
}

// Meant to be called once, before the dialog runs: it appends to the lists and the grid without
// clearing them. The types, parents and language rows have to be in place before the stored right
// is selected, because the selection looks them up.
void TfrmRightsEdit::Prepare(TfrmRights* AManager, const QString& ARightID) {
    m_manager = AManager;
    m_id = ARightID.trimmed().toUpper();
    m_new = m_id.isEmpty();
    // Silences both lists until the method returns, so filling them doesn't start TypeChanged on
    // half-filled data. That is why the method calls TypeChanged and ApplyTypeControls itself.
    QSignalBlocker typeBlock(cbType), parentBlock(cbParent);
    // The LEFT JOIN keeps a type that has no list command; TypeChanged then leaves its object list
    // empty.
    auto types =
        Open(QStringLiteral("SELECT OT.*,S.sqcCommand FROM [_ObjectType] OT LEFT JOIN [_SqlCommands] S ON "
                            "(S.sqcID=OT.obtItemList) WHERE OT.obtRights<>0 ORDER BY OT.obtName"));
    for (; !types->eof(); types->next()) {
        const int type = types->fieldByName(QStringLiteral("obtID")).asInteger();
        cbType->addItem(types->fieldByName(QStringLiteral("obtName")).asString(), type);
        m_commands.insert(type, types->fieldByName(QStringLiteral("sqcCommand")).asString());
    }
    // The parents: every right the manager shows, in its tree order.
    cbParent->addItem(QString(), QString());
    // The tree nodes give just key and caption, so type and object of the possible parents are
    // read here. IsChildAction and the ParentObjectID parameter depend on them.
    auto rights =
        Open(QStringLiteral("SELECT rigID,rig_obtID,rigObjectID FROM _RightObjects WHERE rigValid<>0"));
    for (; !rights->eof(); rights->next())
        m_parents.insert(rights->fieldByName(QStringLiteral("rigID")).asString().trimmed().toUpper(),
                         {rights->fieldByName(QStringLiteral("rig_obtID")).asInteger(),
                          rights->fieldByName(QStringLiteral("rigObjectID")).asString().trimmed()});
    if (m_manager) {
        // Adds the tree depth-first, indented by two spaces per level, so a node of level 2 gets
        // four. The edited right is left out, but the nodes below it are still offered; Check
        // refuses those when the dialog is accepted.
        std::function<void(TkvTreeListNode*)> add = [&](TkvTreeListNode* ANode) {
            if (TfrmRights::KeyOf(ANode) != m_id) // a right is no parent of itself
                cbParent->addItem(QString(ANode->Level() * 2, QLatin1Char(' ')) + ANode->Values(0).toString(),
                                  TfrmRights::KeyOf(ANode));
            for (int i = 0; i < ANode->Count(); ++i)
                add(ANode->Items(i));
        };
        for (int i = 0; i < m_manager->RightsTree()->TopCount(); ++i)
            add(m_manager->RightsTree()->TopNode(i));
    }
    // One row per active language, the user's first.
    QList<QPair<int, QString>> languages;
    // The data set belongs to DB() and isn't freed here. If it is missing or closed the grid stays
    // empty, and then a right of type 2 can't be confirmed because UpdateOk wants a name in the
    // first row.
    if (kvdata::DataSet* list = DB()->GetLanguages(); list && list->isActive())
        for (list->first(); !list->eof(); list->next()) {
            const QPair<int, QString> language{list->fieldByName(QStringLiteral("lngID")).asInteger(),
                                               list->fieldByName(QStringLiteral("lngLangCode")).asString()};
            // The user's language must end up in row 0, since UpdateOk checks the name there.
            if (language.first == App()->GetLangID())
                languages.prepend(language);
            else
                languages.append(language);
        }
    for (const auto& [id, code] : languages) {
        const int row = grdNames->rowCount();
        grdNames->insertRow(row);
        auto* codeItem = new QTableWidgetItem(code);
        codeItem->setFlags(codeItem->flags() & ~Qt::ItemIsEditable);
        grdNames->setItem(row, ColCode, codeItem);
        grdNames->setItem(row, ColName, new QTableWidgetItem());
        grdNames->setItem(row, ColLanguage, new QTableWidgetItem(QString::number(id)));
    }
    if (m_new) {
        const QString focused =
            m_manager ? TfrmRights::KeyOf(m_manager->RightsTree()->FocusedNode()) : QString();
        // A key that isn't found gives -1, which max turns into 0, the blank entry.
        cbParent->setCurrentIndex(std::max(0, cbParent->findData(focused)));
        // No type is preselected, so OK stays disabled until the user picks one.
        cbType->setCurrentIndex(-1);
    } else {
        auto row = Open(
            Format(QStringLiteral("SELECT rigParent_rigID,rig_obtID,rigObjectID FROM _RightObjects WHERE "
                                  "rigID=%s"),
                   {Q(m_id)}));
        const QString parent =
            row->fieldByName(QStringLiteral("rigParent_rigID")).asString().trimmed().toUpper();
        cbParent->setCurrentIndex(std::max(0, cbParent->findData(parent)));
        cbType->setCurrentIndex(cbType->findData(row->fieldByName(QStringLiteral("rig_obtID")).asInteger()));
        const QString object = row->fieldByName(QStringLiteral("rigObjectID")).asString().trimmed();
        // Called by hand because the signals are blocked. It has to run before the object is
        // selected and the names are read, as it clears both.
        TypeChanged();
        // MatchFixedString compares the whole text without regard to case, so an id stored in
        // another case is still found.
        const int index = cbObject->findData(object, Qt::UserRole, Qt::MatchFixedString);
        // The stored object may be absent from its type's list. It is then added under its bare
        // id, because without a selected object UpdateOk would keep OK disabled and the parent
        // couldn't be changed.
        if (index < 0 && !object.isEmpty()) cbObject->addItem(object, object);
        cbObject->setCurrentIndex(index >= 0 ? index : cbObject->findData(object));
        if (Type() == 2 || Type() > 100)
            for (int i = 0; i < grdNames->rowCount(); ++i) {
                // Declared inside the loop, so one language's name can't carry over into the next
                // row.
                QString name;
                DB()->QueryString(Format(QStringLiteral("SELECT %s FROM _LangText WHERE lnt_obtID=%s AND "
                                                        "lntObjectID=%s AND lnt_lngID=%d"),
                                         {QStringLiteral("lntShortText"), QStringLiteral("2"), Q(m_id),
                                          grdNames->item(i, ColLanguage)->text().toInt()}),
                                  name);
                grdNames->item(i, ColName)->setText(name);
            }
    }
    ApplyTypeControls();
}

// Rebuilds the object list for the current type and parent. For type 2 it just empties the list
// and keeps the names already typed; for other types the names are blanked too, since they
// belonged to the previous object.
void TfrmRightsEdit::TypeChanged() {
    const int type = Type();
    if (type == 2) {
        cbObject->clear();
        return;
    }
    cbObject->clear();
    QString sql = m_commands.value(type);
    if (!sql.trimmed().isEmpty()) {
        FillParameter(sql, "Lang", QString::number(App()->GetLangID()));
        // An action right below a form or dataset right lists action group 2, and all other cases
        // pass 1. The choice depends on the parent, so a new parent means a new list.
        FillParameter(sql, "ActGroup", IsChildAction() ? QStringLiteral("2") : QStringLiteral("1"));
        FillParameter(sql, "ParentObjectID", Q(m_parents.value(ParentID()).second));
        // A failing list command is reported but leaves the dialog open. The index is reset below,
        // so OK stays disabled until an object is chosen.
        try {
            auto list = Open(sql);
            for (; !list->eof(); list->next())
                cbObject->addItem(list->fieldByName(QStringLiteral("txtName")).asString(),
                                  list->fieldByName(QStringLiteral("ID")).asString().trimmed());
        } catch (const std::exception& E) {
            kvp::RethrowIfAbort(E);
            ShowError(QString::fromUtf8(E.what()));
        }
    }
    // Qt selects the first item added to an empty combo box. Resetting the index makes the user
    // choose, so the first object isn't taken by accident.
    cbObject->setCurrentIndex(-1);
    for (int i = 0; i < grdNames->rowCount(); ++i)
        if (QTableWidgetItem* item = grdNames->item(i, ColName)) item->setText(QString());
}

void TfrmRightsEdit::ApplyTypeControls() {
    const int type = Type();
    // Type 2 and types above 100 have names of their own, so the grid is open to them. Type 6, for
    // example, is shown under its object's text and gets no name here.
    const bool named = type == 2 || type > 100;
    cbType->setEnabled(m_new);
    cbObject->setEnabled(type != 2 && m_new);
    grdNames->setEnabled(named);
    btnCopy->setEnabled(named);
    UpdateOk();
}

// Type 2 needs a name in the first row, and one of blanks doesn't count. The other types need a
// chosen object; for those above 100 a missing name doesn't hold OK back.
void TfrmRightsEdit::UpdateOk() {
    const int type = Type();
    bool ok = cbType->currentIndex() >= 0;
    if (ok && type == 2) {
        const QTableWidgetItem* own = grdNames->rowCount() > 0 ? grdNames->item(0, ColName) : nullptr;
        ok = own && !own->text().trimmed().isEmpty();
    } else if (ok) {
        ok = cbObject->currentIndex() >= 0;
    }
    btnOk->setEnabled(ok);
}

// Makes the checks that need the database, which UpdateOk leaves out because it runs on every
// edit. The parent test concerns an existing right, as a new one has nothing below it yet.
bool TfrmRightsEdit::Check() {
    const QString parent = ParentID();
    if (!m_new && !parent.isEmpty()) {
        // The parent may lie neither on the right itself nor anywhere below it.
        QHash<QString, QStringList> children;
        auto rows = Open(QStringLiteral("SELECT rigID, rigParent_rigID FROM _RightObjects WHERE rigValid=1"));
        for (; !rows->eof(); rows->next())
            children[rows->field(1)->asString().trimmed().toUpper()]
                << rows->field(0)->asString().trimmed().toUpper();
        // Collects the right and everything below it level by level. If R has the child S and S
        // has T, the set grows from R to S to T, and choosing T as parent of R is refused. A key
        // already in the set isn't queued again, so the loop also ends on stored links that form a
        // ring.
        QSet<QString> below{m_id};
        QStringList open{m_id};
        while (!open.isEmpty())
            for (const QString& child : children.value(open.takeFirst()))
                if (!below.contains(child)) {
                    below.insert(child);
                    open << child;
                }
        if (below.contains(parent.toUpper())) {
            Prompt(QStringLiteral("You cannot connect access right to it's own child."), mtError, {mbOK});
            return false;
        }
    }
    // Asked just for a new right, since the object of an existing one can't be changed. Type 2 has
    // no object, and an action may have one right under each of several forms or datasets.
    if (m_new && Type() != 2 && !IsChildAction() &&
        DB()->QueryInteger(
            Format(QStringLiteral("SELECT COUNT(*) FROM [_RightObjects] WHERE rigObjectID=%s AND "
                                  "rig_obtID=%d AND rigValid<>0 "),
                   {Q(cbObject->currentData()), Type()})) > 0) {
        Prompt(QStringLiteral("Rights for this object already exist."), mtError, {mbOK});
        return false;
    }
    return true;
}

// Writes the right and then its names. It returns false when a step reports failure, while
// exceptions are left to accept.
bool TfrmRightsEdit::Save() {
    const QString id = m_new ? GuidWithoutDashes() : m_id;
    const int type = Type();
    QList<int> languages;
    QStringList names, empty;
    for (int i = 0; i < grdNames->rowCount(); ++i) {
        const QTableWidgetItem* language = grdNames->item(i, ColLanguage);
        const QTableWidgetItem* name = grdNames->item(i, ColName);
        // A language without a name is skipped, so nothing is written for it.
        if (!language || language->text().isEmpty() || !name || name->text().trimmed().isEmpty()) continue;
        languages << language->text().toInt();
        names << name->text();
        // Kept as long as the names list, because AddLangTextAllLanguages receives one entry per
        // language for the texts not edited here as well.
        empty << QString();
    }
    // One transaction holds both the right and its names, so that a right of type 2 isn't stored
    // without the name it is shown by.
    const bool written = DB()->RunInTransaction([&] {
        if (m_new) {
            if (!DB()->AddRightObject(id, ParentID(), QString::number(type),
                                      type == 2 ? QString() : cbObject->currentData().toString(), false))
                return false;
        } else if (!DB()->ExecSQL(
                       Format(QStringLiteral("UPDATE [_RightObjects] SET rigParent_rigID=%s,"
                                             "rigLastUpdated=GETDATE() WHERE rigID=%s"),
                              {ParentID().isEmpty() ? QStringLiteral("NULL") : Q(ParentID()), Q(id)}),
                       false, false)) {
            return false;
        }
        // Types up to 100 other than 2 are finished once their row is written: 6 stops here, while
        // 2 and 101 go on to the names.
        if (type != 2 && type <= 100) return true;
        if (m_new)
            return languages.isEmpty() || DB()->AddLangTextAllLanguages(QStringLiteral("2"), id, languages,
                                                                        empty, names, empty, false);
        for (int i = 0; i < languages.size(); ++i)
            if (!DB()->SaveLangText(QStringLiteral("2"), id, languages[i], QString(), names[i], QString()))
                return false;
        return true;
    });
    // Taken over only after a successful write, so RightID() never names a new right that wasn't
    // stored.
    if (written) m_id = id;
    // Runs after a reported failure as well; the empty key then makes the manager keep its focused
    // right.
    if (m_manager) m_manager->Reload(rtRights, written ? id : QString());
    return written;
}

// A refused check, a failed write or an exception returns before the base class closes the dialog,
// so the input stays and can be corrected.
void TfrmRightsEdit::accept() {
    if (!Check()) return;
    try {
        if (!Save()) return;
    } catch (const std::exception& E) {
        kvp::RethrowIfAbort(E);
        ShowError(QString::fromUtf8(E.what()));
        return;
    }
    TkvModalForm::accept();
}

} // namespace kv
