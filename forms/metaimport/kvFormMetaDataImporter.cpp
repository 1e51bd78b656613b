/*
 * Compares the controls of a live form with their stored metadata rows and writes the difference:
 * missing rows are added, rows of vanished controls removed, and outdated parent prefixes
 * repaired. Run drives it in two phases. First PlanView reads each view and asks the user about
 * removals; then one transaction creates the form's own rows if needed, applies the plans and
 * imports each described control into each view. DescribeControls supplies the controls as a name
 * plus optional grid and form prefixes, and that triple identifies a row in the table. An error in
 * either phase ends the run with a message and leaves the caller's form id as it was.
 */
#include "forms/metaimport/kvFormMetaDataImporter.h"

#include "controls/base/kvComponents.h"
#include "controls/containers/kvGroupBox.h"
#include "controls/containers/kvPC.h"
#include "controls/editors/kvEdit.h"
#include "controls/editors/kvEditProperties.h"
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridColumn.h"
#include "controls/grid/kvGridTableView.h"
#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvStrings.h"
#include "core/util/kvTypes.h"
#include "core/util/kvWaitCursor.h"
#include "forms/bases/kvEditForm.h"
#include "forms/bases/kvMDIForm.h"
#include "forms/bases/kvModalForm.h"
#include "forms/registry/kvFormRegistry.h"
#include "forms/registry/kvFormsMessages.h"
#include "forms/viewer/kvViewer.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace kv {

namespace {

const QString kFormControlsOfView =
    QStringLiteral("SELECT * FROM [_FormControls] WHERE frc_frvID=%s AND frcValid<>0");
// The same id fills both places. That works because EnsureFormRows gives a form's first view the
// id of the form, so the statement returns the form's views other than the first.
const QString kOtherViews =
    QStringLiteral("SELECT frvID FROM [_FormView] WHERE frvID<>%0:s AND frv_frmID=%0:s AND frvValid<>0");

// An empty text is stored as NULL, not as ''. PrefixCondition relies on this, since it looks for
// an empty prefix with IS NULL.
QString Literal(const QString& AText) {
    return AText.isEmpty() ? QStringLiteral("NULL") : VarToQuotedSQL(AText);
}

// "IS NULL" for an empty prefix, else "=" and the prefix in upper case as a literal.
QString PrefixCondition(const QString& APrefix) {
    // "" gives "IS NULL" and "Pnl" gives "='PNL'". The caller has to put UPPER() around the
    // column, or the upper-cased literal may not match.
    return APrefix.isEmpty() ? QStringLiteral("IS NULL")
                             : QStringLiteral("=") + VarToQuotedSQL(APrefix.toUpper());
}

// Band and side-bar group rows name parts of controls the kit does not build; they are kept.
bool IsIndexedPartName(const QString& AName) {
    return AName.contains(QStringLiteral("_Band_"), Qt::CaseInsensitive) ||
           AName.contains(QStringLiteral("_BarGroup_"), Qt::CaseInsensitive);
}

// A component's own caption: a "Caption" property of the component or of its editor properties.
QString CaptionOf(QObject* AComponent) {
    QVariant caption = AComponent->property("Caption");
    // The editor's properties are asked only when the component has no Caption property; one that
    // exists but is empty is taken as it is.
    if (!caption.isValid())
        if (auto* edit = qobject_cast<TkvCustomEdit*>(AComponent))
            caption = edit->ActiveProperties()->property("Caption");
    return caption.toString();
}

// A caption as stored: without trailing blanks and colons.
QString StoredCaption(const QString& ACaption) {
    // Blanks and colons go in any mixture, so "Name : " is stored as "Name"; a colon inside the
    // text stays.
    static const QRegularExpression tail(QStringLiteral("[\\s:]+$"));
    return QString(ACaption).remove(tail);
}

// A missing column, a null and a blank text come back alike as an empty string, so the prefix
// tests need just isEmpty.
QString RowText(kvdata::DataSet* ADataSet, const char* AName) {
    kvdata::Field* f = ADataSet->findField(QLatin1String(AName));
    return f && !f->isNull() ? f->asString().trimmed() : QString();
}

} // namespace

