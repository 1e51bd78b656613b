/*
 * Shows a modal help window for one control of a form and lets users with the write right change
 * the control's metadata and help text. ShowContextHelp finds the control and its form, and
 * ShowFor then fills the pages through Prepare before running the dialog. Two lookups feed the
 * pages: ReadControlRow leaves the control's metadata in m_row, from which LoadControlRow fills
 * the editors, and a second query supplies the help text. Saving depends on the ids these leave
 * behind, m_frcID for the properties and m_helpControlID for the help text; with an empty id the
 * matching edit does nothing.
 */
#include "forms/dialogs/kvHelpForm.h"

#include "controls/grid/kvGridColumn.h"
#include "controls/grid/kvGridTableView.h"
#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/ui/kvButtons.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvStrings.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"
#include "core/util/kvWaitCursor.h"
#include "forms/bases/kvMDIForm.h"
#include "platform/data/DataSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace kv {

namespace {

// A text literal; an empty text stays an empty text (not Null).
QString Lit(const QString& AText) {
    return QuoteString(AText, true, true);
}

// Runs parallel to kCheckColumns: the same index gives a check box's object name and its database
// column, so index 4 pairs MultipleUpdate with frcMassUpdate. SaveChangesClick also addresses the
// boxes by these positions, so a reordering has to be made in all three places.
const char* const kChecks[] = {"Default", "Visible", "Editable", "Mandatory", "MultipleUpdate"};
const char* const kCheckColumns[] = {"frcDefault", "frcVisible", "frcEditable", "frcMandatory",
                                     "frcMassUpdate"};

// The form-controls editor's write right: a valid grant that is not read-only. A read-only
// grant shows the help but not the editing of the metadata.
const QString kWriteRightSQL = QStringLiteral(
    "SELECT [_RightObjects].rigID FROM ((_RightObjects INNER JOIN _UsrGrpRights ON [_RightObjects].rigID = "
    "[_UsrGrpRights].ugr_rigID) INNER JOIN _Users2Groups ON [_UsrGrpRights].ugr_usgID = "
    "[_Users2Groups].u2g_usgID) INNER JOIN _Forms ON [_RightObjects].rigObjectID = [_Forms].frmID WHERE "
    "rig_obtID=3 AND frmName = 'frmFormControls' AND [_Users2Groups].u2gUser_usgID=%s AND "
    "[_Users2Groups].u2gValid <> 0 AND [_RightObjects].rigValid<>0 AND [_UsrGrpRights].ugrValid <> 0 AND "
    "[_Forms].frmValid<>0 AND ISNULL([_UsrGrpRights].ugrReadOnly,0)=0");

TkvButton* MakeButton(QWidget* AParent, const char* AName, const QString& ACaption) {
    auto* b = new TkvButton(AParent);
    b->setObjectName(QLatin1String(AName));
    b->setText(ACaption);
    return b;
}

// The form's own caption (a child window's, not the main window's that holds it).
QString FormCaption(const QWidget* AForm) {
    if (!AForm) return QString();
    return AForm->windowTitle().isEmpty() ? AForm->window()->windowTitle() : AForm->windowTitle();
}

} // namespace

