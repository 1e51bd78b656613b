#pragma once
// A seeded embedded database with the real database service, a small application service
// (user, language, rights, settings file, temporary folder), the form registry published
// through the socket and a main window with an MDI area; helpers that insert form metadata
// and write screenshots into the build folder.
#include "core/services/kvPrompter.h"
#include "forms/service/kvFormsImpl.h"
#include "tests/common/kvNullServices.h"
#include "tests/data/meta_SeededDatabase.h"

#include <gtest/gtest.h>
#include <QHash>
#include <QMainWindow>
#include <QMdiArea>
#include <QTemporaryDir>

class QTableWidget;

namespace kvtest {

// The seeded "System" object group (level 2) every test form belongs to.
inline const QString kSystemGroup = QStringLiteral("3EDCC491435B4394B1F217E408E85519");
inline const QString kUser = QStringLiteral("F0000000000000000000000000000001");
inline const QString kGroup = QStringLiteral("F0000000000000000000000000000002");

class FormsTestApp : public NullIkvApp {
public:
    QString UserID = kUser;
    int LangID = 1033;
    bool Admin = false;
    QString IniFile;
    QString TempDir;
    QHash<QString, int> RightLevels; // right id -> level (missing: 2)
    QString ObjectGroup;             // the user's object group
    QString GetUserID() override { return UserID; }
    int GetLangID() override { return LangID; }
    bool IsAdmin() override { return Admin; }
    QString GetUserIniFile() override { return IniFile; }
    QString GetTempDir() override { return TempDir; }
    QString GetUserObjectGroup() override { return ObjectGroup; }
    int GetRightLevel(const QString& ARightID, bool) override { return RightLevels.value(ARightID, 2); }
    int GetCodePage() override { return 1250; }
};

// Settings in an ini file through QSettings; macros left as written.
class FormsTestTools : public NullIkvTools {
public:
    // Macros stay as they are; their names are the texts between two "#".
    QString ExpandMacros(const QString& AText, IkvSqlParamProvider*, bool) override { return AText; }
    void GetMacroNames(QStringList& AList, const QString& AText) override;
    // Datasets of components by component name.
    QHash<QString, kvdata::DataSet*> DataSets;
    kvdata::DataSet* GetComponentDataSet(QObject* AComponent) override {
        return AComponent ? DataSets.value(AComponent->objectName()) : nullptr;
    }
    QVariant ReadIniValue(const QString& ASection, const QString& AKey, const QVariant& ADefault,
                          const QString& AFileName) override;
    void WriteIniValue(const QString& ASection, const QString& AKey, const QVariant& AValue,
                       const QString& AFileName) override;
    void WriteIniValues(const QString& ASection, const QStringList& AKeys, const QVariantList& AValues,
                        const QString& AFileName) override;
};

// Records every question and notice the code under test shows and answers it with Answer.
class PromptRecorder {
public:
    PromptRecorder()
        : m_scope([this](const kv::TkvPrompt& APrompt) {
              Prompts << APrompt.Text;
              return Answer;
          }) {}
    QStringList Prompts;
    int Answer = kv::mrNo;

private:
    kv::TkvPrompterScope m_scope;
};

class FormsFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void Exec(const QString& ASql);
    // A _Forms row with its default view; returns the form id.
    QString AddForm(const QString& AName, int AType = 1, const QString& APackage = QString(),
                    const QString& AExtInfo = QString());
    void AddText(int AObjectType, int ALang, const QString& AObjectID, const QString& AShort,
                 const QString& AShortcut = QString(), const QString& ALong = QString());
    // A _FormControls row of the form's default view; returns its id.
    QString AddControl(const QString& AFormID, const QString& AField, bool AVisible = true,
                       bool AEditable = true, bool AMandatory = false, const QString& AValidation = QString(),
                       const QString& AIryCode = QString(), const QString& AParentForm = QString());
    // A right object of type 3 on the form, granted to the test user's group unless ANoGrant.
    QString AddFormRight(const QString& AFormID, bool AGrant, bool AReadOnly = false);
    // A child right object named after a component, with its level for the user.
    void AddControlRight(const QString& AFormRightID, const QString& AComponent, int ALevel);
    QString AddContainer(const QString& AName, int AType, const QString& AProperties = QString(),
                         const QString& ACaption = QString());
    void AddInner(const QString& AContainerID, const QString& AFormName, bool AMaster, int AOrder,
                  const QString& AGroup = QString());
    // A fresh registry over what the database holds now.
    void Reload();
    // Types into a cell of a string grid as a user does: F2, the text over the old one, and Tab
    // to leave the cell (ALeave false keeps the editor open).
    static void TypeIntoCell(QTableWidget* AGrid, int ARow, int AColumn, const QString& AText,
                             bool ALeave = true);
    // Writes the window into <build>/screenshots/<name>.png and returns the path.
    QString Screenshot(QWidget* AWidget, const QString& AName);

    SeededDatabase seeded;
    std::shared_ptr<FormsTestApp> app = std::make_shared<FormsTestApp>();
    std::shared_ptr<FormsTestTools> tools = std::make_shared<FormsTestTools>();
    kv::TkvFormsImpl* forms = nullptr;
    QMainWindow* mainWindow = nullptr;
    QMdiArea* mdi = nullptr;
    QStringList messages;
    QTemporaryDir dir;
    int counter = 0;

private:
    QString NewID();
};

} // namespace kvtest

// Readable QString values in test failures.
inline void PrintTo(const QString& AText, std::ostream* AStream) {
    *AStream << '"' << AText.toStdString() << '"';
}
