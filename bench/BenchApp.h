#pragma once
// The application service of the benchmarks that run forms without the program's own: an
// administrator working in English.
#include "tests/common/kvNullServices.h"

namespace bench {

class BenchApp : public kvtest::NullIkvApp {
public:
    int GetLangID() override { return 1033; }
    bool IsAdmin() override { return true; }
    QString GetUserID() override { return QStringLiteral("B0000000000000000000000000000001"); }
};

} // namespace bench
