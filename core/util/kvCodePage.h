#pragma once
// Text in the Windows code pages, through glibc iconv.
#include <QByteArray>
#include <QString>

namespace kv {

// Text in a Windows code page (1250, 1251, 1252, 65001 ...); characters the code
// page lacks become "?", combining marks are composed first.
QByteArray WideToAnsiCP(const QString& AText, int ACodePage);
// Bytes in a code page as text; bytes that do not convert are read as Latin-1.
QString AnsiToWideCP(const QByteArray& AText, int ACodePage);

} // namespace kv