// The name is taken once, here; renaming the form object later does not change which form the
// import writes to.
TkvFormMetaDataImporter::TkvFormMetaDataImporter(QWidget* AForm) : m_form(AForm) {
    m_formName = FormNameOf(AForm);
}

QString TkvFormMetaDataImporter::FormNameOf(QWidget* AForm) {
    if (!AForm) return QString();
    if (auto* mdi = qobject_cast<TkvMDIForm*>(AForm)) return mdi->GetSettingsSection();
    if (auto* edit = qobject_cast<TkvEditForm*>(AForm)) return edit->GetFormName();
    // Other forms are known by their object name without an instance number: OrderDialog_2 and
    // OrderDialog share the metadata of OrderDialog.
    static const QRegularExpression instanceEnding(QStringLiteral("_\\d+$"));
    return QString(AForm->objectName()).remove(instanceEnding);
}

// Guards the static casts to TkvViewer in DescribeControls and DataSetNames, and the use of
// RootLevel() there.
bool TkvFormMetaDataImporter::IsViewerWithRoot() const {
    auto* viewer = qobject_cast<TkvViewer*>(m_form.data());
    return viewer && viewer->RootLevel();
}

namespace {

// Whether AWidget is a control placed on AForm itself: named, not a part of a composite control
// (an editor's inner line edit, a grid's views, a tab bar's buttons), not a tool-bar item (the
// form tool bar's buttons follow their actions) and not on another form embedded in this one.
bool IsOwnControl(QWidget* AWidget, QWidget* AForm) {
    const QString name = AWidget->objectName();
    if (name.isEmpty() || name.startsWith(QStringLiteral("qt_"))) return false;
    // Walks up the parents and stops below AForm, so the form's own type does not disqualify its
    // controls. A plain panel or group box on the way is passed; a composite control, tool bar or
    // embedded form rejects the widget.
    for (QWidget* p = AWidget->parentWidget(); p && p != AForm; p = p->parentWidget()) {
        if (qobject_cast<TkvCustomEdit*>(p) || qobject_cast<TkvGrid*>(p) || qobject_cast<TkvTreeList*>(p) ||
            qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QComboBox*>(p) || qobject_cast<QTabBar*>(p) ||
            qobject_cast<QToolBar*>(p) || qobject_cast<TkvMDIForm*>(p) || qobject_cast<TkvEditForm*>(p) ||
            qobject_cast<TkvModalForm*>(p))
            return false;
    }
    return true;
}

// The name of a control's parent as a prefix ("" for Qt's own helper widgets).
QString ParentName(QWidget* AWidget) {
    QWidget* parent = AWidget->parentWidget();
    const QString name = parent ? parent->objectName() : QString();
    return name.startsWith(QStringLiteral("qt_")) ? QString() : name;
}

} // namespace

