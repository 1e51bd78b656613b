#pragma once
// A record view over the parts table, shown, active and focused, as the view tests drive it; the
// model's errors are kept.
#include "GridTestSupport.h"

#include "platform/grid/RecordView.h"

#include <gtest/gtest.h>
#include <QSize>

namespace gridtest {

class PartsViewFixture : public ::testing::Test {
protected:
    void SetUp() override { open(); }
    // (Re)opens the dataset, editable or read-only, and a fresh view of all its columns.
    void open(bool editable = false) {
        view.reset();
        model.reset();
        ds = db.dataSet(editable);
        ds->open();
        model = std::make_unique<kvdata::DataSetModel>(ds.get());
        model->onError = [this](const std::exception& e) { errors << QString::fromUtf8(e.what()); };
        view = std::make_unique<kvgrid::RecordView>();
        view->setModel(model.get());
        view->createAllColumns();
        view->resize(viewSize);
        view->show();
        QApplication::setActiveWindow(view.get());
        view->setFocus();
        QApplication::processEvents();
    }
    kvgrid::GridColumn* col(const char* field) { return view->columnByFieldName(QString::fromLatin1(field)); }

    QSize viewSize{520, 300};
    PartsDatabase db;
    std::unique_ptr<kvdata::DataSet> ds;
    std::unique_ptr<kvdata::DataSetModel> model;
    std::unique_ptr<kvgrid::RecordView> view;
    QStringList errors;
};

} // namespace gridtest
