/*
 * Shows the production line as a tree whose structure, root and validity date are chosen in a bar,
 * and hands callers the chosen node. Initialize builds the bar once, then PrepareOpening settles
 * the date, the root and the key to locate before the base class opens the data. SetTreeRoot and
 * ApplyRoot turn the root node into its position at the date, and ReloadTree reads again and
 * restores the focus. Positions belong to one structure and period, so keys cross those borders
 * through the node. The counter m_quiet holds back control signals while code changes the
 * controls.
 */
#include "domain/assets/kvProdLineViewer.h"

#include "domain/assets/kvProdLineStack.h"

#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"
#include "core/util/kvWaitCursor.h"
#include "domain/common/kvDomainGlobals.h"
#include "forms/viewer/kvViewerLevel.h"
#include "platform/common/ScopeExit.h"
#include "platform/data/DataSet.h"

#include <memory>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace kv {

namespace {

const char* const kRootEntity = "E68277CAD2BC47DEBF75ED65E2C7C73A";
// Used while no structure is selected. IsPrimaryStructure answers true in the same state, so the
// two agree.
const char* const kPrimaryStructure = "45001";

// The user roots of a node's position, nearest last: the closure lists its ancestors.
const char* const kUserRootAncestors =
    "SELECT C.cirId FROM EntityReferences R INNER JOIN CatItemRole C ON C.cirId=R.erefTop_eitId INNER JOIN "
    "CatComponent CC ON C.cir_ccId=CC.ccId WHERE R.eref_e2eID=dbo.GetE2eFromCir(%0:s,%1:s) AND "
    "CC.ccIsUserRoot=1 ORDER BY R.erefTopLevelId";

// Ends with an open WHERE for the caller's condition, which can use the alias C and the columns of
// EI2EI. The join on 45001 gives one row per primary position, and Path and Line are worked out
// from that position.
const char* const kRootList =
    "SELECT C.cirId,L.lntShortCut AS Code,L.lntShortText AS Name,C.cir_ccId,dbo.GetCirPath(e2eID,%0:d,1) AS "
    "Path,(SELECT lntShortText FROM _LangText WHERE "
    "lntObjectID=dbo.GetCirFromE2e(dbo.GetParentForCir(e2eID,-1,1)) AND lnt_lngID=%0:d AND lnt_obtID=112) AS "
    "Line FROM CatItemRole C INNER JOIN EI2EI ON e2e_eitID=C.cirId AND e2e_esuID=45001 INNER JOIN _LangText "
    "L "
    "ON L.lntObjectID=C.cirId AND L.lnt_obtID=112 AND L.lnt_lngID=%0:d WHERE %1:s ";

// Midnight of the day, so the validity comparisons in this viewer work on whole days.
QString DateLiteral(const QDate& ADate) {
    return DB()->DateToSQL(QDateTime(ADate, QTime(0, 0)));
}

QVariant Setting(const QString& ASection, const char* AKey, const QVariant& ADefault) {
    return Tools()->ReadIniValue(ASection, QString::fromLatin1(AKey), ADefault, QString());
}

// The components whose nodes can be tree roots, as a list for "IN (...)".
QString DomainRootComponents() {
    // The list held by DomainGlobals spares a query; the table is read only when that list is
    // absent or empty.
    QString list = DomainGlobals() ? DomainGlobals()->UserRootComponents() : QString();
    if (list.isEmpty()) {
        std::unique_ptr<kvdata::DataSet> rows(DB()->CreateDataSet(
            QStringLiteral("SELECT ccId FROM CatComponent WHERE ccIsUserRoot=1"), false, true));
        rows->open();
        QStringList ids;
        for (; !rows->eof(); rows->next())
            ids << QString::number(rows->field(0)->asInteger());
        list = ids.join(QLatin1Char(','));
    }
    // An empty IN () is a syntax error, while IN (NULL) is valid and matches no row, so without
    // root components the list is simply empty.
    return list.isEmpty() ? QStringLiteral("NULL") : list;
}

} // namespace

// The callback runs before the popup opens, so the list the user sees has just been read.
void TkvRootCombo::showPopup() {
    if (OnBeforePopup) OnBeforePopup();
    QComboBox::showPopup();
}