// Three passes share the set of handled objects, and their order matters: columns claim their edit
// controls and labels first, the remaining controls claim their labels next, and what is left in
// the end are free-standing labels. In another order one field would produce several rows.
QList<TkvImportedControl> TkvFormMetaDataImporter::DescribeControls() const {
    QList<TkvImportedControl> out;
    if (!m_form) return out;
    if (IsViewerWithRoot()) {
        // A viewer's controls come from its structure: one row per field of its root dataset.
        for (const auto& field : std::as_const(static_cast<TkvViewer*>(m_form.data())->RootLevel()->Fields))
            out << TkvImportedControl{field.first, QString(), QString(), field.first};
        return out;
    }
    const QList<QObject*> all = m_form->findChildren<QObject*>();
    QSet<QObject*> handled;
    // Finds the label "lbl" + name, takes its text as the caption and marks it as used, so that
    // pass 3 skips it. Without such a label the caption stays unchanged.
    auto takeLabel = [&](const QString& AName, QString& ACaption) {
        if (auto* label = qobject_cast<QLabel*>(findComponent(m_form, QStringLiteral("lbl") + AName))) {
            ACaption = label->text();
            handled.insert(label);
        }
    };

    // Pass 1: grid columns, each with the edit control of its field when the form has one.
    for (QObject* o : all) {
        auto* column = qobject_cast<TkvGridColumn*>(o);
        if (!column || column->isHidden() || handled.contains(o)) continue;
        handled.insert(o);
        TkvCustomGridTableView* view = column->View();
        const QString prefix = view ? view->objectName() : QString();
        const QString field = column->fieldName();
        // Until a split is found, the column is described by its full object name without
        // prefixes.
        TkvImportedControl control{column->objectName(), QString(), QString(), column->KitCaption()};
        // The name is split when a component called view plus field exists: view gvItems and field
        // Price with a component gvItemsPrice give the name Price and the grid prefix gvItems.
        if (!field.isEmpty() && !prefix.isEmpty() && findComponent(m_form, prefix + field)) {
            control.Name = field;
            control.GridPrefix = prefix;
            kvdata::DataSet* dataSet = view->dataSet();
            // Looks for the edit control of the same field: named after its parent plus the field,
            // such as pnlPrice on pnl, and bound to the grid's dataset. The dataset test keeps out
            // an equally named field of other data. The first match ends the search.
            for (QObject* other : all) {
                auto* widget = qobject_cast<QWidget*>(other);
                if (!dataSet || !HasTools() || !widget || handled.contains(widget) ||
                    !IsOwnControl(widget, m_form))
                    continue;
                const QString parent = ParentName(widget);
                if (parent.isEmpty() ||
                    widget->objectName().compare(parent + field, Qt::CaseInsensitive) != 0 ||
                    Tools()->GetComponentDataSet(widget) != dataSet)
                    continue;
                control.FormPrefix = parent;
                // Column and control become one entry with both prefixes; marking the widget keeps
                // pass 2 from adding a second one.
                handled.insert(widget);
                // The label is claimed but its text is discarded, as the column's caption has
                // already been chosen for this entry.
                QString ignored;
                takeLabel(parent + field, ignored);
                break;
            }
        }
        out << control;
    }

    // Pass 2: tab sheets, buttons, group boxes and editors (the kit's and Qt's).
    for (QObject* o : all) {
        auto* widget = qobject_cast<QWidget*>(o);
        if (!widget || handled.contains(o) || !IsOwnControl(widget, m_form)) continue;
        QString caption;
        if (auto* sheet = qobject_cast<TkvTabSheet*>(widget)) {
            caption = sheet->Caption();
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            auto* tool = qobject_cast<QToolButton*>(button);
            // A tool button with a default action shows the text of that action, so no caption is
            // taken from it.
            if (!(tool && tool->defaultAction())) caption = button->text();
        } else if (auto* box = qobject_cast<TkvGroupBox*>(widget)) {
            caption = box->Caption();
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            caption = group->title();
        } else if (qobject_cast<TkvCustomEdit*>(widget)) {
            caption = CaptionOf(widget);
        } else if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
                   qobject_cast<QComboBox*>(widget) || qobject_cast<QTextEdit*>(widget) ||
                   qobject_cast<QPlainTextEdit*>(widget)) {
            // Qt's own editors stand beside the kit's; they have no caption of their own.
        } else {
            // Panels and other containers get no row. Labels also leave here, unhandled, and wait
            // for pass 3.
            continue;
        }
        handled.insert(o);
        TkvImportedControl control{widget->objectName(), QString(), QString(), caption};
        const QString parent = ParentName(widget);
        // A name that starts with its parent's name is split: pnlPrice on pnl becomes Price with
        // the form prefix pnl. The size test leaves a control named exactly like its parent whole,
        // as its name would otherwise become empty.
        if (!parent.isEmpty() && control.Name.size() > parent.size() &&
            control.Name.startsWith(parent, Qt::CaseInsensitive)) {
            control.FormPrefix = parent;
            control.Name = control.Name.mid(parent.size());
        }
        // Prefix and name together give the control's full name again. A label's text takes
        // precedence over the control's own caption.
        takeLabel(control.FormPrefix + control.Name, control.Caption);
        out << control;
    }

    // Pass 3: the labels no control claimed.
    for (QObject* o : all) {
        auto* label = qobject_cast<QLabel*>(o);
        if (!label || handled.contains(o) || !IsOwnControl(label, m_form)) continue;
        handled.insert(o);
        out << TkvImportedControl{label->objectName(), QString(), QString(), label->text()};
    }
    return out;
}

