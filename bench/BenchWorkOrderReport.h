/*
 * Builds the layout in a report the caller owns and passes in; no data is read and nothing is
 * printed here. Bands find their values by column name, so the pipeline's rows need woMachine,
 * woId, woText, woDate and woHours.
 */
#pragma once
// The report list of the report benchmarks: work orders (pipeline "WO") grouped by machine with
// their hours summed, "Page n of N" below each page.
#include "platform/report/ReportModel.h"

namespace bench {

inline void layWorkOrderList(kvreport::Report& r) {
    using namespace kvreport;
    r.DataPipeline = QStringLiteral("WO");
    auto* caption =
        r.band(Band::Kind::PageHeader)->addElement(Element::Kind::Label, QStringLiteral("lblCaption"));
    caption->Caption = QStringLiteral("Work orders");
    caption->Width = 120;
    Group* g = r.addGroup(QStringLiteral("grpMachine"));
    g->BreakOn = QStringLiteral("woMachine");
    g->header()->Height = 8;
    g->header()->addElement(Element::Kind::Field, QStringLiteral("fldMachine"))->DataField =
        QStringLiteral("woMachine");
    Band* d = r.band(Band::Kind::Detail);
    d->Height = 5;
    // The three arrays run in parallel, and the loop's bound of 4 must change with them. Each
    // column ends 2 units before the next: 20 + 98 = 118, and the date starts at 120.
    const char* fields[] = {"woId", "woText", "woDate", "woHours"};
    const double lefts[] = {0, 20, 120, 150};
    const double widths[] = {18, 98, 28, 20};
    for (int i = 0; i < 4; ++i) {
        Element* e = d->addElement(Element::Kind::Field, QStringLiteral("fld%1").arg(i));
        e->DataField = QString::fromLatin1(fields[i]);
        e->Left = lefts[i];
        e->Width = widths[i];
    }
    Element* sum = g->footer()->addElement(Element::Kind::Expression, QStringLiteral("sumHours"));
    sum->Expression = QStringLiteral("woHours");
    sum->CalcType = QStringLiteral("sum");
    // Same left edge as the woHours column, so the total stands under the hours it adds.
    sum->Left = 150;
    sum->DisplayFormat = QStringLiteral("0.00");
    r.band(Band::Kind::PageFooter)
        ->addElement(Element::Kind::System, QStringLiteral("sysPage"))
        ->SystemValue = QStringLiteral("PageNofN");
}

} // namespace bench