TfrmHelpForm::TfrmHelpForm(QWidget* AParent) : TkvModalForm(AParent) {
    setObjectName(QStringLiteral("frmHelpForm"));
    setWindowTitle(QStringLiteral("Help"));
    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pctHelp"));
    layout->addWidget(m_pages);

    auto* help = new QWidget;
    help->setObjectName(QStringLiteral("tbsHelp"));
    auto* helpLayout = new QVBoxLayout(help);
    m_memHelp = new QTextEdit(help);
    m_memHelp->setObjectName(QStringLiteral("memHelp"));
    m_memHelp->setReadOnly(true);
    // Help is loaded with setPlainText and saved with toPlainText, so pasted formatting would be
    // lost; it is refused at once instead.
    m_memHelp->setAcceptRichText(false);
    m_memHelp->setPlaceholderText(QStringLiteral("No help text has been written for this item yet."));
    helpLayout->addWidget(m_memHelp);
    m_btnEditHelp = MakeButton(help, "btnEditHelp", QStringLiteral("Edit help text"));
    helpLayout->addWidget(m_btnEditHelp, 0, Qt::AlignLeft);
    m_pages->addTab(help, QStringLiteral("Help"));

    auto* info = new QWidget;
    info->setObjectName(QStringLiteral("tbsSystemInfo"));
    auto* infoLayout = new QVBoxLayout(info);
    m_memInfo = new QTextEdit(info);
    m_memInfo->setObjectName(QStringLiteral("memInfo"));
    m_memInfo->setReadOnly(true);
    infoLayout->addWidget(m_memInfo);
    m_pages->addTab(info, QStringLiteral("System Info"));

    m_tbsEditProp = new QWidget;
    m_tbsEditProp->setObjectName(QStringLiteral("tbsEditProp"));
    auto* props = new QFormLayout(m_tbsEditProp);
    for (const char* name : kChecks) {
        auto* check = new QCheckBox(QLatin1String(name) == QLatin1String("MultipleUpdate")
                                        ? QStringLiteral("Multiple update")
                                        : QLatin1String(name),
                                    m_tbsEditProp);
        check->setObjectName(QLatin1String(name));
        // toggled also fires when the program sets a box, which is why LoadControlRow raises
        // m_loading while it fills them.
        connect(check, &QCheckBox::toggled, this, &TfrmHelpForm::EditorChange);
        props->addRow(check);
    }
    // The last two edits show texts that are kept outside the control's own row, so they are
    // read-only here and changed through the btnEditLangText button.
    const struct {
        const char* name;
        const char* caption;
        bool editable;
    } edits[] = {{"edRecordType", "Record type", true},
                 {"edDefValue", "Default value", true},
                 {"edValidation", "Validation", true},
                 {"edLangText", "Language text", false},
                 {"edShortCut", "Shortcut", false}};
    for (const auto& e : edits) {
        auto* edit = new QLineEdit(m_tbsEditProp);
        edit->setObjectName(QLatin1String(e.name));
        edit->setReadOnly(!e.editable);
        // textEdited fires for the user's typing and not for setText, so filling the editors does
        // not mark them as changed.
        if (e.editable) connect(edit, &QLineEdit::textEdited, this, &TfrmHelpForm::EditorChange);
        props->addRow(QLatin1String(e.caption), edit);
    }
    auto* buttons = new QHBoxLayout;
    m_btnEditLangText = MakeButton(m_tbsEditProp, "btnEditLangText", QStringLiteral("Edit langtext"));
    m_btnSaveChanges = MakeButton(m_tbsEditProp, "btnSaveChanges", QStringLiteral("Save changes"));
    buttons->addWidget(m_btnEditLangText);
    buttons->addWidget(m_btnSaveChanges);
    buttons->addStretch();
    props->addRow(buttons);
    m_pages->addTab(m_tbsEditProp, QStringLiteral("Edit Properties"));

    m_btnClose = MakeButton(this, "btnClose", QStringLiteral("&Close"));
    layout->addWidget(m_btnClose, 0, Qt::AlignRight);
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_btnEditHelp, &QPushButton::clicked, this, &TfrmHelpForm::EditHelpClick);
    connect(m_btnSaveChanges, &QPushButton::clicked, this, &TfrmHelpForm::SaveChangesClick);
    connect(m_btnEditLangText, &QPushButton::clicked, this, &TfrmHelpForm::EditLangTextClick);
    resize(520, 420);

    // The properties page and help editing only for the form-controls editor's write right.
    try {
        m_canEdit = DB()->RecordsExist(Format(kWriteRightSQL, {Lit(App()->GetUserID())}));
    } catch (const std::exception&) {
        // If the right cannot be read, the help still opens, but without editing.
        m_canEdit = false;
    }
    // The page is hidden, not removed, so Check and Edit still find their widgets and
    // LoadControlRow can fill them for every user.
    m_pages->setTabVisible(m_pages->indexOf(m_tbsEditProp), m_canEdit);
    m_btnEditHelp->setVisible(m_canEdit);
    m_pages->setCurrentIndex(0);
}

