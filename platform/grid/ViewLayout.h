#pragma once
// The saveable state of a record view: column order, widths, visibility, sort
// keys, footer summaries, bands and band places, the card width and the view
// switches, as a versioned CBOR map. A
// reader refuses a version newer than it knows; older versions are read with
// defaults for what they lack. The format is described in README.md here.
#include "platform/grid/GridBand.h"
#include "platform/grid/GridTypes.h"

#include <functional>
#include <optional>
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace kvgrid {

class RecordView;

struct ViewLayout {
    static constexpr int kVersion = 3;

    struct Band {
        QString caption;
        bool visible = true;
        int fixedKind = 0; // BandFixedKind
        int width = 100;
        int parentBand = -1;
        int colIndex = 0;
    };
    struct Column {
        QString fieldName;
        int width = 100;
        bool visible = true;
        SortOrder sortOrder = SortOrder::None;
        int sortIndex = -1; // place among the sort keys, -1 when unsorted
        SummaryKind summary = SummaryKind::None;
        BandPosition band;               // version 2
        int groupIndex = -1;             // grouping level, -1 when not grouped (version 2)
        std::optional<bool> cellMerging; // absent in older layouts: the column keeps its own
    };
    // The row parts: the new-item row, the preview under each record, the navigator bar. Older
    // layouts lack them; the view then keeps its own.
    struct RowParts {
        bool newItemRow = false;
        bool preview = false;
        QString previewField; // empty: no preview column
        int previewLines = 3;
        bool navigator = false;
        quint32 navigatorButtons = 0; // bit n: GridNavigator button n shown
        int navigatorOffset = 0;
        bool confirmDelete = true;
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
    // Version 2: the bands of a banded view (stored only for one) and the card width.
    bool bandHeaders = true;
    bool bandsStored = false;
    QList<Band> bands;
    int cardWidth = 200;
    std::optional<RowParts> rowParts;
    // Version 3: a chart's series and options (a chart view of a grid, or a chart control whose
    // layout is nothing else). The chart control reads it back; the record view ignores it.
    struct ChartSeries {
        QString valueField;
        QString caption;
        QString labelField;
        bool visible = true;
        int sortOrder = 0; // 0 none, 1 ascending, 2 descending
        QString valueCaptionFormat;
        bool line = false;
        quint32 color = 0; // 0xAARRGGBB; 0: the chart's own colour
    };
    bool chartStored = false;
    QList<ChartSeries> chartSeries;
    QMap<QString, QString> chartOptions; // option path -> value text

    static ViewLayout capture(const RecordView& view);
    // Columns are matched by field name ignoring case; unknown ones are skipped,
    // columns the layout does not name keep their place after the named ones.
    // Sort keys are applied in sort-index order, without firing the sorting hook; then the
    // grouping levels in order. Grouped fields the view lacks are skipped and named in
    // `missingGroups`. A banded view gets the stored bands (at least one). What else the layout
    // names but the view lacks (a field, a band, the preview's field) goes to `problems`, one line
    // each. The rest is applied; the caller says it all in one message.
    void apply(RecordView& view, QStringList* missingGroups = nullptr, QStringList* problems = nullptr) const;

    QByteArray toCbor() const;
    // Empty optional-like result: ok false on a damaged blob or a newer version.
    static ViewLayout fromCbor(const QByteArray& data, bool* ok = nullptr);

private:
    void applyRowParts(RecordView& view, const std::function<void(const QString&)>& problem) const;
};

} // namespace kvgrid
