// The node editor's checks and saving: validity against the parent, the item's other positions
// and the documents on the subtree; a new item with its code and names; links in the alternative
// structures narrowed with the primary validity; one node per stack item.
#include "controls/editors/kvExtLookupComboBox.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"
#include "core/util/kvWaitCursor.h"
#include "data/dataset/kvDataSet.h"
#include "domain/assets/kvCatalogueStack.h"
#include "domain/assets/kvProdLineEdit.h"
#include "domain/assets/kvProdLineEditStatements.h"
#include "domain/assets/kvStackItems.h"
#include "domain/common/kvStack.h"
#include "forms/bases/kvEditForm.h"
#include "platform/common/Exception.h"
#include "platform/common/ScopeExit.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QLabel>

namespace kv {

namespace {

// The fields a stack save carries from the first node into every further one.
const char* const kCarried[] = {
    "cir_ccId",   "cir_uomId",     "cirNote",          "cirDesc",  "cir_nrgId", "cirAutogen",
    "cirNormQty", "cirNorm_uomId", "e2e_esuID",        "e2eFrom",  "e2eTo",     "e2eNote",
    "e2eRowNo",   "cirDownTime",   "cirLimitDownTime", "cir_cocId"};
// With a stack of parents, each node is bound to the same catalogue item, so the item and its
// names are carried along. With a stack of catalogue items each node gets these from its own item
// instead.
const char* const kCarriedFromParentStack[] = {"cir_catId", "cirCatBinding", "lntShortText", "lntShortCut"};

bool IsTrue(const QVariant& AValue) {
    return !VarIsBlank(AValue) && AValue.toBool();
}

QString DateText(const QDateTime& ADate) {
    return VarToStr(QVariant(ADate));
}

// Two blanks count as equal and a blank against a value as a change, so the plain comparison is
// reached only when both sides hold something.
bool Differs(const kvdata::Field& AField) {
    const QVariant now = AField.value(), old = AField.oldValue();
    if (VarIsBlank(now) || VarIsBlank(old)) return VarIsBlank(now) != VarIsBlank(old);
    return now != old;
}

} // namespace

// Never returns: after the message it throws Abort. The checks rely on this and go on without a
// return of their own. In a save, SaveRecord catches the exception and marks the save as failed.
void TfrmProdLineEdit::Refuse(const QString& AText) {
    Prompt(AText, mtInformation, {mbOK});
    throw kvp::Abort();
}

// Turns the caption on the form into a name for messages: "&Valid from:" becomes "Valid from". The
// fallback serves when there is no label or its text is empty.
QString TfrmProdLineEdit::LabelOf(const QString& AFieldName, const QString& AFallback) const {
    const QLabel* label = m_labels.value(AFieldName.toLower());
    QString text = label ? label->text() : QString();
    text.remove(QLatin1Char('&'));
    if (text.endsWith(QLatin1Char(':'))) text.chop(1);
    return text.isEmpty() ? AFallback : text;
}

// Runs ahead of each post and stops it by throwing. The checks stand before the writes that belong
// to them, and a new item is written last, so a refused position in the insert branch draws no
// number and leaves no item behind.
void TfrmProdLineEdit::DataSetBeforePost() {
    kvdata::DataSet* ds = PositionData();
    // Cleared for each post, so that a change noted by an earlier one does not make
    // DataSetAfterPost narrow the links again.
    m_validityChanged = Null();
    // Only components that have a quantity get the default of 1, and a quantity already entered is
    // kept.
    if (HasQuantity() && VarIsBlank(FieldValue(QStringLiteral("cirQty"))))
        SetField(QStringLiteral("cirQty"), 1);
    const QString fromLabel = LabelOf(QStringLiteral("e2eFrom"), QStringLiteral("Validity date from"));
    const QString toLabel = LabelOf(QStringLiteral("e2eTo"), QStringLiteral("Validity date to"));
    if (VarIsBlank(FieldValue(QStringLiteral("cir_ccId"))))
        Refuse(Format(QStringLiteral("Item '%s' must be filled!"),
                      {LabelOf(QStringLiteral("ComponentLook"), QStringLiteral("Component"))}));
    const QDateTime from = ds->fieldByName(QStringLiteral("e2eFrom")).asDateTime();
    const QDateTime to = ds->fieldByName(QStringLiteral("e2eTo")).asDateTime();
    // Checked only when both dates are filled. Equal dates pass.
    if (from.isValid() && to.isValid() && to < from)
        Refuse(Format(QStringLiteral("Value of '%s' cannot be higher than value of '%s'."),
                      {fromLabel, toLabel}));
    if (ds->isEditing()) {
        CheckValidityEdit();
        const QVariant catalogue = FieldValue(QStringLiteral("cir_catId"));
        kvdata::Field& binding = ds->fieldByName(QStringLiteral("cirCatBinding"));
        // The names are copied only when this edit switches the binding on, from blank or false to
        // true. A failed statement aborts the post, so the binding is not stored without its
        // names.
        if (!VarIsBlank(catalogue) && IsTrue(binding.value()) && !IsTrue(binding.oldValue()) &&
            !DB()->ExecSQL(
                Format(prodlinesql::CopyCatalogueNamesSql,
                       {App()->GetLangID(), VarToQuotedSQL(m_bag->GetValue(QStringLiteral("CirID"))),
                        VarToQuotedSQL(catalogue)}),
                false, false))
            throw kvp::Abort();
        // Another component may belong to another number registry. The code is replaced only if
        // the registry really differs; otherwise the item keeps its number and none is used up.
        if (Differs(ds->fieldByName(QStringLiteral("cir_ccId")))) {
            IkvDocNumReg* registers = DB()->GetDocNumReg();
            const QString reg =
                registers
                    ? registers->GetDefaultRegisterForRecord(QStringLiteral("CatItemRole"), ds, QString())
                    : QString();
            if (reg.isEmpty()) Refuse(QStringLiteral("Number registry not defined properly."));
            // The stored key is trimmed before comparing, so trailing blanks do not pass for a
            // different registry and cause a new number.
            if (reg != VarToStr(FieldValue(QStringLiteral("cir_nrgId"))).trimmed()) {
                SetField(QStringLiteral("cir_nrgId"), reg);
                SetField(QStringLiteral("cirCode"), registers->NextNumber(reg));
            }
        }
        SetField(QStringLiteral("eitWhoUpdated"), App()->GetUserName());
        SetField(QStringLiteral("eitWhenUpdated"), DB()->GetServerDateTime());
    } else if (ds->isInserting()) {
        // Both parent keys come from the bag. In a stack of parents SetParentFromStackItem
        // replaces them before each post, so every node lands under its own parent.
        SetField(QStringLiteral("e2eParent_e2eID"), m_bag->GetValue(QStringLiteral("ParentID")));
        SetField(QStringLiteral("e2eParent_eitID"), m_bag->GetValue(QStringLiteral("ParentEitID")));
        // A new position lies inside its parent's validity, as a changed one does.
        const QVariant parent = m_bag->GetValue(QStringLiteral("ParentID"));
        // A root position has no parent to bound it. Otherwise each side is compared only if the
        // parent has a date there; an open side of the parent does not restrict the position.
        if (!VarIsBlank(parent)) {
            QDateTime parentFrom, parentTo;
            DB()->QueryDateTime(
                Format(prodlinesql::ParentBoundSql, {QStringLiteral("e2eFrom"), DB()->VarToSQL(parent)}),
                parentFrom);
            DB()->QueryDateTime(
                Format(prodlinesql::ParentBoundSql, {QStringLiteral("e2eTo"), DB()->VarToSQL(parent)}),
                parentTo);
            if (parentFrom.isValid() && from < parentFrom)
                Refuse(Format(QStringLiteral("Value of '%s' cannot be lower than %s."),
                              {fromLabel, DateText(parentFrom)}));
            if (parentTo.isValid() && to > parentTo)
                Refuse(Format(QStringLiteral("Value of '%s' cannot be higher than %s."),
                              {toLabel, DateText(parentTo)}));
        }
        // Only the primary structure creates items. A position in another structure links one that
        // exists already, so nothing but the position is written there.
        if (IsPrimary()) InsertNode();
    }
}

// Tests each changed bound on its own: first against the parent position, then, for a link,
// against the item's primary validity, or, for a primary position, against the item's other
// primary positions and its documents. The first failure refuses the post.
void TfrmProdLineEdit::CheckValidityEdit() {
    kvdata::DataSet* ds = PositionData();
    const QVariant parent = m_bag->GetValue(QStringLiteral("ParentID"));
    const QVariant item = m_bag->GetValue(QStringLiteral("CirID"));
    const QVariant position = m_bag->GetValue(QStringLiteral("ID"));
    struct TBound {
        const char* Field;
        const char* Label;
        bool IsFrom;
    };
    // One loop serves both dates. IsFrom turns the comparisons, the aggregates and the message
    // texts round, so a change to one side has to be thought through for the other.
    for (const TBound& bound :
         {TBound{"e2eFrom", "Validity date from", true}, TBound{"e2eTo", "Validity date to", false}}) {
        const QString field = QString::fromLatin1(bound.Field);
        kvdata::Field& f = ds->fieldByName(field);
        // An untouched bound is not tested, so a record can still be edited in other fields even
        // if its dates would no longer pass.
        if (!Differs(f)) continue;
        const QString label = LabelOf(field, QString::fromLatin1(bound.Label));
        const QDateTime value = f.asDateTime();
        // From may not start before, to may not end after, what bounds it.
        const QString beyond = bound.IsFrom ? QStringLiteral("Value of '%s' cannot be lower than %s.")
                                            : QStringLiteral("Value of '%s' cannot be higher than %s.");
        // A missing limit never refuses. With a limit of day 10, a start on day 9 is outside and
        // one on day 10 is not; for the end, day 11 is outside.
        auto outside = [&](const QDateTime& ALimit) {
            return ALimit.isValid() && (bound.IsFrom ? value < ALimit : value > ALimit);
        };
        if (!VarIsBlank(parent)) {
            QDateTime limit;
            DB()->QueryDateTime(Format(prodlinesql::ParentBoundSql, {field, DB()->VarToSQL(parent)}), limit);
            if (outside(limit)) Refuse(Format(beyond, {label, DateText(limit)}));
        }
        if (!IsPrimary()) {
            QDateTime limit;
            // A link may reach as far as the item's primary positions taken together: from the
            // earliest start (MIN) to the latest end (MAX).
            DB()->QueryDateTime(Format(prodlinesql::PrimaryBoundSql,
                                       {field, DB()->VarToSQL(item),
                                        bound.IsFrom ? QStringLiteral("MIN") : QStringLiteral("MAX")}),
                                limit);
            if (outside(limit)) Refuse(Format(beyond, {label, DateText(limit)}));
        } else {
            // Any count above zero refuses the new date. The position's own key is passed along
            // with the item's and the date.
            if (DB()->QueryInteger(
                    Format(prodlinesql::OtherPrimarySql,
                           {DB()->VarToSQL(position), DB()->DateTimeToSQL(value), DB()->VarToSQL(item)})) > 0)
                Refuse(Format(QStringLiteral("Wrong value of '%s'."), {label}));
            QString docNo;
            QDateTime docDate;
            // Here the danger runs the other way: shrinking the validity must not leave documents
            // outside. With documents on days 5 and 20 and a start moved to day 10, the search for
            // "<" with MIN finds day 5 and names it as the highest start allowed.
            if (FindDocumentCollision(bound.IsFrom ? QStringLiteral("<") : QStringLiteral(">"),
                                      bound.IsFrom ? QStringLiteral("MIN") : QStringLiteral("MAX"), value,
                                      docNo, docDate))
                Refuse(Format(bound.IsFrom
                                  ? QStringLiteral("Value of '%s' cannot be higher than %s.\r\nCollision "
                                                   "in document no. %s.")
                                  : QStringLiteral("Value of '%s' cannot be lower than %s.\r\nCollision in "
                                                   "document no. %s."),
                              {label, DateText(docDate), docNo}));
        }
        m_validityChanged = f.oldValue();
    }
}

// Writes the item itself through the second dataset m_node, then points the position record at it,
// and finally stores its names. The bag must already hold the key of the new item in CirID.
void TfrmProdLineEdit::InsertNode() {
    kvdata::DataSet* ds = PositionData();
    if (VarIsBlank(FieldValue(QStringLiteral("cirCatBinding"))))
        SetField(QStringLiteral("cirCatBinding"), false);
    IkvDocNumReg* registers = DB()->GetDocNumReg();
    // A registry already in the record, picked by the user or carried from the first node of a
    // stack, takes precedence over the default one.
    if (VarIsBlank(FieldValue(QStringLiteral("cir_nrgId")))) {
        const QString reg =
            registers ? registers->GetDefaultRegisterForRecord(QStringLiteral("CatItemRole"), ds, QString())
                      : QString();
        if (reg.isEmpty()) Refuse(QStringLiteral("Number registry not defined properly."));
        SetField(QStringLiteral("cir_nrgId"), reg);
    }
    // Drawn only once the registry is settled, and anew for each node, so the nodes of one stack
    // save get codes of their own.
    SetField(QStringLiteral("cirCode"),
             registers->NextNumber(VarToStr(FieldValue(QStringLiteral("cir_nrgId")))));

    const QVariant item = m_bag->GetValue(QStringLiteral("CirID"));
    const QDateTime now = DB()->GetServerDateTime();
    kvdata::DataSet* node = m_node->GetDataSet();
    node->append();
    try {
        // Everything is copied first and the keys and stamps are set afterwards, since the copy
        // would otherwise write over them.
        DB()->CopyFieldValues(ds, node, {});
        // Fields the node dataset does not have are passed over in silence.
        auto set = [node](const char* AField, const QVariant& AValue) {
            if (kvdata::Field* f = node->findField(QString::fromLatin1(AField))) f->setValue(AValue);
        };
        set("cirId", item);
        set("eitID", item);
        set("lntObjectID", item);
        set("lnt_obtID", QStringLiteral("112"));
        set("lnt_lngID", App()->GetLangID());
        set("lntLastUpdated", now);
        set("eitWhenInserted", now);
        set("eitWhoInserted", App()->GetUserName());
        set("eit_entID", QStringLiteral("450"));
        m_node->DS()->PostChanges();
        // A record still open after the post was not stored. It is treated like an exception, so
        // that the position is not saved without its item.
        if (node->isEditingOrInserting()) throw kvp::Abort();
    } catch (...) {
        // Drops the unfinished row before passing the exception on, so the node dataset is not
        // left in insert state for the next attempt.
        if (node->isEditingOrInserting()) node->cancel();
        throw;
    }
    // The item's row exists from here on, so the position may refer to it.
    SetField(QStringLiteral("e2e_eitID"), item);
    // The position row names the rows just written, so that its post updates them and inserts
    // nothing more.
    for (const char* key : {"cirId", "eitID", "lntObjectID"})
        SetField(QString::fromLatin1(key), item);
    SetField(QStringLiteral("lnt_obtID"), QStringLiteral("112"));
    SetField(QStringLiteral("lnt_lngID"), App()->GetLangID());
    const QVariant catalogue = FieldValue(QStringLiteral("cir_catId"));
    // For a bound item the names are taken from the catalogue by statement. Otherwise the texts
    // typed in the form are stored together with the user's language.
    if (!VarIsBlank(catalogue) && IsTrue(FieldValue(QStringLiteral("cirCatBinding")))) {
        if (!DB()->ExecSQL(Format(prodlinesql::InsertCatalogueNamesSql,
                                  {QStringLiteral("112"), VarToQuotedSQL(item), QStringLiteral("101"),
                                   App()->GetLangID(), VarToQuotedSQL(catalogue)}),
                           false, false))
            throw kvp::Abort();
    } else {
        DB()->AddLangTextAllLanguages(QStringLiteral("112"), VarToStr(item), {App()->GetLangID()},
                                      {VarToStr(FieldValue(QStringLiteral("lntShortCut")))},
                                      {VarToStr(FieldValue(QStringLiteral("lntShortText")))}, {QString()},
                                      true);
    }
}

// Returns true only with a usable date; ADocNo and ADocDate are meant to be read in that case
// alone. The caller chooses the direction and the aggregate, "<" with MIN for a start and ">" with
// MAX for an end.
bool TfrmProdLineEdit::FindDocumentCollision(const QString& AOperator, const QString& AAggregate,
                                             const QDateTime& ADate, QString& ADocNo, QDateTime& ADocDate) {
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(
        Format(prodlinesql::CollisionSql,
               {AOperator, DB()->DateToSQL(ADate), VarToQuotedSQL(m_bag->GetValue(QStringLiteral("CirID"))),
                VarToQuotedSQL(m_bag->GetValue(QStringLiteral("ID"))), AAggregate}),
        false, true));
    ds->open();
    if (ds->isEmpty()) return false;
    // The answer's two columns have no names: read them by position.
    const QVector<QVariant>& row = ds->recordValues(0);
    // A row without a date means that no document collides.
    if (row.size() < 2 || VarIsBlank(row[1])) return false;
    ADocNo = VarToStr(row[0]).trimmed();
    ADocDate = row[1].toDateTime();
    // The date may arrive as text. The first 19 characters cover "yyyy-mm-dd hh:mm:ss", which cuts
    // off fractions of a second, and the blank becomes the "T" that the ISO format expects.
    if (!ADocDate.isValid())
        ADocDate = QDateTime::fromString(
            VarToStr(row[1]).left(19).replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODate);
    return ADocDate.isValid();
}

