#pragma once
// A display format of the item repository, read from a format row ("NUMBER", "DATETIME", "CHECK",
// "IMAGE" with its ";"-separated Name=Value settings), and how a grid column takes it.
#include <QHash>
#include <QObject>
#include <QString>

namespace kv {

struct TkvFieldFormat {
    // The editor properties class the column takes ("TkvNumberEditProperties", ...); empty when
    // the format changes nothing.
    QString PropertiesClass;
    QString DisplayFormat;     // NUMBER
    int DecimalPlaces = 0;     // NUMBER: the digit places after the first "." of DisplayFormat
    QString FooterFormat;      // NUMBER
    QString GroupFooterFormat; // NUMBER
    bool WithTime = false;     // DATETIME 1: date and time
    bool WithSeconds = false;  // DATETIME 3
    bool ShowDate = false;     // DATETIME 4: hours and minutes with the date shown
    QString ValueChecked;      // CHECK
    QString ValueUnchecked;    // CHECK
    QString GraphicClass;      // IMAGE
};

// A grid or tree-list column takes the format's editor properties and their settings (a format
// without a properties class changes nothing); false for any other component, which gets no
// format.
bool ApplyFieldFormat(QObject* AColumn, const TkvFieldFormat& AFormat);

// AType "NUMBER", "DATETIME", "CHECK" or "IMAGE" (case ignored); ASettings a ";"-separated list of
// Name=Value items, values in double quotes when they hold ";". An unknown type or a DATETIME
// format outside 0..4 gives a format with no properties class.
TkvFieldFormat ParseFieldFormat(const QString& AType, const QString& ASettings);

// The Name=Value items of a ";" list (double quotes keep ";" and blanks inside a value; a blank
// ends an unquoted item). Names are upper-cased.
QHash<QString, QString> ParseDelimitedSettings(const QString& AText);

} // namespace kv
