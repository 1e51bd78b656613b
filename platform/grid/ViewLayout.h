#pragma once
// The saveable state of a record view: column order, widths, visibility, sort
// keys, footer summaries and the view switches, as a versioned CBOR map. A
// reader refuses a version newer than it knows; older versions are read with
// defaults for what they lack. The format is described in README.md here.
#include "platform/grid/GridTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kvgrid {

class RecordView;

struct ViewLayout {
    static constexpr int kVersion = 2;

    struct Column {
        QString fieldName;
        int width = 100;
        bool visible = true;
        SortOrder sortOrder = SortOrder::None;
        int sortIndex = -1; // place among the sort keys, -1 when unsorted
        SummaryKind summary = SummaryKind::None;
        int groupIndex = -1; // grouping level, -1 when not grouped (version 2)
    };
    // A default group summary (version 2).
    struct GroupSummary {
        QString fieldName;
        SummaryKind kind = SummaryKind::None;
        GroupSummaryPosition position = GroupSummaryPosition::Footer;
    };
    int version = kVersion;
    bool gridMode = true;
    bool footer = false;
    bool header = true;
    bool indicator = true;
    QList<Column> columns; // in display order
    bool groupByBox = false;
    GroupFooterMode groupFooters = GroupFooterMode::Invisible;
    QList<GroupSummary> groupSummaries;

    static ViewLayout capture(const RecordView& view);
    // Columns are matched by field name ignoring case; unknown ones are skipped,
    // columns the layout does not name keep their place after the named ones.
    // Sort keys are applied in sort-index order, without firing the sorting hook; then the
    // grouping levels in order. Grouped fields the view lacks are skipped and named in
    // `missingGroups` for the caller's one message.
    void apply(RecordView& view, QStringList* missingGroups = nullptr) const;

    QByteArray toCbor() const;
    // Empty optional-like result: ok false on a damaged blob or a newer version.
    static ViewLayout fromCbor(const QByteArray& data, bool* ok = nullptr);
};

} // namespace kvgrid