void TfrmProdLineEdit::DataSetAfterPost() {
    // The bag is brought up to date with the component just stored, as it may have been changed in
    // the form.
    m_bag->SetValue(QStringLiteral("CcID"), FieldValue(QStringLiteral("cir_ccId")));
    // After a change of dates on a primary position, the item's links in the other structures are
    // cut to fit, first their start and then their end. This has to wait until the post has stored
    // the new dates. Positions in other structures do not affect their neighbours.
    if (!VarIsNull(m_validityChanged) && IsPrimary()) {
        const QString position = VarToQuotedSQL(m_bag->GetValue(QStringLiteral("ID")));
        for (const QString& sql : {prodlinesql::NarrowLinksFromSql, prodlinesql::NarrowLinksToSql})
            if (!DB()->ExecSQL(Format(sql, {position}), false, false)) throw kvp::Abort();
    }
    // Tool tips show the full text of the memo fields and are renewed here, as the text may have
    // changed with the post.
    for (const char* memo : {"cirNote", "cirDesc", "e2eNote"})
        if (QWidget* editor = EditorOf(QString::fromLatin1(memo)))
            editor->setToolTip(VarToStr(FieldValue(QString::fromLatin1(memo))));
}

// A stack handed in from outside wins even while it is empty, whereas SaveRecord passes over an
// empty one. The pointer stays owned elsewhere, so the caller must not delete it.
IkvStack* TfrmProdLineEdit::GetStack() const {
    if (auto* stack = dynamic_cast<IkvStack*>(m_prodLineStack.data())) return stack;
    return m_catalogueStack.get();
}

