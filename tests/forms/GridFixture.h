#pragma once
// A grid-mode table view over a table of parts in a fresh embedded database, on a form of its
// own, with the grid tools set up and the prompts caught.
#include "controls/grid/kvGridTableView.h"
#include "core/services/kvPrompter.h"
#include "core/services/kvToolsImpl.h"
#include "forms/gridtools/kvGridSetup.h"
#include "platform/data/DataSource.h"
#include "tests/data/dataset_MSFixture.h"

#include <QVBoxLayout>

namespace kvtest {

class PartsGridFixture : public MSDataSetFixture {
protected:
    // Parts P00001 .. P<ARows>; ATop: a widget shown above the grid.
    void MakeGrid(int ARows, QWidget* ATop = nullptr) {
        MSDataSetFixture::SetUp();
        kv::SetTools(std::make_shared<kv::TkvToolsImpl>()); // columns resolve their fields through it
        fill(ARows);
        oldPrompter = kv::SetPrompter([this](const kv::TkvPrompt& P) {
            prompts << P.Text;
            return int(kv::mrOk);
        });
        ds = make(QStringLiteral("SELECT * FROM kvt_Part"), false, false);
        source.setDataSet(ds.get());
        auto* layout = new QVBoxLayout(&form);
        if (ATop) layout->addWidget(ATop);
        view = new kv::TkvGridDBTableView(&form);
        view->setObjectName(QStringLiteral("grdPartsView"));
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

} // namespace kvtest
