/*
 * Gives form tests a running environment: a seeded database, application and tool services, a main
 * window with an MDI area, and helpers that write metadata rows. SetUp installs the services and a
 * test user but creates no form registry. A test first adds its rows with the Add helpers, which
 * mostly return the new id for use in later calls, and then calls Reload to build the registry
 * from them. TearDown closes the windows before it removes the registry and the services.
 */
#include "tests/forms/FormsFixture.h"

#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "data/db/kvImpl_DB.h"
#include "forms/registry/kvFormsMessages.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QSettings>
#include <QTableWidget>
#include <QTest>

using namespace kv;

namespace kvtest {

// Opens the file anew on each call. The QSettings object in WriteIniValue writes its changes out
// when it is destroyed at the end of that call, so a later read finds them.
QVariant FormsTestTools::ReadIniValue(const QString& ASection, const QString& AKey, const QVariant& ADefault,
                                      const QString& AFileName) {
    QSettings s(AFileName, QSettings::IniFormat);
    return s.value(ASection + QLatin1Char('/') + AKey, ADefault);
}

void FormsTestTools::WriteIniValue(const QString& ASection, const QString& AKey, const QVariant& AValue,
                                   const QString& AFileName) {
    QSettings s(AFileName, QSettings::IniFormat);
    s.setValue(ASection + QLatin1Char('/') + AKey, AValue);
}

// Pairs keys and values by index. If AValues is shorter than AKeys, value(i) yields an invalid
// QVariant for the remaining keys rather than reading past the end.
void FormsTestTools::WriteIniValues(const QString& ASection, const QStringList& AKeys,
                                    const QVariantList& AValues, const QString& AFileName) {
    for (int i = 0; i < AKeys.size(); ++i)
        WriteIniValue(ASection, AKeys[i], AValues.value(i), AFileName);
}

// Splitting at # puts the names at the odd positions: "a #X# b #Y#" gives "a ", X, " b ", Y and an
// empty rest, so X and Y are added. The bound i + 1 skips a name without a closing #, as in "a
// #X". Names are appended, so earlier entries and duplicates stay.
void FormsTestTools::GetMacroNames(QStringList& AList, const QString& AText) {
    const QStringList parts = AText.split(QLatin1Char('#'));
    for (int i = 1; i + 1 < parts.size(); i += 2)
        AList << parts[i];
}

// The services are set before the first Exec, which needs the connected database. The paths are
// filled in before SetApp hands the application object over.
void FormsFixture::SetUp() {
    app->IniFile = dir.filePath(QStringLiteral("user.ini"));
    app->TempDir = dir.filePath(QStringLiteral("tmp"));
    QDir().mkpath(app->TempDir);
    SetApp(app);
    SetTools(tools);
    SetDB(std::make_shared<TkvDBImpl>());
    DBSys()->Connect(seeded.ConnectionString());
    // Collects form messages in the fixture's list, where a test can inspect them. The hook
    // captures this, so TearDown has to reset it before the fixture goes away.
    SetFormsMessageHook([this](const QString& AText) { messages << AText; });
    // The user is no administrator and has language 1033, which is why texts meant to be visible
    // are stored under that language.
    Exec(Format(
        QStringLiteral("INSERT INTO _UsersGroups (usgID,usgType,usgLoginName,usgName,usg_lngID,usgAdmin) "
                       "VALUES (%s,1,'tester','Tester',1033,0)"),
        {VarToQuotedSQL(kUser)}));
    Exec(Format(
        QStringLiteral("INSERT INTO _UsersGroups (usgID,usgType,usgName,usgAdmin) VALUES (%s,2,'Testers',0)"),
        {VarToQuotedSQL(kGroup)}));
    // Makes the user a member of the group. AddFormRight grants to the group, so its rights reach
    // the user only through this row.
    Exec(Format(
        QStringLiteral("INSERT INTO _Users2Groups (u2g_usgID,u2gUser_usgID,u2gValid) VALUES (%s,%s,1)"),
        {VarToQuotedSQL(kGroup), VarToQuotedSQL(kUser)}));
    mainWindow = new QMainWindow;
    mainWindow->setObjectName(QStringLiteral("frmMain"));
    mdi = new QMdiArea;
    mdi->setObjectName(QStringLiteral("MDIClient"));
    // The main window takes ownership of the MDI area here, so TearDown deletes only the window.
    mainWindow->setCentralWidget(mdi);
    mainWindow->resize(1000, 700);
    mainWindow->show();
}

// The order matters: subwindows close and their events run while the registry and services still
// exist, then the main window goes, then the registry, and the globals last.
void FormsFixture::TearDown() {
    mdi->closeAllSubWindows();
    QApplication::processEvents();
    delete mainWindow;
    QApplication::processEvents();
    delete forms;
    ClearServiceGlobals();
    SetFormsMessageHook(nullptr);
    SetDB(nullptr);
    SetTools(nullptr);
    SetApp(nullptr);
}

// Call it after inserting the metadata a test relies on. It deletes the previous registry, so
// pointers into that one must not be used afterwards. The new one is registered and given the MDI
// area before it loads its metadata.
void FormsFixture::Reload() {
    // The forms of the previous registry close with it.
    mdi->closeAllSubWindows();
    QApplication::processEvents();
    delete forms;
    forms = new TkvFormsImpl;
    AppSocket()->RegisterForms(forms);
    forms->SetMdiArea(mdi);
    forms->LoadMetadata();
}

// A failing statement marks the test as failed and prints the SQL, but the assertion leaves only
// this method; the calling helper carries on and still returns its id.
void FormsFixture::Exec(const QString& ASql) {
    ASSERT_TRUE(DB()->ExecSQL(ASql, true, true)) << ASql.toStdString();
}

// One counter serves all tables, so ids from here don't repeat within a fixture. The first is E,
// thirty zeros and 1, 32 characters in all.
QString FormsFixture::NewID() {
    return QStringLiteral("E%1").arg(++counter, 31, 10, QLatin1Char('0'));
}

QString FormsFixture::AddForm(const QString& AName, int AType, const QString& APackage,
                              const QString& AExtInfo) {
    const QString id = NewID();
    Exec(Format(
        QStringLiteral("INSERT INTO _Forms (frmID,frmName,frmType,frm_otgID,frm_pkgID,frmExtInfo,frmValid) "
                       "VALUES (%s,%s,%d,%s,%s,%s,1)"),
        {VarToQuotedSQL(id), VarToQuotedSQL(AName), AType, VarToQuotedSQL(kSystemGroup),
         APackage.isEmpty() ? QStringLiteral("NULL") : VarToQuotedSQL(APackage),
         AExtInfo.isEmpty() ? QStringLiteral("NULL") : VarToQuotedSQL(AExtInfo)}));
    // The view takes the form's own id as its key, which lets AddControl accept the id returned
    // here and store it as the view id.
    Exec(Format(
        QStringLiteral("INSERT INTO _FormView (frvID,frv_frmID,frv_otgID,frvValid) VALUES (%s,%s,%s,1)"),
        {VarToQuotedSQL(id), VarToQuotedSQL(id), VarToQuotedSQL(kSystemGroup)}));
    return id;
}

void FormsFixture::AddText(int AObjectType, int ALang, const QString& AObjectID, const QString& AShort,
                           const QString& AShortcut, const QString& ALong) {
    Exec(Format(
        QStringLiteral("INSERT INTO _LangText (lnt_obtID,lnt_lngID,lntObjectID,lntShortText,lntShortcut,"
                       "lntLongText) VALUES (%d,%d,%s,%s,%s,%s)"),
        {AObjectType, ALang, VarToQuotedSQL(AObjectID), VarToQuotedSQL(AShort), VarToQuotedSQL(AShortcut),
         VarToQuotedSQL(ALong)}));
}

// AFormID goes into the view column frc_frvID, which works because AddForm gives form and view the
// same id. Empty optional texts are stored as NULL, not as empty strings.
QString FormsFixture::AddControl(const QString& AFormID, const QString& AField, bool AVisible, bool AEditable,
                                 bool AMandatory, const QString& AValidation, const QString& AIryCode,
                                 const QString& AParentForm) {
    const QString id = NewID();
    Exec(Format(
        QStringLiteral("INSERT INTO _FormControls (frcID,frc_frvID,frcFieldName,frcParentForm,frcDefault,"
                       "frcVisible,frcEditable,frcMandatory,frcValidation,frcIryCode,frcValid) VALUES "
                       "(%s,%s,%s,%s,1,%d,%d,%d,%s,%s,1)"),
        {VarToQuotedSQL(id), VarToQuotedSQL(AFormID), VarToQuotedSQL(AField),
         AParentForm.isEmpty() ? QStringLiteral("NULL") : VarToQuotedSQL(AParentForm), AVisible ? 1 : 0,
         AEditable ? 1 : 0, AMandatory ? 1 : 0,
         AValidation.isEmpty() ? QStringLiteral("NULL") : VarToQuotedSQL(AValidation),
         AIryCode.isEmpty() ? QStringLiteral("NULL") : VarToQuotedSQL(AIryCode)}));
    return id;
}

// Registers the form as a right object in any case, but adds the group's grant only with AGrant;
// passing false gives a form that is under rights control without a grant. The returned id is the
// parent that AddControlRight needs.
QString FormsFixture::AddFormRight(const QString& AFormID, bool AGrant, bool AReadOnly) {
    const QString id = NewID();
    Exec(Format(
        QStringLiteral("INSERT INTO _RightObjects (rigID,rig_obtID,rigObjectID,rigValid) VALUES (%s,3,%s,1)"),
        {VarToQuotedSQL(id), VarToQuotedSQL(AFormID)}));
    if (AGrant)
        Exec(Format(
            QStringLiteral("INSERT INTO _UsrGrpRights (ugr_usgID,ugr_rigID,ugrReadOnly,ugrValid) VALUES "
                           "(%s,%s,%d,1)"),
            {VarToQuotedSQL(kGroup), VarToQuotedSQL(id), AReadOnly ? 1 : 0}));
    return id;
}

// The component is identified by its text, stored the same in both languages so that the user's
// language makes no difference. The level goes into the application object's RightLevels under the
// new id, not into a grant row.
void FormsFixture::AddControlRight(const QString& AFormRightID, const QString& AComponent, int ALevel) {
    const QString id = NewID();
    Exec(Format(QStringLiteral("INSERT INTO _RightObjects (rigID,rigParent_rigID,rig_obtID,rigValid) VALUES "
                               "(%s,%s,2,1)"),
                {VarToQuotedSQL(id), VarToQuotedSQL(AFormRightID)}));
    AddText(2, 1033, id, AComponent);
    AddText(2, 1029, id, AComponent);
    app->RightLevels.insert(id, ALevel);
}

QString FormsFixture::AddContainer(const QString& AName, int AType, const QString& AProperties,
                                   const QString& ACaption) {
    const QString id = NewID();
    Exec(
        Format(QStringLiteral("INSERT INTO _Containers (cnsID,cnsName,cnsType,cnsProperties,cnsValid) VALUES "
                              "(%s,%s,%d,%s,1)"),
               {VarToQuotedSQL(id), VarToQuotedSQL(AName), AType, VarToQuotedSQL(AProperties)}));
    // Without a caption no text row is written, so the container has only its name.
    if (!ACaption.isEmpty()) AddText(5, 1033, id, ACaption);
    return id;
}

// Links the form by its name, not by the id from AddForm, while the container is given by the id
// from AddContainer.
void FormsFixture::AddInner(const QString& AContainerID, const QString& AFormName, bool AMaster, int AOrder,
                            const QString& AGroup) {
    Exec(Format(
        QStringLiteral("INSERT INTO _ContainerRegister (ctrID,ctr_cnsID,ctrFrmName,ctrGroup,ctrIsMaster,"
                       "ctrOrder,ctrValid) VALUES (%s,%s,%s,%s,%d,%d,1)"),
        {VarToQuotedSQL(NewID()), VarToQuotedSQL(AContainerID), VarToQuotedSQL(AFormName),
         VarToQuotedSQL(AGroup), AMaster ? 1 : 0, AOrder}));
}

// Pending events run first so that the picture shows the current layout. It captures the whole
// top-level window even when AWidget is a child, and a later call with the same name replaces the
// file.
QString FormsFixture::Screenshot(QWidget* AWidget, const QString& AName) {
    QApplication::processEvents();
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + AName + QStringLiteral(".png");
    AWidget->window()->grab().save(path);
    return path;
}

// Opens the cell's editor with F2 as a user would, and fails if the cell offers no line edit. The
// old text is selected so that typing replaces it. Tab commits the text; with ALeave false the
// editor stays open, for tests of the state before the commit.
void FormsFixture::TypeIntoCell(QTableWidget* AGrid, int ARow, int AColumn, const QString& AText,
                                bool ALeave) {
    AGrid->setCurrentCell(ARow, AColumn);
    AGrid->setFocus();
    QTest::keyClick(AGrid, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(AGrid->indexWidget(AGrid->currentIndex()));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, AText);
    if (ALeave) QTest::keyClick(editor, Qt::Key_Tab);
}

} // namespace kvtest