// Without a stack this is a single post. With one, the open record becomes the first node and a
// new record is appended for each further item. Failure is reported through ASaveInfo and not by
// throwing Abort to the caller.
void TfrmProdLineEdit::SaveRecord(TkvSaveInfo* ASaveInfo) {
    kvdata::DataSet* ds = PositionData();
    if (!ds || !ds->isEditingOrInserting()) return;
    auto* parents = dynamic_cast<IkvStack*>(m_prodLineStack.data());
    // Parents come before catalogue items when both stacks are filled, and empty stacks are
    // ignored. Only one stack is worked through in a save.
    IkvStack* stack = parents && parents->Count() > 0                     ? parents
                      : m_catalogueStack && m_catalogueStack->Count() > 0 ? m_catalogueStack.get()
                                                                          : nullptr;
    // Runs on every way out from here on, failures included: the catalogue list goes back to the
    // record's own item before the layout reads the record.
    kvp::ScopeExit relayout([this] {
        LookupStateChanged(m_catalogueCombo, false);
        UpdateLayout();
    });
    try {
        if (!stack) {
            if (!m_position->DS()->PostChanges() || ds->isEditingOrInserting()) ASaveInfo->Failed = true;
            return;
        }
        TkvWaitCursor wait;
        // What the editors still hold goes into the record before it is carried on.
        ds->updateRecord();
        const bool parentStack = stack == parents;
        // The values every node of the stack takes from the first one.
        QList<QPair<QString, QVariant>> carried;
        // Fields the position dataset lacks are left out, so SetField is not called for them later
        // on.
        for (const char* field : kCarried)
            if (HasField(QString::fromLatin1(field)))
                carried.append({QString::fromLatin1(field), FieldValue(QString::fromLatin1(field))});
        if (parentStack)
            for (const char* field : kCarriedFromParentStack)
                if (HasField(QString::fromLatin1(field)))
                    carried.append({QString::fromLatin1(field), FieldValue(QString::fromLatin1(field))});
        // The index only counts the rounds, because PostStackItem takes the last item and deletes
        // it. With three items, the rounds 2, 1 and 0 store the third, second and first.
        for (int i = stack->Count() - 1; i >= 0; --i) {
            // The catalogue handlers stay out of the carried values, as of each item's own.
            m_stackSaving = true;
            kvp::ScopeExit saved([this] { m_stackSaving = false; });
            // In the first round the user's new record is still open and is used as it is. After
            // its post the dataset no longer inserts, so later rounds come through here.
            if (!ds->isInserting()) {
                // Every node after the first starts as a new record with the carried values.
                if (ds->isEditing()) m_position->DS()->PostChanges();
                // The keys have to be renewed before the record is filled, as e2eID below is taken
                // from the bag, and InsertNode reads the item's key from there too.
                PrepareNewKeys();
                m_position->DS()->AppendRecord();
                for (const auto& [name, value] : carried)
                    SetField(name, value);
                SetField(QStringLiteral("e2eID"), m_bag->GetValue(QStringLiteral("ID")));
            }
            PostStackItem(stack, parentStack);
            if (ds->isEditingOrInserting()) {
                ASaveInfo->Failed = true;
                return;
            }
        }
        // Reached only when every item has been stored. After a failure the stack keeps the items
        // not yet saved and the lock stays on, so another save carries on with the rest.
        stack->Close();
        m_catalogueLocked = false;
        ASaveInfo->RequeryList = true;
    } catch (const kvp::Abort&) {
        ASaveInfo->Failed = true;
    }
}