// Looks up by the object names given in the constructor and returns null for an unknown one; the
// callers use the result without testing it, so the names must agree.
QCheckBox* TfrmHelpForm::Check(const QString& AName) const {
    return m_tbsEditProp->findChild<QCheckBox*>(AName);
}

QLineEdit* TfrmHelpForm::Edit(const QString& AName) const {
    return m_tbsEditProp->findChild<QLineEdit*>(AName);
}

// Empties what an earlier control left and loads anew. FillSystemInfo has to run first: it sets
// m_formName, which LoadHelp looks up, and it replaces the whole info page, to which LoadHelp then
// appends.
void TfrmHelpForm::Prepare(QWidget* AForm, QObject* AControl) {
    TkvWaitCursor wait;
    m_frcID.clear();
    m_iryID = Null();
    m_helpControlID.clear();
    m_changed = false;
    FillSystemInfo(AForm, AControl);
    LoadHelp(AForm, AControl);
}

int TfrmHelpForm::ShowFor(QWidget* AForm, QObject* AControl) {
    Prepare(AForm, AControl);
    return exec();
}

void TfrmHelpForm::FillSystemInfo(QWidget* AForm, QObject* AControl) {
    auto* mdi = qobject_cast<TkvMDIForm*>(AForm);
    // An MDI form is known to the database by its settings section, another window by its object
    // name.
    m_formName = mdi ? mdi->GetSettingsSection() : (AForm ? AForm->objectName() : QString());
    auto title = [](const QString& AText) {
        // Names and captions are escaped because the page is set as HTML; a "<" in a caption would
        // otherwise be read as markup.
        return QStringLiteral("<p style=\"color:blue\"><b><u>%1</u></b></p>").arg(AText.toHtmlEscaped());
    };
    auto list = [](const QStringList& AItems) {
        QString html = QStringLiteral("<ol>");
        for (const QString& item : AItems)
            html += QStringLiteral("<li>%1</li>").arg(item.toHtmlEscaped());
        return html + QStringLiteral("</ol>");
    };
    QStringList env{QStringLiteral("Application name: ") + QApplication::applicationName()};
    if (!QApplication::applicationVersion().isEmpty())
        env << QStringLiteral("Application version: ") + QApplication::applicationVersion();
    // The last heading has no list of its own, because LoadHelp appends the stored system text, if
    // there is one, below it.
    const QString html =
        title(QStringLiteral("Form section")) +
        list({QStringLiteral("Form name: ") + m_formName,
              QStringLiteral("Form caption: ") + FormCaption(AForm)}) +
        title(QStringLiteral("Control section")) +
        list({QStringLiteral("Control name: ") + (AControl ? AControl->objectName() : QString())}) +
        title(QStringLiteral("Computer environment")) + list(env) + title(QStringLiteral("System help info"));
    m_memInfo->setHtml(html);
}