// Names are collected once regardless of case, matching the UPPER comparison in RegisterDataSets.
// Datasets without a name are left out, since a row could not refer to them.
QStringList TkvFormMetaDataImporter::DataSetNames() const {
    QStringList names;
    if (!m_form) return names;
    auto add = [&](kvdata::DataSet* ADataSet) {
        if (ADataSet && !ADataSet->name.isEmpty() && !names.contains(ADataSet->name, Qt::CaseInsensitive))
            names << ADataSet->name;
    };
    if (IsViewerWithRoot()) {
        add(static_cast<TkvViewer*>(m_form.data())->RootLevel()->DataSet.get());
        return names;
    }
    // Grids that are parts of other controls or of embedded forms are skipped, and of a grid's
    // views only the database table views count.
    for (TkvGrid* grid : m_form->findChildren<TkvGrid*>())
        if (IsOwnControl(grid, m_form))
            for (TkvCustomGridTableView* view : grid->Views())
                if (qobject_cast<TkvGridDBTableView*>(view)) add(view->dataSet());
    return names;
}

bool TkvFormMetaDataImporter::ComponentExists(const QString& AName) const {
    return !AName.isEmpty() && findComponent(m_form, AName) != nullptr;
}

// Reads and asks, but writes nothing; ApplyPlan carries the plan out later, inside the
// transaction.
TkvFormMetaDataImporter::ViewPlan TkvFormMetaDataImporter::PlanView(const QString& AViewID) const {
    ViewPlan plan;
    plan.ViewID = AViewID;
    if (IsViewerWithRoot()) return plan; // its rows follow the viewer structure
    std::unique_ptr<kvdata::DataSet> ds(
        DB()->CreateDataSet(Format(kFormControlsOfView, {VarToQuotedSQL(AViewID)}), false, true));
    ds->open();
    QStringList names;
    for (; !ds->eof(); ds->next()) {
        StoredRow row{RowText(ds.get(), "frcID"), RowText(ds.get(), "frcFieldName"),
                      RowText(ds.get(), "frcParentGrid"), RowText(ds.get(), "frcParentForm")};
        if (row.GridPrefix.isEmpty() && row.FormPrefix.isEmpty() && IsIndexedPartName(row.Name)) continue;
        // A row is kept if any of the three names exists: with the grid prefix, with the form
        // prefix or bare. So a control that lost one parent is repaired below and not removed.
        const bool exists = ComponentExists(row.GridPrefix + row.Name) ||
                            ComponentExists(row.FormPrefix + row.Name) || ComponentExists(row.Name);
        if (!exists) {
            plan.Removed << row;
            const QString quoted = QLatin1Char('\'') + row.Name + QLatin1Char('\'');
            // The message names an element once even if several of its rows are removed; the list
            // of rows keeps them all.
            if (!names.contains(quoted)) names << quoted;
            continue;
        }
        // Repairs concern rows with both prefixes of which one parent is gone. Kind 1 means the
        // grid is gone and Remaining holds the form prefix; kind 2 is the reverse. If both parents
        // exist or both are missing, the row is left alone.
        if (row.GridPrefix.isEmpty() || row.FormPrefix.isEmpty()) continue;
        const bool grid = ComponentExists(row.GridPrefix), form = ComponentExists(row.FormPrefix);
        if (!grid && form) plan.Repairs << Repair{1, row.ID, row.Name, row.FormPrefix};
        if (grid && !form) plan.Repairs << Repair{2, row.ID, row.Name, row.GridPrefix};
    }
    // Any answer but Yes keeps the rows. The repairs are not part of the question and stay in the
    // plan.
    if (!plan.Removed.isEmpty() &&
        Prompt(QStringLiteral("Metadata of deleted elements located.\r\nDo you want to remove these "
                              "metadata?\r\n\r\nElements: ") +
                   names.join(QStringLiteral(", ")),
               mtConfirmation, {mbYes, mbNo}) != mrYes)
        plan.Removed.clear();
    return plan;
}

void TkvFormMetaDataImporter::Exec(const QString& ASql) {
    DB()->ExecSQL(ASql, true, true);
}

