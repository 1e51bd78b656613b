/*
 * Prepares the database and the form system for the viewer tests. SetUp creates the Docs and Nodes
 * tables and takes over the prompts; the Add functions then write statement, form and level rows
 * that describe a viewer, and Open reloads, installs the viewer and opens it by name. A test
 * therefore has to add its rows before it calls Open. Statements and levels draw their keys from
 * one shared counter.
 */
#include "tests/forms/viewer_ViewerFixture.h"

#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "platform/sqlfactory/ConnectionFactory.h"
#include "schema/DemoPlant.h"

using namespace kv;

namespace kvtest {

void ViewerFixture::SetUp() {
    FormsFixture::SetUp();
    SetTools(viewerTools);
    Exec(QStringLiteral(
        "CREATE TABLE Docs (docID int NOT NULL PRIMARY KEY, docName varchar(50), docKind varchar(10))"));
    for (int i = 1; i <= 8; ++i)
        Exec(QStringLiteral("INSERT INTO Docs (docID,docName,docKind) VALUES (%1,'Document %1','A')").arg(i));
    Exec(QStringLiteral(
        "CREATE TABLE Nodes (ndID int NOT NULL PRIMARY KEY, ndParent int, ndName varchar(50))"));
    // Three top machines, each with two children, and a chain of depth five under machine 1.
    int id = 1;
    // Each round takes three numbers: machines 1, 4 and 7, with the units 2 and 3, 5 and 6, 8 and
    // 9. The next free id is then 10.
    for (int top = 0; top < 3; ++top) {
        const int topID = id++;
        Exec(QStringLiteral("INSERT INTO Nodes VALUES (%1,NULL,'Machine %1')").arg(topID));
        for (int c = 0; c < 2; ++c, ++id)
            Exec(QStringLiteral("INSERT INTO Nodes VALUES (%1,%2,'Unit %1')").arg(id).arg(topID));
    }
    // The chain goes on from unit 2: part 10 under 2, 11 under 10 and 12 under 11, which makes the
    // path 1, 2, 10, 11, 12.
    int parent = 2;
    for (int depth = 0; depth < 3; ++depth, ++id) {
        Exec(QStringLiteral("INSERT INTO Nodes VALUES (%1,%2,'Part %1')").arg(id).arg(parent));
        parent = id;
    }
    // Every prompt's text is recorded, so a test can check that none came. A prompt with OK as its
    // only button gets OK; the others get the answer the test has set.
    prompter = std::make_unique<TkvPrompterScope>([this](const TkvPrompt& APrompt) {
        prompts << APrompt.Text;
        return APrompt.Buttons.Contains(mbOK) && APrompt.Buttons.Count() == 1 ? int(mrOk) : answer;
    });
}

void ViewerFixture::TearDown() {
    // The handler writes into this fixture's members, so it is taken away before the base teardown
    // starts.
    prompter.reset();
    FormsFixture::TearDown();
}

QString ViewerFixture::AddStatement(const QString& ACommand, const QString& AKeyField) {
    // One letter and 31 digits padded with zeros make a key of 32 characters. The S here and the V
    // in AddLevel keep the two kinds apart, and the shared counter never gives a number twice
    // within a test.
    const QString id = QStringLiteral("S%1").arg(++counter, 31, 10, QLatin1Char('0'));
    Exec(Format(QStringLiteral("INSERT INTO _SqlCommands (sqcID,sqcCommand,sqcKeyField) VALUES (%s,%s,%s)"),
                {VarToQuotedSQL(id), VarToQuotedSQL(ACommand), VarToQuotedSQL(AKeyField)}));
    return id;
}

// An empty parent is stored as NULL, which makes the row a top level, and an empty statement key
// as NULL too, for a level without a statement. The returned key serves as AParent for the levels
// below.
QString ViewerFixture::AddLevel(const QString& AFormID, const QString& AParent, const QString& AName,
                                int AKind, const QString& AStatementID, const QString& AExtInfo,
                                const QString& AEditForm, int AOrder) {
    const QString id = QStringLiteral("V%1").arg(++counter, 31, 10, QLatin1Char('0'));
    Exec(Format(
        QStringLiteral("INSERT INTO _ViewerStructure (vwsID,vws_frmID,vws_vwsID,vwsName,vwsType,vwsOrder,"
                       "vws_sqcID,vwsExtInfo,vwsEditForm,vwsValid) VALUES (%s,%s,%s,%s,%d,%d,%s,%s,%s,1)"),
        {VarToQuotedSQL(id), VarToQuotedSQL(AFormID),
         AParent.isEmpty() ? QStringLiteral("NULL") : VarToQuotedSQL(AParent), VarToQuotedSQL(AName), AKind,
         AOrder, AStatementID.isEmpty() ? QStringLiteral("NULL") : VarToQuotedSQL(AStatementID),
         VarToQuotedSQL(AExtInfo), VarToQuotedSQL(AEditForm)}));
    return id;
}

QString ViewerFixture::AddDocsViewer(const QString& AName, bool AWritable) {
    const QString form = AddForm(AName, 3);
    // Without AWritable no right is added at all, rather than one that denies writing.
    if (AWritable) AddFormRight(form, true);
    AddLevel(form, QString(), QStringLiteral("Docs"), 1,
             AddStatement(QStringLiteral("SELECT docID,docName,docKind FROM Docs ORDER BY docID"),
                          QStringLiteral("docID")));
    return form;
}

QString ViewerFixture::AddTreeViewer(const QString& ACommand) {
    const QString form = AddForm(QStringLiteral("vwTree"), 3);
    AddFormRight(form, true);
    // The 1=1 gives the filter a WHERE condition to follow, since its text starts with AND. A
    // command passed in replaces this one but has to return ndID, the key field of the level.
    const QString command = ACommand.isEmpty()
                                ? QStringLiteral("SELECT ndID,ndParent AS ParentId,ndName FROM Nodes WHERE "
                                                 "1=1 #TreeParentFilter# ORDER BY ndID")
                                : ACommand;
    // ndParent%s has no operator of its own, so the text put in for %s must bring one, such as =1
    // for the children of machine 1.
    AddLevel(form, QString(), QStringLiteral("Tree"), 4, AddStatement(command, QStringLiteral("ndID")),
             QStringLiteral(
                 "TreeParentFilter= AND ndParent%s;GetParentSQL=SELECT ndParent FROM Nodes WHERE ndID=%s"));
    return form;
}

// Gives nullptr both when the form does not open and when the form found under that name is not a
// TkvViewer. Without AParams an empty set is passed.
TkvViewer* ViewerFixture::Open(const QString& AName, TkvParams* AParams) {
    Reload();
    InstallViewer(forms);
    forms->RegisterEditForm(QStringLiteral("edDoc"), &TestDocEditForm::staticMetaObject);
    TkvParams params;
    if (!forms->OpenForm(AName, AParams ? AParams : &params)) return nullptr;
    auto* viewer = qobject_cast<TkvViewer*>(forms->FindOpenForm(AName));
    // A fixed size keeps the number of visible rows, and with it paging and screenshots, from
    // depending on a default window size.
    if (viewer && viewer->parentWidget()) viewer->parentWidget()->resize(660, 400);
    return viewer;
}

void ViewerFixture::AddLinesTable() {
    Exec(QStringLiteral(
        "CREATE TABLE Lines (lnID int NOT NULL PRIMARY KEY, ln_docID int, lnText varchar(50))"));
    int id = 1;
    for (int doc = 1; doc <= 3; ++doc)
        for (int n = 0; n < doc; ++n, ++id)
            Exec(QStringLiteral("INSERT INTO Lines VALUES (%1,%2,'Line %1 of %2')").arg(id).arg(doc));
}

// Writes through a connection of its own to the seeded database file and closes it when the data
// is in.
void ViewerFixture::GenerateDemoPlant() {
    sqlclient::ConnectParams params;
    params.host = QStringLiteral("file:") + seeded.Path();
    auto conn = sqlclient::createConnection(params);
    // Opened only if createConnection has not already handed back an open connection.
    if (!conn->isOpen()) conn->open(params);
    schema::generateDemoPlant(*conn, schema::DemoPlantSize::tiny(), 3);
    conn->close();
}

int ViewerFixture::Count(const QString& ASql) {
    return DB()->QueryInteger(ASql);
}

} // namespace kvtest

#include "moc_viewer_TestEditForm.cpp"
