#pragma once
// The program's own services (application, tools, data) over a fresh copy of the seeded database,
// for the benchmarks that run the program's paths end to end.
#include "core/app/kvImpl_App.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/services/kvToolsImpl.h"
#include "data/db/kvImpl_DB.h"
#include "tests/data/meta_SeededDatabase.h"

#include <memory>

namespace bench {

struct SeededServices {
    kvtest::SeededDatabase seeded;
    std::shared_ptr<kv::TkvAppImpl> app;

    SeededServices() {
        app = std::make_shared<kv::TkvAppImpl>();
        kv::SetApp(app);
        kv::SetTools(std::make_shared<kv::TkvToolsImpl>());
        kv::SetDB(std::make_shared<kv::TkvDBImpl>());
        kv::DBSys()->Connect(seeded.ConnectionString());
        app->SetIniDir(seeded.Path() + QStringLiteral(".ini/"));
    }
};

} // namespace bench