void TkvFormMetaDataImporter::EnsureFormRows(QString& AFormID, bool ANew) {
    if (!ANew) return;
    // One new id serves as the form's key and as the key of its first view, which lets Run and
    // kOtherViews use a form id where a view id is expected.
    AFormID = GuidWithoutDashes().toUpper();
    const QString group = Literal(App()->GetUserObjectGroup().trimmed());
    Exec(Format(
        QStringLiteral("INSERT INTO _Forms (frmID,frmName,frmType,frmNote,frmValid,frmLastUpdated,frm_otgID) "
                       "VALUES (%s,%s,0,NULL,1,GETDATE(),%s)"),
        {VarToQuotedSQL(AFormID), VarToQuotedSQL(m_formName), group}));
    Exec(Format(QStringLiteral("INSERT INTO _FormView(frvID,frv_frmID,frv_otgID,frvValid,frvLastUpdated) "
                               "VALUES(%s,%s,%s,1,GETDATE())"),
                {VarToQuotedSQL(AFormID), VarToQuotedSQL(AFormID), group}));
}

void TkvFormMetaDataImporter::RegisterDataSets(const QString& AFormID, bool ANew) {
    for (const QString& name : DataSetNames()) {
        QString id;
        DB()->QueryString(
            Format(QStringLiteral("SELECT dstID FROM _DataSets WHERE UPPER(dstName)=UPPER(%s) AND "
                                  "dst_frmID=%s AND dstValid<>0"),
                   {VarToQuotedSQL(name), VarToQuotedSQL(AFormID)}),
            id);
        // An empty id means this form has no valid row for the dataset yet, so running the import
        // again does not add a second one.
        if (id.isEmpty()) {
            Exec(Format(QStringLiteral(
                            "INSERT INTO _DataSets(dstID,dst_frmID,dstType,dstName,dstValid,dstLastUpdated,"
                            "dst_otgID) VALUES (%s,%s,1,%s,1,GETDATE(),%s)"),
                        {VarToQuotedSQL(GuidWithoutDashes().toUpper()), VarToQuotedSQL(AFormID),
                         VarToQuotedSQL(name), Literal(App()->GetUserObjectGroup().trimmed())}));
        } else if (ANew) {
            m_notices << QStringLiteral(
                             "Form dataset name '%1' is already used by another form.\r\nMetadata for "
                             "this dataset cannot be created.")
                             .arg(name);
        }
    }
}

void TkvFormMetaDataImporter::EnsureFormTexts(const QString& AFormID) {
    // Existing texts are kept, so a title edited in the metadata is not overwritten by the window
    // title of the running form.
    if (DB()->LangTextExists(QStringLiteral("3"), AFormID)) return;
    const QString caption = m_form->windowTitle().isEmpty() ? m_formName : m_form->windowTitle();
    const QList<int> language{App()->GetLangID()};
    // The second text is written only if the first succeeded. A failure is thrown, so that Run's
    // transaction ends as failed and the form does not remain half described.
    if (!DB()->AddLangTextAllLanguages(QStringLiteral("3"), AFormID, language, {QString()}, {caption},
                                       {QString()}, false) ||
        !DB()->AddLangTextAllLanguages(QStringLiteral("27"), AFormID, language, {QString()},
                                       {QStringLiteral("(1) Default")}, {QString()}, false))
        throw Exception(QStringLiteral("The language texts of the form could not be written."));
}

void TkvFormMetaDataImporter::ApplyPlan(const ViewPlan& APlan) {
    const bool physical = DB()->GetPhysicalDelete();
    for (const StoredRow& row : APlan.Removed) {
        // With physical deletion the row's texts go first and then the row itself; otherwise the
        // row is just marked invalid and its texts stay.
        if (physical) {
            Exec(Format(QStringLiteral("DELETE FROM [_LangText] WHERE lnt_obtID=4 AND lntObjectID=%s"),
                        {VarToQuotedSQL(row.ID)}));
            Exec(Format(QStringLiteral("DELETE FROM [_FormControls] WHERE frcID=%s"),
                        {VarToQuotedSQL(row.ID)}));
        } else {
            Exec(Format(QStringLiteral(
                            "UPDATE [_FormControls] SET frcValid=0,frcLastUpdated=GETDATE() WHERE frcID=%s"),
                        {VarToQuotedSQL(row.ID)}));
        }
        m_changed = true;
    }
    // Sets the prefix of the vanished parent to NULL. This has to happen before ImportControl,
    // which searches for the row in its repaired form.
    for (const Repair& repair : APlan.Repairs) {
        Exec(Format(
            QStringLiteral("UPDATE [_FormControls] SET %s=NULL,frcLastUpdated=GETDATE() WHERE frcID=%s"),
            {repair.Kind == 1 ? QStringLiteral("frcParentGrid") : QStringLiteral("frcParentForm"),
             VarToQuotedSQL(repair.ID)}));
        m_changed = true;
    }
}