// Reads the metadata row of one control into m_row, keyed by lower-case column name, and returns
// false with m_row empty if there is none. The caption and shortcut come from the control's own
// language text, or from the repository item if the row has a frcIryCode. Of several valid
// repository items with that code, the one with the lowest otgLevel is taken. AParentColumn goes
// into the statement as a column name, not as a literal, so it must be one of the two names
// LoadHelp uses.
bool TfrmHelpForm::ReadControlRow(const QString& AParent, const QString& AName, const QString& APattern,
                                  const QString& AParentColumn) {
    const QString sql = Format(
        QStringLiteral(
            "SELECT FC.*,R.iryID,CASE WHEN FC.frcIryCode IS NULL THEN LF.lntShortText ELSE LI.lntShortText "
            "END "
            "AS lntShortText,CASE WHEN FC.frcIryCode IS NULL THEN LF.lntShortcut ELSE LI.lntShortcut END AS "
            "lntShortcut FROM _FormControls FC LEFT JOIN _LangText LF ON FC.frcID=LF.lntObjectID AND "
            "LF.lnt_obtID=4 AND LF.lnt_lngID=%d OUTER APPLY(SELECT TOP 1 iryID FROM _ItemRepository INNER "
            "JOIN "
            "_ObjectGroup ON iry_otgID=otgID WHERE iryValid = 1 AND iryCode=FC.frcIryCode AND (otgID=(SELECT "
            "TOP 1 "
            "sogID FROM _Organization) OR otgLevel>1) ORDER BY otgLevel) R LEFT JOIN _LangText LI ON "
            "LI.lntObjectID=R.iryID AND LI.lnt_obtID=17 AND LI.lnt_lngID=%d WHERE FC.frc_frvID=%s AND "
            "ISNULL(FC.%s,'')=%s AND FC.frcFieldName=%s AND (FC.frcRecordType LIKE %s OR FC.frcDefault<>0) "
            "AND "
            "FC.frcValid<>0"),
        {App()->GetLangID(), App()->GetLangID(), Lit(m_formViewID), AParentColumn, Lit(AParent), Lit(AName),
         Lit(APattern)});
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(sql, false, true));
    ds->open();
    m_row.clear();
    if (ds->isEmpty()) return false;
    // If several rows match the pattern, the first one returned is used.
    ds->first();
    for (kvdata::Field* f : ds->fields())
        m_row.insert(f->fieldName().toLower(), f->value());
    return true;
}

