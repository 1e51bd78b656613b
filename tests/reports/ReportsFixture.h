#pragma once
// Reports over the seeded embedded database: orders and their lines in two small tables, and
// helpers that add a report definition (form, caption, row with its layout, datasets, asked
// parameters, text controls) the way the definition windows store it.
#include "tests/forms/FormsFixture.h"

#include "reports/manager/kvReportManager.h"

#include <memory>

namespace kvtest {

class ReportsFixture : public FormsFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A report of kind AKind with the layout AXml; returns its repID (the form id is AFormID).
    QString AddReport(const QString& AName, int AKind, const QString& AXml, QString* AFormID = nullptr);
    // A dataset of the report; returns its dstID.
    QString AddReportDataSet(const QString& AReportID, const QString& AName, const QString& ASql,
                             const QString& AParentID = QString(), const QString& AKeys = QString(),
                             const QString& ADefParams = QString());
    // A parameter "#ACode#" of the report's statements, asked every time.
    void AddReportParam(const QString& AReportID, const QString& ACode, int AType, const QString& ACaption);
    QString Layout(const QString& AReportID);

    std::unique_ptr<kv::TkvReportManager> manager;
    int ids = 0;
    QString NewId(char APrefix);
};

} // namespace kvtest