// Handles one item, always the last in the stack, and removes it only after its post has
// succeeded. An item whose save fails therefore remains for the next attempt.
void TfrmProdLineEdit::PostStackItem(IkvStack* AStack, bool AParentStack) {
    m_stackSaving = true;
    // Also clears the flag when something throws, as otherwise the field handlers would stay
    // silent for the rest of the form's life.
    kvp::ScopeExit done([this] { m_stackSaving = false; });
    const int last = AStack->Count() - 1;
    auto* item = qobject_cast<TkvStackItem*>(AStack->Item(last));
    if (!item) throw kvp::Abort();
    if (AParentStack)
        SetParentFromStackItem(item->ItemId());
    else
        SetCatalogueFromStackItem(item->ItemId());
    // Must follow the choice of parent above: in a stack of parents each one may have a different
    // validity, and DataSetBeforePost refuses a position that reaches beyond it.
    ClampValidityToParent();
    if (!m_position->DS()->PostChanges() || PositionData()->isEditingOrInserting()) throw kvp::Abort();
    AStack->Delete(last);
}

// Looks up the position of the picked node within the structure in the bag, at the date kept
// there. Both bag values are read by DataSetBeforePost, so this has to run before the post.
void TfrmProdLineEdit::SetParentFromStackItem(const QString& ANodeID) {
    m_bag->SetValue(QStringLiteral("ParentEitID"), ANodeID);
    QVariant position;
    DB()->QueryVariant(
        Format(prodlinesql::StackParentSql,
               {VarToQuotedSQL(ANodeID), DB()->VarToSQL(m_bag->GetValue(QStringLiteral("StructID"))),
                DB()->DateVarToSQL(m_bag->GetValue(QStringLiteral("Platnost")))}),
        position);
    m_bag->SetValue(QStringLiteral("ParentID"), position);
}