void TkvFormMetaDataImporter::ImportControl(const TkvImportedControl& AControl, const ViewPlan& APlan) {
    if (AControl.Name.isEmpty()) return;
    QString grid = AControl.GridPrefix, form = AControl.FormPrefix;
    bool throughRepair = false;
    // Finds out whether the control's stored row has just been repaired. If so, the search below
    // must use the cleared prefix. Example: a row Price with gvOld and pnl lost gvOld, and the
    // control now has gvNew and pnl; the row is found with an empty grid prefix and pnl, and then
    // takes gvNew.
    for (const Repair& repair : APlan.Repairs) {
        if (repair.Name.compare(AControl.Name, Qt::CaseInsensitive) != 0) continue;
        if (repair.Kind == 1 && repair.Remaining.compare(form, Qt::CaseInsensitive) == 0) {
            grid.clear();
            throughRepair = true;
            break;
        }
        if (repair.Kind == 2 && repair.Remaining.compare(grid, Qt::CaseInsensitive) == 0) {
            form.clear();
            throughRepair = true;
            break;
        }
    }
    // Stays empty when the view has no valid row with this name and these prefixes, which is the
    // sign to insert one.
    QString id;
    DB()->QueryString(
        Format(QStringLiteral("SELECT frcID FROM [_FormControls] WHERE frc_frvID=%s AND frcValid <> 0 "
                              "AND UPPER(frcFieldName)=%s AND UPPER(frcParentGrid) %s AND "
                              "UPPER(frcParentForm) %s"),
               {VarToQuotedSQL(APlan.ViewID), VarToQuotedSQL(AControl.Name.toUpper()), PrefixCondition(grid),
                PrefixCondition(form)}),
        id);
    // Looks for a valid repository item whose code is the control's name; a new row is linked to
    // it, and its presence also means no caption is written below.
    QString repositoryCode;
    DB()->QueryString(
        Format(QStringLiteral("SELECT iryCode FROM _ItemRepository WHERE iryCode=%s AND iryValid = 1"),
               {VarToQuotedSQL(AControl.Name)}),
        repositoryCode);
    // A new row starts visible and editable and takes the control's real prefixes, not the ones
    // possibly cleared for the search.
    if (id.isEmpty()) {
        id = GuidWithoutDashes().toUpper();
        Exec(Format(
            QStringLiteral("INSERT INTO [_FormControls] (frcID,frc_frvID,frcFieldName,frcVisible,frcEditable,"
                           "frcDefault,frcParentGrid,frcParentForm,frcRecordType,frcValid,frcLastUpdated,"
                           "frcIryCode) VALUES (%s,%s,%s,1,1,1,%s,%s,NULL,1,GETDATE(),%s)"),
            {VarToQuotedSQL(id), VarToQuotedSQL(APlan.ViewID), VarToQuotedSQL(AControl.Name),
             Literal(AControl.GridPrefix), Literal(AControl.FormPrefix), Literal(repositoryCode)}));
        m_changed = true;
    } else if (throughRepair) {
        // Gives the repaired row the current prefixes of the control, so the next import finds it
        // directly. A row found without a repair needs no update.
        Exec(Format(QStringLiteral("UPDATE [_FormControls] SET frcParentGrid=%s,frcParentForm=%s,"
                                   "frcLastUpdated=GETDATE() WHERE frcID=%s"),
                    {Literal(AControl.GridPrefix), Literal(AControl.FormPrefix), VarToQuotedSQL(id)}));
        m_changed = true;
    }
    // A control bound to a repository item shows the item's texts.
    if (!repositoryCode.isEmpty() || DB()->LangTextExists(QStringLiteral("4"), id)) return;
    // Reached for a row without texts of its own, so captions changed in the metadata survive
    // later imports.
    if (!DB()->AddLangTextAllLanguages(QStringLiteral("4"), id, {App()->GetLangID()}, {QString()},
                                       {StoredCaption(AControl.Caption)}, {QString()}, false))
        throw Exception(QStringLiteral("The caption of control %1 could not be written.").arg(AControl.Name));
}