// Works out which name, parent and record type identify the control in the database, then loads
// its metadata and its help. What counts as name and parent depends on the kind of control: grid
// column, tree column, bound control or unbound control.
void TfrmHelpForm::LoadHelp(QWidget* AForm, QObject* AControl) {
    if (!AControl) return;
    IkvTools* tools = HasTools() ? Tools() : nullptr;
    QString name = tools ? tools->GetComponentFieldName(AControl) : QString();
    auto* mdi = qobject_cast<TkvMDIForm*>(AForm);
    m_formViewID = mdi ? mdi->LayoutObjectID() : QString();
    // A form without a layout id of its own is looked up by the name FillSystemInfo stored.
    if (m_formViewID.isEmpty())
        if (IkvForms* forms = Forms()) m_formViewID = forms->GetFormID(m_formName);
    // "%" accepts any record type. If the control's data set has a type, say "A", the pattern
    // becomes "%/A/%" and matches a stored list such as "/A/B/"; rows marked as default match as
    // well.
    QString pattern = QStringLiteral("%");
    if (tools)
        if (IkvDS* ds = AsDS(tools->GetComponentDataSet(AControl), true);
            ds && !ds->GetRecordType().isEmpty())
            pattern = QStringLiteral("%/") + ds->GetRecordType() + QStringLiteral("/%");

    QString parent;
    QString column = QStringLiteral("frcParentForm");
    QObject* parentObject = AControl->parent();
    if (auto* gridColumn = qobject_cast<TkvGridColumn*>(AControl)) {
        TkvCustomGridTableView* view = gridColumn->View();
        // A column belongs to its view; if the view has no name, the name of the view's parent is
        // used.
        parent = view && !view->objectName().isEmpty()
                     ? view->objectName()
                     : (view && view->parent() ? view->parent()->objectName() : "");
        column = QStringLiteral("frcParentGrid");
        if (name.isEmpty()) name = gridColumn->fieldName();
    } else if (auto* treeColumn = qobject_cast<TkvTreeListColumn*>(AControl)) {
        parent = treeColumn->parent() ? treeColumn->parent()->objectName() : QString();
        column = QStringLiteral("frcParentGrid");
    } else if (!name.isEmpty()) {
        parent = parentObject ? parentObject->objectName() : QString();
    } else {
        // An unbound control is looked up by its object name with no parent, and the record type
        // no longer matters.
        name = AControl->objectName();
        pattern = QStringLiteral("%");
    }
    try {
        bool found = ReadControlRow(parent, name, pattern, column);
        // An unbound control named with its parent's name in front: searched again without it.
        const QString parentName = parentObject ? parentObject->objectName() : QString();
        // With parent "pnlAddress" and control "pnlAddressCity", the second search looks for
        // "City" under "pnlAddress". The length test rules out a control named exactly like its
        // parent, which would leave an empty name.
        if (!found && parent.isEmpty() && !parentName.isEmpty() &&
            name.startsWith(parentName, Qt::CaseInsensitive) && name.size() > parentName.size()) {
            name = name.mid(parentName.size());
            found = ReadControlRow(parentName, name, pattern, column);
            // Its help belongs to the row just found.
            if (found) parent = parentName;
        }
        // Set after the second search, so that SaveHelpText stores the name under which the
        // control was really found.
        m_fieldName = name;
        std::unique_ptr<kvdata::DataSet> help(DB()->CreateDataSet(
            Format(
                QStringLiteral(
                    "SELECT C.frcID,Docum.dcmSystemData,Docum.dcmUserData FROM ([_Forms] F INNER JOIN "
                    "[_FormControls] C ON F.frmID=C.frc_frvID) LEFT JOIN (SELECT * FROM [_Documentation] "
                    "WHERE "
                    "dcm_lngID=%d AND dcmValid=1 AND dcm_obtID=4) Docum ON C.frcID=Docum.dcmObjectID WHERE "
                    "F.frmID=dbo.FormName2FormID(%s) AND ISNULL(C.%s,'')=%s AND C.frcFieldName=%s AND "
                    "(C.frcRecordType LIKE %s OR C.frcDefault<>0) AND F.frmValid<>0 AND C.frcValid<>0"),
                {App()->GetLangID(), Lit(m_formName), column, Lit(parent), Lit(name), Lit(pattern)}),
            false, true));
        help->open();
        // The documentation is joined from the left, so a control without help still gives a row
        // with an empty text and its help can be written. No row at all means the control is
        // unknown, and there is nothing to attach a text to.
        if (help->isEmpty()) {
            m_btnEditHelp->setEnabled(false);
        } else {
            help->first();
            m_helpControlID = help->fieldByName(QStringLiteral("frcID")).asString();
            m_memHelp->setPlainText(help->fieldByName(QStringLiteral("dcmUserData")).asString());
            const QString system = help->fieldByName(QStringLiteral("dcmSystemData")).asString();
            if (!system.isEmpty()) m_memInfo->append(system);
            m_btnEditHelp->setEnabled(true);
        }
    } catch (const std::exception&) {
        // A failed lookup does not close the window; the user still sees the system information,
        // and whatever metadata was read is shown below.
        m_btnEditHelp->setEnabled(false);
    }
    LoadControlRow();
}

