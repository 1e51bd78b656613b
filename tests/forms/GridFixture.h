#pragma once
// A grid view on a form of its own over a fresh embedded database, with the grid tools set up and
// the prompts caught; and the grid-mode table view over a table of parts most grid tests use.
#include "controls/grid/kvGridTableView.h"
#include "core/services/kvPrompter.h"
#include "core/services/kvToolsImpl.h"
#include "forms/gridtools/kvGridSetup.h"
#include "platform/data/DataSource.h"
#include "tests/data/dataset_MSFixture.h"

#include <functional>
#include <QVBoxLayout>

namespace kvtest {

// A grid view on a form of its own over a fresh embedded database, the prompts caught.
class GridFormFixture : public MSDataSetFixture {
protected:
    // Catches the prompts, then shows the rows of ASql in the view AMakeView creates on the form,
    // named AName (ATop: a widget shown above it), all fields made columns.
    void PlaceGrid(const QString& ASql, const QString& AName,
                   const std::function<kv::TkvGridDBTableView*(QWidget*)>& AMakeView,
                   QWidget* ATop = nullptr) {
        oldPrompter = kv::SetPrompter([this](const kv::TkvPrompt& P) {
            prompts << P.Text;
            return int(kv::mrOk);
        });
        ds = make(ASql, false, false);
        source.setDataSet(ds.get());
        auto* layout = new QVBoxLayout(&form);
        if (ATop) layout->addWidget(ATop);
        view = AMakeView(&form);
        view->setObjectName(AName);
        layout->addWidget(view);
        view->SetDataSource(&source);
        kv::SetupGridView(view);
        // The columns come from the fields of the open dataset.
        ds->open();
        view->CreateAllItems();
    }
    void TearDown() override { kv::SetPrompter(oldPrompter); }

    kv::TkvPrompter oldPrompter;
    QStringList prompts;
    std::unique_ptr<kv::TkvDS> ds;
    kvdata::DataSource source;
    QWidget form;
    kv::TkvGridDBTableView* view = nullptr;
};

// A grid-mode table view over a table of parts.
class PartsGridFixture : public GridFormFixture {
protected:
    // Parts P00001 .. P<ARows>; ATop: a widget shown above the grid.
    void MakeGrid(int ARows, QWidget* ATop = nullptr) {
        MSDataSetFixture::SetUp();
        kv::SetTools(std::make_shared<kv::TkvToolsImpl>()); // columns resolve their fields through it
        fill(ARows);
        PlaceGrid(
            QStringLiteral("SELECT * FROM kvt_Part"), QStringLiteral("grdPartsView"),
            [](QWidget* AForm) { return new kv::TkvGridDBTableView(AForm); }, ATop);
    }
};

} // namespace kvtest
