#pragma once
// The named parameters an object (a form, a viewer level, a report) declares for its statements:
// which to ask and with what proposal, which apply silently, and setting them on a dataset.
#include "forms/filters/kvFilterParams.h"

class QWidget;

namespace kvdata {
class DataSet;
}

namespace kv::filters {

// One declared parameter: its value named by its code.
struct DataSetParam {
    AskedValue Value;
    bool MustAsk = false; // no proposal, or asked every time
    bool Hidden = false;  // never shown: its default applies silently
    int DspType = 1;      // the declared type (5 a list, 6 a tree list of ListCommandID)
    QString ListCommandID;
};

// The parameters of AObjectID in their order. A shown one is left out when AStatement is not
// empty and neither it nor AFilterText names it ("#code#"); hidden ones are always kept.
// Raises the database error of a failing default or list command.
QList<DataSetParam> LoadDataSetParams(const QString& AObjectID, const QString& AStatement,
                                      const QString& AFilterText = QString());

// How many would the dialog show: every shown one, or only those that must be asked.
int CountShownParams(const QList<DataSetParam>& AParams, bool AOnlyMustAsk);

// Asks the shown parameters (only those that must be asked when AOnlyMustAsk); true without any
// or when the user answered, false when cancelled (the values then stay as they were).
bool AskDataSetParams(QList<DataSetParam>& AParams, bool AOnlyMustAsk, QWidget* AParent = nullptr);

// Asks the asked rows of a saved filter (ARows) together with the shown parameters, in one
// dialog: it opens when a row or a parameter must be asked, or with AShowAll when there is
// anything to show, and then shows every row and every shown parameter. True without a dialog or
// when the user answered; false when cancelled (the values then stay as they were).
bool AskParamsWithRows(QList<DataSetParam>& AParams, QList<AskedValue>& ARows, bool AShowAll,
                       QWidget* AParent = nullptr);

// Sets every parameter on ADataSet as an SQL literal of its type.
void ApplyDataSetParams(kvdata::DataSet* ADataSet, const QList<DataSetParam>& AParams);

} // namespace kv::filters
