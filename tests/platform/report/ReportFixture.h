/*
 * Builds the data and the layout that the report tests share. orders() fills a pipeline called
 * Orders, and groupedList() builds a report that refers to that pipeline and its columns by name,
 * so the names in both functions have to be changed together. The two are not connected here: the
 * caller receives separate objects, owns both and has to bring them together.
 */
#pragma once
// A small sales list for the engine's tests: orders of three customers, their lines, and the
// layouts that print them.
#include "platform/report/Pipeline.h"
#include "platform/report/ReportModel.h"

#include <memory>

namespace kvreporttest {

// Amounts run from 1.25 to 8.75 and start again every seven rows. They are multiples of 0.25,
// which a double holds exactly, so totals carry no rounding error; the first seven rows add up to
// 35.00.
inline std::unique_ptr<kvreport::TablePipeline> orders(int count) {
    auto p = std::make_unique<kvreport::TablePipeline>(
        QStringLiteral("Orders"),
        QStringList{QStringLiteral("ID"), QStringLiteral("Customer"), QStringLiteral("Amount")});
    const QString customers[] = {QStringLiteral("Alfa"), QStringLiteral("Beta"), QStringLiteral("Gama")};
    // The customer index i * 3 / count never falls, so rows of one customer stay together, as a
    // break on Customer needs. With count 10 it is 0 for i 0 to 3, 1 for 4 to 6 and 2 for 7 to 9.
    // With count 0 the division is never reached.
    for (int i = 0; i < count; ++i)
        p->addRow({QVariant(qint64(i + 1)), customers[i * 3 / count], QVariant(1.25 * (i % 7 + 1))});
    return p;
}

// A list grouped by customer with a total per customer and a grand total; "Page n of N" below.
inline std::unique_ptr<kvreport::Report> groupedList() {
    using namespace kvreport;
    auto r = std::make_unique<Report>();
    r->DataPipeline = QStringLiteral("Orders");
    r->DocumentName = QStringLiteral("Sales");
    auto* title = r->band(Band::Kind::Title)->addElement(Element::Kind::Label, QStringLiteral("lblTitle"));
    title->Caption = QStringLiteral("Sales by customer");
    title->Width = 100;
    Group* g = r->addGroup(QStringLiteral("grpCustomer"));
    g->BreakOn = QStringLiteral("Orders.Customer");
    g->header()->Height = 8;
    auto* name = g->header()->addElement(Element::Kind::Field, QStringLiteral("fldCustomer"));
    name->DataField = QStringLiteral("Customer");
    Band* detail = r->band(Band::Kind::Detail);
    auto* id = detail->addElement(Element::Kind::Field, QStringLiteral("fldID"));
    id->DataField = QStringLiteral("ID");
    auto* amount = detail->addElement(Element::Kind::Field, QStringLiteral("fldAmount"));
    amount->DataField = QStringLiteral("Amount");
    amount->Left = 60;
    amount->DisplayFormat = QStringLiteral("0.00");
    auto* total = g->footer()->addElement(Element::Kind::Expression, QStringLiteral("sumCustomer"));
    total->Expression = QStringLiteral("Orders.Amount");
    total->CalcType = QStringLiteral("sum");
    total->DisplayFormat = QStringLiteral("0.00");
    total->Left = 60;
    auto* who = g->footer()->addElement(Element::Kind::Expression, QStringLiteral("exprFooter"));
    who->Expression = QStringLiteral("'Total ' + Customer");
    auto* grand =
        r->band(Band::Kind::Summary)->addElement(Element::Kind::Expression, QStringLiteral("sumAll"));
    grand->Expression = QStringLiteral("Amount");
    // The same calculation as in the group footer; the grand total differs by sitting in the
    // summary band.
    grand->CalcType = QStringLiteral("sum");
    grand->DisplayFormat = QStringLiteral("0.00");
    grand->Left = 60;
    auto* pages =
        r->band(Band::Kind::PageFooter)->addElement(Element::Kind::System, QStringLiteral("sysPages"));
    pages->SystemValue = QStringLiteral("PageNofN");
    pages->Width = 60;
    return r;
}

} // namespace kvreporttest