TfrmProdLineViewer::TfrmProdLineViewer(QWidget* AParent) : TfrmProdLineBaseViewer(AParent) {
    BuildDropItems();
}

TfrmProdLineViewer::~TfrmProdLineViewer() = default;

// The date is set before the signals are connected, so starting at today triggers no reload.
void TfrmProdLineViewer::BuildBar() {
    QWidget* bar = nullptr;
    QHBoxLayout* layout = NewMasterBarDock(m_dock, bar);
    m_structure = new QComboBox(bar);
    m_structure->setObjectName(QStringLiteral("cboStructure"));
    m_structure->setMinimumWidth(160);
    m_rootLabel = new QLabel(QStringLiteral("Root:"), bar);
    m_rootLabel->setObjectName(QStringLiteral("lblRoot"));
    m_rootCombo = new TkvRootCombo(bar);
    m_rootCombo->setObjectName(QStringLiteral("cboTreeRoot"));
    m_rootCombo->setMinimumWidth(200);
    m_up = new QToolButton(bar);
    m_up->setObjectName(QStringLiteral("tbiUp"));
    m_up->setText(QStringLiteral("Up"));
    m_up->setToolTip(QStringLiteral("One Level Up"));
    m_toRoot = new QToolButton(bar);
    m_toRoot->setObjectName(QStringLiteral("tbiRoot"));
    m_toRoot->setText(QStringLiteral("Root"));
    m_toRoot->setToolTip(QStringLiteral("Go to Root"));
    m_useDate = new QCheckBox(QStringLiteral("Validity date"), bar);
    m_useDate->setObjectName(QStringLiteral("edUseValidityDate"));
    m_date = new QDateEdit(bar);
    m_date->setObjectName(QStringLiteral("cboValidityDate"));
    m_date->setCalendarPopup(true);
    m_date->setDate(QDate::currentDate());
    for (QWidget* w : std::initializer_list<QWidget*>{m_structure, m_rootLabel, m_rootCombo, m_up, m_toRoot,
                                                      m_useDate, m_date})
        layout->addWidget(w);
    layout->addStretch(1);

    // This signal also fires when code fills the combo or sets its index, hence the check of
    // m_quiet.
    connect(m_structure, &QComboBox::currentIndexChanged, this, [this] {
        if (m_quiet == 0) StructureChanged();
    });
    // This signal comes from a user's choice and not from code, so refilling the combo cannot
    // change the root.
    connect(m_rootCombo, &QComboBox::activated, this, [this] { RootChosen(); });
    // Until the popup opens, the combo holds no more than the current root. The full list is read
    // at that moment, for the date and rights that then apply.
    m_rootCombo->OnBeforePopup = [this] {
        const QString dateCondition = m_useDate->isChecked()
                                          ? Format(QStringLiteral(" AND %s BETWEEN e2eFrom AND e2eTo"),
                                                   {DateLiteral(GetValidityDate())})
                                          : QString();
        // Roots hidden from the user are not offered (their names would show).
        FillRootList(Format(
            QStringLiteral("C.cir_ccId IN (%0:s)%1:s AND COALESCE(dbo.IsCirHidden(C.cirId,%2:s,%3:s),0)=0"),
            {DomainRootComponents(), dateCondition, VarToQuotedSQL(App()->GetUserID()),
             DateLiteral(GetValidityDate())}));
    };
    connect(m_up, &QToolButton::clicked, this, [this] { GoUp(); });
    connect(m_toRoot, &QToolButton::clicked, this, [this] { GoToDefaultRoot(); });
    connect(m_useDate, &QCheckBox::toggled, this, [this](bool AChecked) {
        if (m_quiet == 0) UseDateToggled(AChecked);
    });
    // With the box unchecked a new date has no effect here; UseDateToggled does its own reload.
    connect(m_date, &QDateEdit::dateChanged, this, [this] {
        if (m_quiet == 0 && m_useDate->isChecked()) DateChanged();
    });
}

// ---- Structures.

