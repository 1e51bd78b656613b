#pragma once
// The program's own functions for report expressions, listed under "KV Functions": rounding,
// amounts and numbers in words, text replacement and case, the organisation's and the user's
// names, the report panel's active filter and a QR-code picture. Registered by name into a
// function table when the program starts and removed again when it ends.
#include "platform/expr/ExprFunctions.h"

#include <QImage>
#include <QStringList>

namespace kv {

inline const QString kReportFunctionCategory = QStringLiteral("KV Functions");

// The names, in the order of registration.
QStringList ReportFunctionNames();
// Adds the eleven functions to the table (replacing any of the same names).
void RegisterReportFunctions(kvexpr::FunctionTable& ATable);
// Removes them by name; returns how many were there.
int UnregisterReportFunctions(kvexpr::FunctionTable& ATable);

// The table the reports use: the built-in functions and, once registered, the program's.
std::shared_ptr<kvexpr::FunctionTable> ReportFunctionTable();

// The QR code of the text (margin 4 modules, module 3 pixels, correction level Q, black on
// white); a null image when the text cannot be encoded.
QImage QRCodeImage(const QString& AText);

} // namespace kv
