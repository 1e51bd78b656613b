# The layers of the tree, written once: for each folder, the folders its sources may include
# besides their own. A library's DEPS (kv_library) follow these edges; the test suite's layer check
# (cmake/CheckLayers.cmake) fails on any include that is not one of them, so nothing reaches up.
#
# "<folder>: <folder> ...". A folder is matched by the longest entry that is a prefix of its path;
# "<top>/*" stands for every folder directly below <top> that has no entry of its own (the stand-ins
# below platform/ may use one another, never the system). A source in a folder without any entry
# fails the check: add its line here.
set(KV_LAYERS
    # Stand-ins for the platform: they know nothing of the system.
    "platform/common:"
    "platform/sqlite:"
    "platform/sqlclient: platform/common"
    "platform/freetds: platform/sqlclient platform/common"
    "platform/tsql: platform/sqlite platform/sqlclient platform/common"
    "platform/sqlfactory: platform/sqlclient platform/freetds platform/tsql platform/sqlite platform/common"
    "platform/odbc: platform/sqlclient platform/common"
    "platform/data: platform/sqlclient platform/common"
    "platform/*: platform/*"
    # The database schema, its seed and the embedded database.
    "schema: platform/sqlite platform/sqlclient platform/tsql platform/common"
    # The framework's core: utilities, service interfaces, services; widgets; the application.
    "core/util: schema platform/common platform/win"
    "core/interfaces: core/util platform/data platform/common"
    "core/services: core/interfaces core/util schema platform/*"
    "core/ui: core/services core/interfaces core/util platform/*"
    "core/app: core/ui core/services core/interfaces core/util schema platform/*"
    # The data layer opens no window: it asks through the prompter of core/services.
    "data: core/services core/interfaces core/util schema platform/*"
    # The subsystems above the data layer.
    "controls: data core/ui core/services core/interfaces core/util schema platform/*"
    "orvex: core/services core/interfaces core/util schema platform/*"
    # The domain, the reports and what sits on them (forms/ is layered inside, below).
    "domain/common: forms controls data core/* schema platform/*"
    "domain/assets: domain/common forms controls data core/* schema platform/*"
    "domain/documents: domain/assets domain/common forms controls data core/* schema platform/*"
    "reports: forms controls data core/* schema platform/*"
    "admin: reports forms controls data core/* schema platform/*"
    "dms: reports forms controls data core/* schema platform/*"
    "shell/notice: platform/common"
    "shell: shell/notice domain/* reports admin dms forms controls data core/* schema platform/*")

# The folders of forms/, bottom to top (docs/architecture.md, "Forms"): each may include the ones
# before it and everything the forms library sits on. One edge goes up: a form base docked into a
# container asks the container (forms/bases -> forms/containers).
set(kv_forms_below "controls data core/app core/ui core/services core/interfaces core/util schema platform/*")
set(KV_FORMS_ORDER
    registry layout gridtools bases containers stores localize records sqlcommands filters extenders
    langtexts settings toolbar dialogs viewer metaimport sysinfo service)
set(kv_forms_up_bases forms/containers)
set(kv_forms_earlier "")
foreach(sub ${KV_FORMS_ORDER})
    string(STRIP "forms/${sub}: ${kv_forms_earlier} ${kv_forms_up_${sub}} ${kv_forms_below}" entry)
    string(REGEX REPLACE "  +" " " entry "${entry}")
    list(APPEND KV_LAYERS "${entry}")
    string(STRIP "${kv_forms_earlier} forms/${sub}" kv_forms_earlier)
endforeach()