void TfrmProdLineViewer::LoadStructures() {
    // m_structures and the combo are filled in the same order and must stay so: StructureID and
    // IsPrimaryStructure use the combo's index to look into m_structures.
    m_structures.clear();
    std::unique_ptr<kvdata::DataSet> rows(DB()->CreateDataSet(
        Format(
            QStringLiteral("SELECT csId,csPrimary,L.lntShortText FROM CatStructure LEFT JOIN _LangText L ON "
                           "csLangTextId=L.lntObjectID AND L.lnt_obtID=102 AND L.lnt_lngID=%d ORDER BY "
                           "csOrder,csId"),
            {App()->GetLangID()}),
        false, true));
    rows->open();
    for (; !rows->eof(); rows->next()) {
        TkvStructure s;
        s.Id = rows->field(0)->value();
        s.Primary = !rows->field(1)->isNull() && rows->field(1)->asBoolean();
        // The left join keeps a structure that has no text in the user's language; it then shows
        // its id.
        s.Name = rows->field(2)->isNull() ? rows->field(0)->asString() : rows->field(2)->asString();
        m_structures << s;
    }
    // The first entry added to an empty combo becomes current and emits the signal, which would
    // run StructureChanged while the combo is still being filled.
    ++m_quiet;
    kvp::ScopeExit quiet([&] { --m_quiet; });
    m_structure->clear();
    for (const TkvStructure& s : m_structures)
        m_structure->addItem(s.Name, s.Id);
}

// Tries the saved structure, then the first primary one, then the first in the list. A called
// viewer skips the saved one, so what a caller sees does not depend on the user's last session.
// With no structures the index stays -1.
void TfrmProdLineViewer::ChooseStructure() {
    int index = -1, primary = -1;
    for (int i = 0; i < m_structures.size(); ++i)
        if (m_structures[i].Primary && primary < 0) primary = i;
    if (!IsCalled()) {
        const QVariant saved = Setting(GetSettingsSection(), "StructValue", 0);
        // Compared as text, because a stored setting may come back in another type than the id.
        for (int i = 0; i < m_structures.size() && index < 0; ++i)
            if (m_structures[i].Id.toString() == saved.toString()) index = i;
    }
    if (index < 0) index = primary;
    if (index < 0 && !m_structures.isEmpty()) index = 0;
    ++m_quiet;
    kvp::ScopeExit quiet([&] { --m_quiet; });
    m_structure->setCurrentIndex(index);
}

QVariant TfrmProdLineViewer::StructureID() const {
    const int index = m_structure ? m_structure->currentIndex() : -1;
    return index >= 0 && index < m_structures.size() ? m_structures[index].Id : QVariant(kPrimaryStructure);
}

bool TfrmProdLineViewer::IsPrimaryStructure() const {
    const int index = m_structure ? m_structure->currentIndex() : -1;
    return index < 0 || index >= m_structures.size() || m_structures[index].Primary;
}

QDate TfrmProdLineViewer::GetValidityDate() const {
    // Usable before the bar is built, when it answers today.
    return m_date ? m_date->date() : QDate::currentDate();
}

// ---- Macros and the returned value.

bool TfrmProdLineViewer::GetParamValue(const QString& AName, QVariant& AValue) {
    // Whole names are compared, so :Platnost does not catch :PlatnostSQL.
    auto is = [&](const char* AText) {
        return AName.compare(QLatin1String(AText), Qt::CaseInsensitive) == 0;
    };
    if (is(":StructID")) {
        // A number: the combo holds structure ids only, but it is written as a literal all the same.
        AValue = DB()->VarToSQL(StructureID());
        return true;
    }
    if (is(":Platnost")) {
        AValue = DateLiteral(GetValidityDate());
        return true;
    }
    if (is(":PlatnostSQL")) {
        // With the box unchecked the condition disappears and positions of other dates appear as
        // well, whereas :Platnost still yields a date.
        AValue = m_useDate && m_useDate->isChecked()
                     ? Format(QStringLiteral(" AND %s BETWEEN e2eFrom AND e2eTo"),
                              {DateLiteral(GetValidityDate())})
                     : QString();
        return true;
    }
    return TfrmProdLineBaseViewer::GetParamValue(AName, AValue);
}