// Fills the property editors from m_row, or empties them if it has no entries, and leaves the page
// marked as unchanged.
void TfrmHelpForm::LoadControlRow() {
    // Keeps EditorChange from taking the setChecked calls below for edits by the user.
    m_loading = true;
    const bool hasRow = !m_row.isEmpty();
    m_frcID = hasRow ? VarToStr(m_row.value("frcid")) : QString();
    m_iryID = hasRow ? m_row.value("iryid") : Null();
    for (int i = 0; i < 5; ++i)
        Check(QLatin1String(kChecks[i]))
            ->setChecked(hasRow && m_row.value(QString::fromLatin1(kCheckColumns[i]).toLower()).toBool());
    Edit("edRecordType")->setText(VarToStr(m_row.value("frcrecordtype")));
    Edit("edDefValue")->setText(VarToStr(m_row.value("frcdefvalue")));
    Edit("edValidation")->setText(VarToStr(m_row.value("frcvalidation")));
    Edit("edLangText")->setText(VarToStr(m_row.value("lntshorttext")));
    Edit("edShortCut")->setText(VarToStr(m_row.value("lntshortcut")));
    // A control tied to a repository item takes its text from there, so the button leads to the
    // repository instead of the control's own text.
    m_btnEditLangText->setText(VarIsClear(m_iryID) ? QStringLiteral("Edit langtext")
                                                   : QStringLiteral("Edit repository"));
    m_btnEditLangText->setEnabled(hasRow);
    m_changed = false;
    m_btnSaveChanges->setEnabled(false);
    m_loading = false;
}

void TfrmHelpForm::EditorChange() {
    if (m_loading) return;
    m_changed = true;
    m_btnSaveChanges->setEnabled(true);
}

void TfrmHelpForm::SaveChangesClick() {
    // Besides the right and a known row this needs a real change, so an untouched page writes
    // nothing.
    if (m_frcID.isEmpty() || !m_changed || !m_canEdit) return;
    auto flag = [this](int AIndex) {
        return Check(QLatin1String(kChecks[AIndex]))->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    };
    const QString sql = Format(
        QStringLiteral("UPDATE [_FormControls] SET frcDefault=%s, frcRecordType=%s, frcVisible=%s, "
                       "frcEditable=%s, frcMandatory=%s, frcMassUpdate=%s, frcDefValue=%s, frcValidation=%s, "
                       "frcLastUpdated=GETDATE() WHERE frcID=%s"),
        {flag(0), VarToQuotedSQL(Edit("edRecordType")->text()), flag(1), flag(2), flag(3), flag(4),
         VarToQuotedSQL(Edit("edDefValue")->text()), VarToQuotedSQL(Edit("edValidation")->text()),
         Lit(m_frcID)});
    // After a failed update the page stays marked as changed and the button stays enabled, so the
    // user can try again.
    if (!DB()->ExecSQL(sql, false, false)) return;
    m_changed = false;
    m_btnSaveChanges->setEnabled(false);
}

void TfrmHelpForm::EditLangTextClick() {
    if (m_frcID.isEmpty()) return;
    IkvForms* forms = Forms();
    if (!forms) return;
    if (!VarIsClear(m_iryID)) {
        // The dialog is modal and would block input to the container opened next, so it ends
        // first.
        accept();
        TkvParams inner;
        inner.SetValue(QStringLiteral("LocateID"), m_iryID);
        TkvParams common;
        // The inner parameters travel under the name of the form they are meant for. Both bags are
        // local, so they last just until OpenContainer returns.
        common.SetObject(QStringLiteral("frmItemRepository"), &inner);
        forms->OpenContainer(QStringLiteral("frmItemRepositoryContainer"), QString(), &common, true);
        return;
    }
    forms->EditLangTexts(QStringLiteral("4"), m_frcID);
    m_row.clear();
    LoadControlRow();
}

