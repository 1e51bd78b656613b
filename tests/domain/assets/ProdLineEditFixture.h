#pragma once
// The node editor and the stacks on the tiny demo plant: the program logged in on a fresh copy,
// its main window shown (the plant brings the nodes' number registers), and the editor made from
// the registry by its name, docked in a host window as the viewers dock it.
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/util/kvLocaleFormats.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvVariants.h"
#include "domain/assets/kvProdLineEdit.h"
#include "forms/bases/kvEditForm.h"
#include "tests/domain/assets/DockedEditorFixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace editortest {

using dockededitortest::Count;
using dockededitortest::Quoted;
using dockededitortest::Sql;

// A node of the plant by its code: its item and its primary position.
struct TNode {
    QString Item;
    QString Position;
};

inline TNode NodeByCode(const QString& ACode) {
    TNode node;
    node.Item = Sql(QStringLiteral("SELECT cirId FROM CatItemRole WHERE cirCode=%1").arg(Quoted(ACode)));
    node.Position = Sql(QStringLiteral("SELECT e2eID FROM EI2EI WHERE e2e_esuID=45001 AND e2e_eitID=%1")
                            .arg(Quoted(node.Item)));
    return node;
}

class EditorFixture : public dockededitortest::DockedEditorFixture {
protected:
    // The editor as a viewer makes it: the class registered under the name, named and initialized.
    kv::TfrmProdLineEdit* MakeEditor() {
        return MakeDockedEditor<kv::TfrmProdLineEdit>(QStringLiteral("frmProdLineEdit"), 760);
    }

    static std::unique_ptr<kv::TkvParams> Params(const QVariant& AID,
                                                 const QVariant& AParentID = kv::Null()) {
        auto params = std::make_unique<kv::TkvParams>();
        params->SetValue(QStringLiteral("ID"), AID);
        params->SetValue(QStringLiteral("ParentID"), AParentID);
        params->SetValue(QStringLiteral("StructID"), 45001);
        params->SetValue(QStringLiteral("Platnost"), QDateTime(QDate::currentDate(), QTime(0, 0)));
        params->SetValue(QStringLiteral("ReadOnly"), false);
        return params;
    }

    // Types AText over the editor's text as a user does: click, select all, type, Tab.
    static void Type(kv::TfrmProdLineEdit* AForm, const QString& AField, const QString& AText) {
        TypeInto(AForm->EditorOf(AField), AField, AText);
    }

    static QString DateText(const QDate& ADate) {
        return ADate.toString(kv::LocaleFormats()->ShortDateFormat);
    }
};

} // namespace editortest