IkvAbstractData* TfrmProdLineViewer::CreateAbstractData(kvdata::DataSet* ADataSet, QString& AFieldName) {
    IkvAbstractData* data = TfrmProdLineBaseViewer::CreateAbstractData(ADataSet, AFieldName);
    // Callers receive the node, not its position.
    AFieldName = QStringLiteral("cirId");
    return data;
}

bool TfrmProdLineViewer::ValidateMainDataSet(kvdata::DataSet* ADataSet) {
    if (!TfrmProdLineBaseViewer::ValidateMainDataSet(ADataSet)) return false;
    // Later code depends on these columns, such as the node images on cir_ccId, so a data set
    // without them is refused here.
    if (!RequireFields(ADataSet, {QStringLiteral("cc_cistId"), QStringLiteral("cir_ccId"),
                                  QStringLiteral("cirDownTime"), QStringLiteral("cirGeoLatitude"),
                                  QStringLiteral("cirGeoLongitude")}))
        return false;
    // The level exists now and has not read yet: it opens under the chosen root.
    if (m_rootPending) ApplyRoot();
    return true;
}

// ---- Roots.

bool TfrmProdLineViewer::KeepNearestRoot() {
    // Only the value 0 switches this off; null, blank or other text leaves it on. When on, the
    // root follows the located node; when off, a chosen root is kept as long as the node lies
    // below it.
    const QVariant value = App()->GetParamValue(0, 7702, QDateTime(QDate::currentDate(), QTime(0, 0)));
    return VarIsNull(value) || VarToStr(value).trimmed().isEmpty() ||
           VarToStr(value).trimmed() != QStringLiteral("0");
}

// The user root directly below the top node in the primary structure, or Null when there is none.
QVariant TfrmProdLineViewer::DefaultRoot() {
    QVariant root;
    if (!DB()->QueryVariant(
            QStringLiteral("SELECT cirId FROM CatItemRole INNER JOIN EI2EI ON e2e_eitId=cirId INNER JOIN "
                           "CatComponent ON cir_ccId=ccId WHERE e2e_esuID=45001 AND "
                           "e2eParent_eitId='E68277CAD2BC47DEBF75ED65E2C7C73A' AND ccIsUserRoot=1"),
            root))
        return Null();
    return root;
}

// Picks the root under which ANode can be shown. The result falls back to DefaultRoot when the
// node is null, has no suitable ancestor or the root found is hidden, so callers get Null only if
// there is no default root either.
QVariant TfrmProdLineViewer::ChooseTreeRoot(const QVariant& ANode, const QVariant& ACurrentRoot,
                                            bool AUp) const {
    QVariant result = Null();
    if (!VarIsNull(ANode)) {
        std::unique_ptr<kvdata::DataSet> rows(
            DB()->CreateDataSet(Format(QString::fromLatin1(kUserRootAncestors),
                                       {DB()->VarToSQL(ANode), DateLiteral(GetValidityDate())}),
                                false, true));
        rows->open();
        QVariantList ancestors;
        for (; !rows->eof(); rows->next())
            ancestors << rows->field(0)->value();
        if (AUp || KeepNearestRoot()) {
            // The ancestors run from the top down, and the walk stops at the current root if it is
            // among them, otherwise at the nearest. For ancestors A, B, C a current root B stays
            // B, while X or Null gives C.
            for (const QVariant& a : ancestors) {
                result = a;
                if (!VarIsNull(ACurrentRoot) && VarSameValue(a, ACurrentRoot)) break;
            }
        } else if (!VarIsNull(ACurrentRoot)) {
            // Here the current root survives only as an ancestor of the node. For ancestors A, B,
            // C a current root X leaves the result null, which leads to the default root.
            for (const QVariant& a : ancestors)
                if (VarSameValue(a, ACurrentRoot)) result = ACurrentRoot;
        }
    }
    // A root hidden from the user would show an empty tree: the default root instead.
    if (!VarIsNull(result) &&
        DB()->QueryInteger(Format(QStringLiteral("SELECT COUNT(*) FROM CatItemRole WHERE cirId=%0:s AND "
                                                 "dbo.IsCirHidden(cirId,%1:s,%2:s)=1"),
                                  {DB()->VarToSQL(result), VarToQuotedSQL(App()->GetUserID()),
                                   DateLiteral(GetValidityDate())})) > 0)
        result = Null();
    return VarIsNull(result) ? DefaultRoot() : result;
}