// Writes the help text for the control in the current language, updating the row if there is one
// and inserting it otherwise.
void TfrmHelpForm::SaveHelpText() {
    const QString lang = QString::number(App()->GetLangID());
    const QString now = DB()->DateTimeToSQL(DB()->GetServerDateTime());
    // The search does not ask whether the row is valid. LoadHelp skips an invalid one, but it is
    // found here, and the update sets dcmValid back to 1 instead of adding a second row for the
    // same control and language.
    const QString exists =
        Format(QStringLiteral("SELECT dcm_lngID FROM [_Documentation] WHERE dcm_obtID=4 AND dcm_lngID=%s AND "
                              "dcmObjectID=%s"),
               {lang, Lit(m_helpControlID)});
    const QString text = m_memHelp->toPlainText();
    const QString filter = Edit("edRecordType")->text();
    QString sql;
    if (DB()->RecordsExist(exists))
        sql =
            Format(QStringLiteral("UPDATE [_Documentation] SET dcmSystemData='', dcmUserData=%s, dcmName=%s, "
                                  "dcmFilterOptions=%s, dcmLastUpdated=%s, dcmValid=1 WHERE dcm_obtID=4 AND "
                                  "dcm_lngID=%s AND dcmObjectID=%s"),
                   {Lit(text), Lit(m_fieldName), Lit(filter), now, lang, Lit(m_helpControlID)});
    else
        sql = Format(
            QStringLiteral("INSERT INTO [_Documentation] (dcm_obtID,dcm_lngID,dcmObjectID,dcmName,"
                           "dcmSystemData,dcmUserData,dcmFilterOptions,dcmFormat,dcmLastUpdated) VALUES "
                           "(4,%s,%s,%s,'',%s,%s,'RTF',%s)"),
            {lang, Lit(m_helpControlID), Lit(m_fieldName), Lit(text), Lit(filter), now});
    DB()->ExecSQL(sql, false, false);
}

// One button serves both steps: the first click unlocks the text, the second saves it and locks it
// again. The save must come before the flag is turned, because the old value tells which of the
// two clicks this is.
void TfrmHelpForm::EditHelpClick() {
    if (!m_canEdit || m_helpControlID.isEmpty()) return;
    if (m_editingHelp) SaveHelpText();
    m_editingHelp = !m_editingHelp;
    m_memHelp->setReadOnly(!m_editingHelp);
    m_btnEditHelp->setText(m_editingHelp ? QStringLiteral("Save changes") : QStringLiteral("Edit help text"));
}

// Climbs from the widget under the point to the first one that can be identified. Inside a grid
// that is the column hit, or the grid itself if the point is on no column.
QObject* HelpControlAt(const QPoint& AGlobalPos) {
    QWidget* widget = QApplication::widgetAt(AGlobalPos);
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* view = qobject_cast<kvgrid::RecordView*>(w)) {
            // hitTest is given viewport coordinates, so the global point is mapped to the viewport
            // and not to the view with its frame.
            const kvgrid::HitInfo hit = view->hitTest(view->viewport()->mapFromGlobal(AGlobalPos));
            if (hit.column) return hit.column;
            return view;
        }
        // Qt gives its internal helper widgets names starting with "qt_"; no metadata can be found
        // under these, so the search goes on to the parent.
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"))) return w;
    }
    return nullptr;
}

// Answers like HelpControlAt, but starts from the widget with the keyboard focus; null if nothing
// has it.
QObject* HelpControlOfFocus() {
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        // A grid answers with its focused column (a cell being edited belongs to it too).
        if (auto* view = qobject_cast<kvgrid::RecordView*>(w)) {
            if (QObject* column = view->focusedColumn()) return column;
            return view;
        }
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"))) return w;
    }
    return nullptr;
}

void ShowContextHelp(bool AFromKeyboard, const QPoint& AClickedAt) {
    // F1 asks about the field the user is in; the help button about the one clicked.
    QObject* control = AFromKeyboard ? HelpControlOfFocus()
                                     : HelpControlAt(AClickedAt.isNull() ? QCursor::pos() : AClickedAt);
    if (!control) return;
    QWidget* widget = qobject_cast<QWidget*>(control);
    // A grid column is not a widget, so the form is searched from its parent.
    if (!widget) widget = qobject_cast<QWidget*>(control->parent());
    QWidget* form = widget ? FrameworkFormOf(widget) : nullptr;
    // A widget outside any framework form is explained as part of its top-level window.
    if (!form && widget) form = widget->window();
    TfrmHelpForm help;
    help.ShowFor(form, control);
}

} // namespace kv
