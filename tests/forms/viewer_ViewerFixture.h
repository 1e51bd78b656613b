#pragma once
// Small viewer definitions over two test tables: Docs (a flat list) and Nodes (a tree of
// depth five). Each helper adds a _Forms row of type 3, its statement and structure rows.
#include "core/interfaces/kvKitIntrospect.h"
#include "core/services/kvPrompter.h"
#include "core/services/kvToolsImpl.h"
#include "forms/viewer/kvViewer.h"
#include "tests/forms/FormsFixture.h"
#include "tests/forms/viewer_TestEditForm.h"

namespace kvtest {

// The forms tests' tools with the language macro of the demo viewers' statements.
class ViewerTestTools : public FormsTestTools {
public:
    QString ExpandMacros(const QString& AText, kv::IkvSqlParamProvider*, bool) override {
        return QString(AText).replace(QStringLiteral("#Lang#"), QStringLiteral("1033"), Qt::CaseInsensitive);
    }
    // The field of a kit control (a grid column for its pop-up filter).
    kvdata::Field* GetComponentField(QObject* AComponent) override {
        auto* kit = dynamic_cast<kv::IkvKitIntrospect*>(AComponent);
        return kit ? kit->KitField() : nullptr;
    }
    // A grid column's field name, as the program's tools service finds it (the server sort names it).
    QString GetComponentFieldName(QObject* AComponent) override {
        auto* kit = dynamic_cast<kv::IkvKitIntrospect*>(AComponent);
        return kit ? kit->KitFieldName() : QString();
    }
    // Record moves as the program's tools service makes them.
    void GotoFirst(QObject* AControl) override { real.GotoFirst(AControl); }
    void GotoPrior(QObject* AControl) override { real.GotoPrior(AControl); }
    void GotoNext(QObject* AControl) override { real.GotoNext(AControl); }
    void GotoLast(QObject* AControl) override { real.GotoLast(AControl); }
    kv::TkvToolsImpl real;
};

class ViewerFixture : public FormsFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A statement row; returns its id.
    QString AddStatement(const QString& ACommand, const QString& AKeyField);
    // A structure row of AFormID (APARENT: the parent row's id, or empty for the root).
    QString AddLevel(const QString& AFormID, const QString& AParent, const QString& AName, int AKind,
                     const QString& AStatementID, const QString& AExtInfo = QString(),
                     const QString& AEditForm = QStringLiteral("edDoc"), int AOrder = 1);
    // The documents viewer "vwDocs" (writable unless AReadOnly) and the machinery tree "vwTree".
    QString AddDocsViewer(const QString& AName = QStringLiteral("vwDocs"), bool AWritable = true);
    QString AddTreeViewer(const QString& ACommand = QString());
    kv::TkvViewer* Open(const QString& AName, kv::TkvParams* AParams = nullptr);
    int Count(const QString& ASql);
    // The table Lines (lnID, ln_docID, lnText): document n has n lines (documents 1 to 3).
    void AddLinesTable();

    // A tiny demo plant in this test's database.
    void GenerateDemoPlant();

    std::shared_ptr<ViewerTestTools> viewerTools = std::make_shared<ViewerTestTools>();
    QStringList prompts;
    int answer = kv::mrYes;
    std::unique_ptr<kv::TkvPrompterScope> prompter;
};

} // namespace kvtest