// AFormID is empty for a form not yet registered and receives the new id on success. The result is
// false when the form, database, application or form name is missing, or when a step failed.
bool TkvFormMetaDataImporter::Run(QString& AFormID) {
    m_changed = false;
    m_notices.clear();
    if (!m_form || !HasDB() || !HasApp() || m_formName.isEmpty()) return false;
    const bool isNew = AFormID.trimmed().isEmpty();
    QList<ViewPlan> plans;
    QString error;
    try {
        if (isNew) {
            // A placeholder without a view id, since the id does not exist until EnsureFormRows
            // has made it; nothing stored means nothing to remove or repair.
            plans << ViewPlan{};
        } else {
            // The questions come before the transaction, so no lock waits for the user.
            QStringList views{AFormID};
            std::unique_ptr<kvdata::DataSet> ds(
                DB()->CreateDataSet(Format(kOtherViews, {VarToQuotedSQL(AFormID)}), false, true));
            ds->open();
            for (; !ds->eof(); ds->next())
                views << ds->field(0)->asString().trimmed();
            for (const QString& view : std::as_const(views))
                plans << PlanView(view);
        }
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    // A working copy: the caller's id is assigned at the end, so a failed run does not hand back
    // the id of a form that was not created.
    QString formID = AFormID.trimmed();
    bool ok = false;
    // An error while planning skips the transaction and goes straight to the failure message. The
    // wait cursor starts here, after the questions to the user.
    if (error.isEmpty()) {
        TkvWaitCursor wait;
        try {
            ok = DB()->RunInTransaction([&] {
                // Errors are caught inside the callback, their text kept, and false returned to
                // the transaction. The outer catch takes errors raised by the transaction itself.
                try {
                    // The order is fixed: this call supplies formID for a new form, and the
                    // dataset rows, the texts and the first view's plan all refer to it.
                    EnsureFormRows(formID, isNew);
                    RegisterDataSets(formID, isNew);
                    EnsureFormTexts(formID);
                    if (isNew) plans.first().ViewID = formID;
                    // Described once and imported into each view, so all views get rows for the
                    // same set of controls.
                    const QList<TkvImportedControl> controls = DescribeControls();
                    for (const ViewPlan& plan : std::as_const(plans)) {
                        ApplyPlan(plan);
                        for (const TkvImportedControl& control : controls)
                            ImportControl(control, plan);
                    }
                    // The form's row is stamped when a control row was added, removed or updated;
                    // a run that found everything in place leaves it alone.
                    if (m_changed)
                        Exec(Format(QStringLiteral(
                                        "UPDATE _Forms SET frmLastUpdated=GETDATE(),frmLastGenID=999999999 "
                                        "WHERE frmID=%s"),
                                    {VarToQuotedSQL(formID)}));
                    return true;
                } catch (const std::exception& e) {
                    error = QString::fromUtf8(e.what());
                    return false;
                }
            });
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
            ok = false;
        }
    }
    if (!ok) {
        // Set back because the changes counted so far were not kept.
        m_changed = false;
        ShowFormsMessage(
            QStringLiteral("The metadata of form %1 could not be imported; nothing was changed.\r\n%2")
                .arg(m_formName, error));
        return false;
    }
    AFormID = formID;
    // Comes after the transaction, so that the registry is reset for this form when the new rows
    // are already in place.
    if (TkvFormRegistry* forms = TkvFormRegistry::Instance()) forms->ResetFormRegInfo(m_formName);
    // Collected during the transaction and shown now, so no message box holds it open.
    for (const QString& notice : std::as_const(m_notices))
        ShowFormsMessage(notice);
    return true;
}

} // namespace kv