// Translates a node into its position in the chosen structure at the chosen date. Null means the
// node has no place there, so callers must be ready for it.
QVariant TfrmProdLineViewer::PositionAtDate(const QVariant& ANode) const {
    if (VarIsNull(ANode)) return Null();
    QVariant position;
    if (!DB()->QueryVariant(
            Format(
                QStringLiteral("SELECT e2eID FROM EI2EI WHERE e2e_eitID=%s AND e2e_esuID=%s AND %s BETWEEN "
                               "e2eFrom AND e2eTo"),
                {DB()->VarToSQL(ANode), DB()->VarToSQL(StructureID()), DateLiteral(GetValidityDate())}),
            position))
        return Null();
    return position;
}

// Replaces the combo's entries and selects m_rootNode again, so that member has to be set before
// the call.
void TfrmProdLineViewer::FillRootList(const QString& ACondition) {
    const QVariant kept = m_rootNode;
    std::unique_ptr<kvdata::DataSet> rows(DB()->CreateDataSet(
        Format(QString::fromLatin1(kRootList), {App()->GetLangID(), ACondition}), false, true));
    rows->open();
    ++m_quiet;
    kvp::ScopeExit quiet([&] { --m_quiet; });
    m_rootCombo->clear();
    for (; !rows->eof(); rows->next()) {
        const QString code = rows->fieldByName(QStringLiteral("Code")).asString();
        const QString name = rows->fieldByName(QStringLiteral("Name")).asString();
        m_rootCombo->addItem(code.isEmpty() ? name : code + QStringLiteral("  ") + name,
                             rows->fieldByName(QStringLiteral("cirId")).value());
        m_rootCombo->setItemData(m_rootCombo->count() - 1, rows->fieldByName(QStringLiteral("Path")).value(),
                                 Qt::ToolTipRole);
    }
    // If the root is not in the new list, findData gives -1 and the combo shows no choice rather
    // than a wrong one.
    m_rootCombo->setCurrentIndex(VarIsNull(kept) ? -1 : m_rootCombo->findData(kept));
}

// Keeps the root as a node, because its position changes with the date. Other structures have no
// root, so m_rootNode is cleared there.
void TfrmProdLineViewer::SetTreeRoot(const QVariant& ARoot) {
    m_rootNode = IsPrimaryStructure() ? ARoot : Null();
    if (IsPrimaryStructure()) FillRootList(Format(QStringLiteral("C.cirId=%s"), {DB()->VarToSQL(ARoot)}));
    // During the first opening the level does not exist yet; ValidateMainDataSet applies the
    // pending root once it does.
    if (RootLevel())
        ApplyRoot();
    else
        m_rootPending = true;
}

void TfrmProdLineViewer::ApplyRoot() {
    m_rootPending = false;
    // Null when the structure is not the primary one or the root has no position at the date; the
    // tooltip is then emptied too.
    const QVariant position = PositionAtDate(m_rootNode);
    RootLevel()->MasterRootValue = position;
    QString hint;
    if (!VarIsNull(position)) {
        QVariant path;
        if (DB()->QueryVariant(Format(QStringLiteral("SELECT dbo.GetCirPath(%0:s,%1:d,2) AS LongPath"),
                                      {DB()->VarToSQL(position), App()->GetLangID()}),
                               path))
            hint = VarToStr(path);
    }
    m_rootCombo->setToolTip(hint);
}

QVariant TfrmProdLineViewer::FocusedPosition() const {
    TkvTreeList* tree = TreeList();
    return tree && tree->FocusedNode() ? NodeKey(tree->FocusedNode()) : Null();
}

// While the nearest root is wanted, no saved root is offered, so ChooseTreeRoot walks on to the
// nearest ancestor.
QVariant TfrmProdLineViewer::SavedRoot() const {
    if (KeepNearestRoot()) return Null();
    const QVariant saved = Setting(GetSettingsSection(), "RootValue", QVariant());
    return VarToStr(saved).isEmpty() ? Null() : saved;
}

