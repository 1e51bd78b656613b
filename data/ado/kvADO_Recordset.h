#pragma once
// The ADO dataset's files: a dataset's columns and rows saved to a file and read
// back into a dataset that then shows them (without asking the server). Two
// formats of our own stand for the provider's persistence formats: an XML text
// (format 1) and a compact binary stream (any other format). Both keep the
// column descriptions and the values with their types, Null included.
#include "platform/sqlclient/SqlClient.h"

#include <QString>

namespace kvdata {
class DataSet;
}

namespace kv::ado {

class TkvDS;

enum class TkvRecordsetFormat { Xml, Binary };

// The open dataset's result columns and fetched rows (all rows: this back end
// reads them whole). Raises for a closed dataset or a file that cannot be written.
void SaveRecordset(kvdata::DataSet& ADataSet, const QString& AFileName, TkvRecordsetFormat AFormat);
// Reads either format (told apart by the first bytes).
sqlclient::ResultSet ReadRecordset(const QString& AFileName);
// Closes the dataset and opens it on the file's rows.
void LoadRecordset(TkvDS& ADataSet, const QString& AFileName);

} // namespace kv::ado
