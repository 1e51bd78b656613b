#pragma once
// The record view's lines behind grouping and details (private to platform/grid): the groups
// found in the ordered rows, and the list of lines that the expanded groups and an expanded
// record make. Without groups no list is kept: lines are the rows, with the detail lines of an
// expanded record counted in.
#include "platform/data/Bookmark.h"
#include "platform/grid/RecordView.h"

#include <QHash>
#include <QSet>
#include <QVector>

namespace kvgrid {

// A line of the card layout: a group row, a group footer (`index` the group), or up to a
// line's worth of one group's records from `first` on.
struct CardLine {
    ViewLine::Kind kind = ViewLine::Record;
    int index = -1;
    int first = -1, count = 0;
};

struct GroupLines {
    struct Group {
        int level = 0;
        int parent = -1;
        int first = 0, last = -1; // view rows
        QVariant value;
        QString path; // the values from the outermost level, to keep expansion across regrouping
        bool expanded = false;
    };
    bool groupsDirty = true; // the rows or their order changed: groups are found again
    bool linesDirty = true;  // expansion changed: only the lines are made again
    QVector<Group> groups;
    // The grouped columns' values by model row, as the last local sort read them (dropped
    // when the rows change).
    QList<QVector<QVariant>> groupValues;
    QVector<ViewLine> lines; // only while grouped
    QVector<int> rowLines;   // view row -> line, only while grouped
    QSet<QString> expanded;  // paths of expanded groups
    // Group summaries by (group, item index), made while painting.
    QHash<qint64, QVariant> summaries;
    // The expanded record and the view row it had when the lines were made.
    kvdata::Bookmark detailMark;
    bool detailOpen = false;
    int detailRow = -1;
    // Lines of cards, only while grouped, made again when the lines are or the cards per line change.
    QVector<CardLine> cardLines;
    QVector<int> rowCardLines; // view row -> line of cards
    int cardsPerLine = 0;
    bool cardLinesDirty = true;
};

} // namespace kvgrid