// AMode says what changed: 0 the structure, 1 the date, 2 the root. A new root leaves position
// keys valid, so mode 2 locates the old key as it is.
void TfrmProdLineViewer::ReloadTree(int AMode) {
    // Read before the tree is cleared below, since clearing loses the focused node.
    QVariant key = FocusedPosition();
    // The same node has another key in another structure or period, so the key is translated
    // through the node. If a node sits at position P1 until June and P2 from July, moving the date
    // from May to August turns P1 into P2.
    if (AMode == 0 || (AMode == 1 && IsPrimaryStructure())) {
        const QVariant node = PositionToCir(key);
        key = PositionAtDate(node);
        // The node may lie under other ancestors at the new date, so the root is chosen again
        // before the level is read.
        if (AMode == 1 && KeepNearestRoot()) SetTreeRoot(ChooseTreeRoot(node, m_rootNode, false));
    }
    TkvWaitCursor wait;
    RootLevel()->DataSet->close();
    if (TreeList()) TreeList()->Clear();
    RootLevel()->Reopen(false);
    // The node may have no position in the new view or lie outside the root; the first record then
    // takes the focus.
    if (VarIsNull(key) || !RootLevel()->LocateKey(key)) GotoFirstRecord();
    RecordChanged();
}

void TfrmProdLineViewer::ShowRootControls() {
    // Root and upward moves have a meaning in the primary structure only, because SetTreeRoot
    // drops the root elsewhere.
    const bool primary = IsPrimaryStructure();
    for (QWidget* w : std::initializer_list<QWidget*>{m_rootCombo, m_rootLabel, m_up, m_toRoot})
        w->setVisible(primary);
    // The right to choose the date shows the check box.
    m_useDate->setVisible(App()->GetRightLevel(QStringLiteral("7DC3538F2F4D404AA24DB57628F942CA"), false) >
                          0);
}

void TfrmProdLineViewer::StructureChanged() {
    // An index of -1 means that nothing is selected, so there is nothing to load.
    if (m_structure->currentIndex() < 0) return;
    // The focused node still comes from the old structure's tree, so the root is chosen before
    // ReloadTree clears it. When the nearest root is not wanted, m_rootNode is Null after a stay
    // in another structure, and the default root takes its place.
    if (IsPrimaryStructure())
        SetTreeRoot(KeepNearestRoot() ? ChooseTreeRoot(PositionToCir(FocusedPosition()), Null(), false)
                                      : (VarIsNull(m_rootNode) ? DefaultRoot() : m_rootNode));
    else
        SetTreeRoot(Null());
    // Follows the new root, because reopening reads the level under the root value set just
    // before.
    ReloadTree(0);
    ShowRootControls();
    if (TreeList()) TreeList()->setFocus();
}

void TfrmProdLineViewer::RootChosen() {
    QVariant root = m_rootCombo->currentData();
    // A combo without a selection returns an invalid value, which counts as a request for the
    // default root.
    if (VarIsNull(root) || !root.isValid()) root = DefaultRoot();
    SetTreeRoot(root);
    ReloadTree(2);
    if (TreeList()) TreeList()->setFocus();
}

void TfrmProdLineViewer::GoUp() {
    // Asking for the way up overrides the setting of KeepNearestRoot, and the null current root
    // lets the walk run to the last ancestor, the user root closest above. At the top this ends
    // with the default root.
    const QVariant root = ChooseTreeRoot(m_rootNode, Null(), true);
    if (!VarIsNull(root)) {
        SetTreeRoot(root);
        ReloadTree(2);
    }
    if (TreeList()) TreeList()->setFocus();
}

void TfrmProdLineViewer::GoToDefaultRoot() {
    const QVariant root = DefaultRoot();
    if (!VarIsNull(root)) {
        SetTreeRoot(root);
        ReloadTree(2);
    }
    if (TreeList()) TreeList()->setFocus();
}

void TfrmProdLineViewer::DateChanged() {
    ReloadTree(1);
    // While the user is still typing in the date field, the focus stays there; otherwise the next
    // keystroke would land in the tree.
    if (TreeList() && !m_date->hasFocus()) TreeList()->setFocus();
}