// Does by hand what CatalogueItemChanged and CatalogueBindingChanged would do, since m_stackSaving
// keeps them out during a stack save. A change to what they copy has to be made here as well.
void TfrmProdLineEdit::SetCatalogueFromStackItem(const QString& ACatID) {
    SetField(QStringLiteral("cir_catId"), ACatID);
    SetField(QStringLiteral("cirCatBinding"), true);
    // The item and its binding are already set at this point; only the names and quantities are
    // left out when the item cannot be read.
    if (!LocateCatalogueItem(ACatID)) return;
    auto item = [this](const char* AField) {
        return m_catalogueList->fieldByName(QString::fromLatin1(AField)).value();
    };
    SetField(QStringLiteral("lntShortCut"), item("lntShortCut"));
    SetField(QStringLiteral("lntShortText"), item("lntShortText"));
    // Blanks are copied too, so a node does not keep the quantity of the item before it. An item
    // with both flags and a default of 5 sets 5 in the plain and the norm quantity.
    if (IsTrue(item("IsQty"))) {
        SetField(QStringLiteral("cirQty"), item("catDefaultQty"));
        SetField(QStringLiteral("cir_uomId"), item("catDefault_uomId"));
    }
    if (IsTrue(item("IsNorm"))) {
        SetField(QStringLiteral("cirNormQty"), item("catDefaultQty"));
        SetField(QStringLiteral("cirNorm_uomId"), item("catDefault_uomId"));
    }
}

} // namespace kv