void TfrmProdLineViewer::UseDateToggled(bool AChecked) {
    if (!AChecked) {
        // Resetting the date would emit its own signal; the tree is reloaded once, below.
        ++m_quiet;
        kvp::ScopeExit quiet([&] { --m_quiet; });
        m_date->setDate(QDate::currentDate());
    }
    m_date->setEnabled(AChecked);
    ReloadTree(1);
    if (TreeList()) TreeList()->setFocus();
}

// ---- Opening.

void TfrmProdLineViewer::PrepareOpening(TkvParams* AParams) {
    const QString section = GetSettingsSection();
    // Opens on the position saved at the last close. The saved key is already a position, so it
    // goes to LocateID unchanged and is turned into a node just to find its root.
    auto openOnSaved = [&] {
        const QVariant saved = Setting(section, "LookupKeyValue", QVariant());
        const QVariant position = VarToStr(saved).isEmpty() ? Null() : saved;
        AParams->SetValue(QStringLiteral("LocateID"), position);
        SetTreeRoot(ChooseTreeRoot(PositionToCir(position), SavedRoot(), false));
    };
    const bool given = IsCalled() && AParams->Exists(QStringLiteral("LocateID"));
    if (!IsCalled()) return openOnSaved();
    const QVariant filter = AParams->GetValue(QStringLiteral("ReturnValueFilter"));
    // A missing filter counts as 0, which restricts the choice to tasks.
    const int kind = VarIsNull(filter) || !filter.isValid() ? 0 : filter.toInt();
    m_taskOnly = kind == 0;
    m_downtimeOnly = kind == 2;
    const QVariant date = AParams->GetValue(QStringLiteral("ValidityDate"));
    // Set before any key is resolved, because the search for ancestors and positions uses this
    // date.
    if (!VarIsNull(date) && date.isValid() && date.toDate().isValid()) {
        ++m_quiet;
        kvp::ScopeExit quiet([&] { --m_quiet; });
        m_date->setDate(date.toDate());
    }
    m_tranType = VarToStr(AParams->GetValue(QStringLiteral("TranType")));
    m_multiReturn = AParams->GetValue(QStringLiteral("MultiReturnAllowed")).toBool();
    // Stays null when the caller passes no container or an object of another class.
    m_callerLinks = qobject_cast<TkvProdLineStack*>(AParams->GetObject(QStringLiteral("LinkContainer")));
    const QVariant locate = given ? AParams->GetValue(QStringLiteral("LocateID")) : Null();
    if (VarIsNull(locate) || !locate.isValid() || VarToStr(locate).isEmpty()) return openOnSaved();
    // The key is a node or a position; always quoted, whatever it holds.
    QVariant node = locate;
    // A key found in CatItemRole is a node; otherwise it is taken for a position and translated.
    const bool isNode = DB()->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM CatItemRole WHERE cirId=") +
                                           DB()->VarToSQL(locate)) > 0;
    if (!isNode) node = PositionToCir(locate);
    SetTreeRoot(ChooseTreeRoot(node, SavedRoot(), false));
    // The tree is keyed by position, so a node key has to be replaced before the base class
    // locates it. It becomes Null when the node has no position at the date.
    if (isNode) AParams->SetValue(QStringLiteral("LocateID"), PositionAtDate(node));
}

// Explains why the tree did not open on the requested position. It stays silent when that position
// has the focus or when something other than missing rights kept it from being found.
void TfrmProdLineViewer::WarnWhenHidden(const QVariant& ALocateKey) {
    if (VarIsNull(ALocateKey) || !ALocateKey.isValid() || VarToStr(ALocateKey).isEmpty()) return;
    if (VarSameValue(FocusedPosition(), ALocateKey)) return;
    if (DB()->QueryInteger(Format(QStringLiteral("SELECT COUNT(*) FROM EI2EI WHERE e2eId IN(%0:s) AND "
                                                 "dbo.IsCirHidden(e2e_eitId,%1:s,%2:s)=1"),
                                  {DB()->VarToSQL(ALocateKey), VarToQuotedSQL(App()->GetUserID()),
                                   DateLiteral(GetValidityDate())})) > 0)
        Prompt(QStringLiteral("You do not have rights to see requested part of Structure."), mtInformation,
               {mbOK});
}

void TfrmProdLineViewer::Initialize(TkvParams* AParams) {
    TkvParams opening;
    // Works on a copy, because PrepareOpening rewrites LocateID and the caller's parameters should
    // stay as they were.
    if (AParams) opening.Assign(AParams);
    // BuildBar creates the dock, so an existing one marks a repeated opening, in which the bar and
    // its choices are kept.
    const bool first = m_dock == nullptr;
    if (first) {
        BuildBar();
        LoadStructures();
        ChooseStructure();
        // Checking the box would otherwise call UseDateToggled, which reloads a level that does
        // not exist yet.
        ++m_quiet;
        {
            kvp::ScopeExit quiet([&] { --m_quiet; });
            m_useDate->setChecked(true);
        }
    }
    // Follows ChooseStructure, because positions are resolved in the chosen structure, and
    // precedes the base class, which needs the final key and root.
    PrepareOpening(&opening);
    TfrmProdLineBaseViewer::Initialize(&opening);
    if (first) {
        PlaceToolBarDock(m_dock);
        if (TkvTreeList* tree = TreeList()) {
            tree->OnCanSelectNode = [this](QObject*, TkvTreeListNode* ANode, bool& AAllow) {
                AAllow = CanSelectNode(ANode);
            };
            if (DomainGlobals()) tree->SetImages(DomainGlobals()->LinkEntityTreeImages());
            tree->OnGetNodeImageIndex = [this](QObject*, TkvTreeListNode* ANode, int& AIndex) {
                const QStringList keys =
                    DomainGlobals() ? DomainGlobals()->ComponentImageKeys() : QStringList();
                const auto it = RootLevel()->ColumnMap.constFind(QStringLiteral("cir_ccid"));
                // Image 0 serves as the default: an unknown component gives -1 + 1 = 0, and the
                // second key in the list gives 1 + 1 = 2. The image list must therefore hold one
                // more image than there are keys, in the same order.
                AIndex = it == RootLevel()->ColumnMap.cend()
                             ? 0
                             : int(keys.indexOf(VarToStr(ANode->Values(*it)).trimmed())) + 1;
            };
        }
        ShowRootControls();
        if (IkvToolBar* bar = ToolBar())
            for (const char* name : {"actShowGeolocation", "actAddToLinkContainer", "actCascadeDelete"})
                if (IkvAction* action = bar->FindAction(QString::fromLatin1(name), true))
                    action->SetVisible(true);
        RecordChanged();
    }
    if (TreeList()) setTabOrder(TreeList(), m_structure);
    // Remembered for AfterFirstShow, which brings the focus back to it.
    m_openedKey = FocusedPosition();
    // Runs after the opening, when the focus shows whether the key was found. The copy holds the
    // translated position, the same kind of key as the focus.
    WarnWhenHidden(opening.GetValue(QStringLiteral("LocateID")));
}

void TfrmProdLineViewer::AfterFirstShow() {
    TfrmProdLineBaseViewer::AfterFirstShow();
    // Showing the window lays the tree out again and drops its current node: back to the node
    // the opening located.
    if (!TreeList() || TreeList()->FocusedNode()) return;
    if (VarIsNull(m_openedKey) || !RootLevel()->LocateKey(m_openedKey)) GotoFirstRecord();
}

void TfrmProdLineViewer::SaveSettings() {
    // Saves once per window, and not at all if the bar was never built, as there are no choices to
    // keep then.
    if (m_settingsSaved || !m_structure) return;
    m_settingsSaved = true;
    const QString section = GetSettingsSection();
    Tools()->WriteIniValue(section, QStringLiteral("StructValue"), StructureID(), QString());
    Tools()->WriteIniValue(section, QStringLiteral("LookupKeyValue"), VarToStr(FocusedPosition()), QString());
    // In another structure m_rootNode is Null, and writing it would erase the root saved for the
    // primary one.
    if (IsPrimaryStructure())
        Tools()->WriteIniValue(section, QStringLiteral("RootValue"), VarToStr(m_rootNode), QString());
}

void TfrmProdLineViewer::closeEvent(QCloseEvent* AEvent) {
    // Comes before the base class handles closing, while the focused node can still be read.
    SaveSettings();
    TfrmProdLineBaseViewer::closeEvent(AEvent);
}

} // namespace kv
