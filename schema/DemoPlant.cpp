#include "schema/DemoPlant.h"
#include "platform/common/ScopeExit.h"
#include "platform/sqlite/SqliteQuery.h"
#include "schema/NativeSql.h"
#include "schema/SchemaError.h"
#include <algorithm>
#include <iterator>
#include <QDate>
#include <QStringList>
#include <random>
#include <sqlite3.h>
#include <utility>
#include <vector>

namespace schema {
namespace {

// One prepared INSERT, bound and stepped per row.
class BulkInsert {
public:
    BulkInsert(sqlite3* db, const char* table, const QStringList& columns, qint64& counter)
        : m_db(db), m_counter(counter) {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(QLatin1String(table), columns.join(u','), marks.join(u','))
                                   .toUtf8();
        m_insert = kvsqlite::SqliteQuery(
            db, sql, [](sqlite3* d, int) { throw SchemaError(QString::fromUtf8(sqlite3_errmsg(d))); });
    }

    struct Value {
        enum Kind { Null, Text, Int, Real } kind = Null;
        QByteArray text;
        qint64 i = 0;
        double d = 0;
        Value() = default;
        Value(std::nullptr_t) {}
        Value(const QString& s) : kind(Text), text(s.toUtf8()) {}
        Value(const char* s) : kind(Text), text(s) {}
        Value(const QByteArray& s) : kind(s.isNull() ? Null : Text), text(s) {} // a null array binds NULL
        Value(int v) : kind(Int), i(v) {}
        Value(qint64 v) : kind(Int), i(v) {}
        Value(double v) : kind(Real), d(v) {}
    };

    void row(std::initializer_list<Value> values) {
        int index = 1;
        for (const Value& v : values) {
            switch (v.kind) {
            case Value::Null:
                m_insert.bindNull(index);
                break;
            case Value::Text:
                m_insert.bind(index, v.text.isNull() ? QByteArray("") : v.text);
                break;
            case Value::Int:
                m_insert.bind(index, v.i);
                break;
            case Value::Real:
                m_insert.bind(index, v.d);
                break;
            }
            ++index;
        }
        if (m_insert.stepCode() != SQLITE_DONE) throw SchemaError(QString::fromUtf8(sqlite3_errmsg(m_db)));
        m_insert.reset();
        ++m_counter;
    }

private:
    sqlite3* m_db;
    kvsqlite::SqliteQuery m_insert;
    qint64& m_counter;
};

constexpr int kEnglish = 1033;
constexpr int kCzech = 1029;

// The Czech name of a demo row: its English name with the plant's words put into Czech, longest
// phrases first, so a Czech user sees every row named as an English one does.
QString czechName(const QString& english) {
    static const std::pair<const char*, const char*> words[] = {
        {"Inspection and servicing", "Kontroly a údržba"},
        {"Readings and measurements", "Odečty a měření"},
        {"Operating hours reading", "Odečet motohodin"},
        {"Cycle counter reading", "Odečet počítadla cyklů"},
        {"Scrap count measurement", "Měření počtu zmetků"},
        {"Spare parts receipt", "Příjem náhradních dílů"},
        {"Spare parts transfer", "Převod náhradních dílů"},
        {"Special reason of", "Zvláštní důvod:"},
        {"Maintenance tasks", "Úkony údržby"},
        {"Maintenance areas", "Oblasti údržby"},
        {"Generated documents", "Vytvořené doklady"},
        {"Primary structure", "Primární struktura"},
        {"Waiting for parts", "Čeká na díly"},
        {"Visual inspection", "Vizuální kontrola"},
        {"Breakdown repair", "Oprava poruchy"},
        {"Production line", "Výrobní linka"},
        {"Service company", "Servisní firma"},
        {"Filter change", "Výměna filtru"},
        {"Meter units", "Jednotky měřidla"},
        {"Stock tasks", "Skladové úkony"},
        {"Spare part", "Náhradní díl"},
        {"Technician", "Technik"},
        {"Lubrication", "Mazání"},
        {"Stocktaking", "Inventura"},
        {"In progress", "Rozpracováno"},
        {"Electrical", "Elektro"},
        {"Consumable", "Spotřební materiál"},
        {"Inspection", "Kontrola"},
        {"Maintenance", "Údržba"},
        {"Production", "Výroba"},
        {"Component", "Komponenta"},
        {"Templates", "Šablony"},
        {"Logistics", "Logistika"},
        {"Own plant", "Vlastní závod"},
        {"Obsolete", "Zastaralé"},
        {"Overhaul", "Generální oprava"},
        {"Supplier", "Dodavatel"},
        {"Producer", "Výrobce"},
        {"Customer", "Zákazník"},
        {"Checked", "Zkontrolováno"},
        {"Blocked", "Blokováno"},
        {"Machine", "Stroj"},
        {"Service", "Servis"},
        {"Piping", "Potrubí"},
        {"Shifts", "Směny"},
        {"In use", "V provozu"},
        {"Person", "Osoba"},
        {"Repair", "Oprava"},
        {"of line", "linky"},
        {"Group", "Skupina"},
        {"Store", "Sklad"},
        {"Shelf", "Regál"},
        {"Nodes", "Uzly"},
        {"Line", "Linka"},
        {"Crew", "Četa"},
        {"Task", "Úkon"},
        {"Time", "Čas"},
        {"Tool", "Nástroj"},
        {" of ", " stroje "},
    };
    QString czech = english;
    for (const auto& [from, to] : words)
        czech.replace(QLatin1String(from), QString::fromUtf8(to));
    return czech;
}

qint64 integerOf(sqlite3* db, const char* sql, qint64 fallback) {
    auto query = kvsqlite::SqliteQuery::tryPrepare(db, sql);
    return query.valid() && query.step() ? query.integer(0) : fallback;
}
const char* const kOpenStart = "2003-01-01 00:00:00.000";
const char* const kOpenEnd = "2100-01-01 00:00:00.000";

QByteArray storedDate(const QDate& d, int minutes = 0) {
    return QStringLiteral("%1 %2:%3:00.000")
        .arg(d.toString(QStringLiteral("yyyy-MM-dd")))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'))
        .toUtf8();
}

QByteArray timeOfDay(int minutes) {
    return storedDate(QDate(2003, 1, 1), minutes);
}

// A fixed key of a demo row: a prefix of letters and digits, the number in hex, 32 characters.
QByteArray fixedKey(const char* prefix, int n) {
    const QByteArray p(prefix);
    return p + QByteArray::number(n, 16).toUpper().rightJustified(32 - p.size(), '0');
}

// Generator state: the random source and the prepared statements of all tables.
class Generator {
public:
    Generator(sqlite3* db, quint64 seed) : m_random(seed), m_db(db) {}

    QByteArray newId() {
        return QByteArray::number(quint64(m_random()), 16).rightJustified(16, '0').toUpper() +
               QByteArray::number(quint64(m_random()), 16).rightJustified(16, '0').toUpper();
    }
    int pick(int n) { return int(m_random() % quint64(n)); }

    void run(const DemoPlantSize& size);
    DemoPlantStats stats;

private:
    void codeLists();
    void entity(const QByteArray& id, int type) { m_entity.row({id, type, "Demo", kOpenStart, 1}); }
    void text(int type, const QByteArray& id, const QString& shortcut, const QString& name) {
        m_text.row({type, kEnglish, id, shortcut, name});
        m_text.row({type, kCzech, id, shortcut, czechName(name)});
    }
    void catalogue(const DemoPlantSize& size);
    void taskItems(const DemoPlantSize& size);
    void productionLines(const DemoPlantSize& size);
    void resources(const DemoPlantSize& size);
    void partners(const DemoPlantSize& size);
    void documents(const DemoPlantSize& size);
    void rightsAndRates();
    void workTypesAndSources();

    std::mt19937_64 m_random;
    sqlite3* m_db;
    BulkInsert m_entity{m_db,
                        "EntityItem",
                        {"eitID", "eit_entID", "eitWhoInserted", "eitWhenInserted", "eitValid"},
                        stats.rows};
    BulkInsert m_text{m_db,
                      "_LangText",
                      {"lnt_obtID", "lnt_lngID", "lntObjectID", "lntShortcut", "lntShortText"},
                      stats.rows};
    BulkInsert m_e2e{m_db,
                     "EI2EI",
                     {"e2eID", "e2e_eitID", "e2eParent_eitID", "e2eParent_e2eID", "e2e_esuID", "e2eFrom",
                      "e2eTo", "e2eRowNo"},
                     stats.rows};
    void tasks();
    void documentLinks();
    void project();
    void templates();
    void structureRules();
    void nodeRegisters();
    void itemRegisters();
    void catalogueExtras();
    void referenceLists();

    std::vector<QByteArray> m_groups, m_locations, m_items, m_taskItems, m_lines, m_workNodes, m_crews,
        m_people, m_partners;
    std::vector<std::vector<QByteArray>> m_machineComponents; // the components of each machine
    struct Document {
        QByteArray id;
        int type;
        qint64 groupStatus;
    };
    std::vector<Document> m_documents;
    std::vector<QByteArray> m_tasks;
};

void Generator::codeLists() {
    BulkInsert component(m_db, "CatComponent",
                         {"ccId", "ccLangTextId", "cc_cistId", "cc_uomId", "ccIsUserRoot"}, stats.rows);
    BulkInsert allowed(m_db, "CatComponent2CatStructure", {"cc2cs_csId", "cc2cs_ccId"}, stats.rows);
    const char* names[] = {"Production line", "Machine", "Component"};
    const char* shortcuts[] = {"LINE", "MACH", "COMP"};
    for (int cc = 1; cc <= 3; ++cc) {
        const QByteArray textId = newId();
        component.row({cc, textId, 1, 1, cc == 1 ? 1 : 0});
        allowed.row({45001, cc});
        // A component type is an entity too: documents bind to it.
        entity(textId, 430);
        text(100, textId, QLatin1String(shortcuts[cc - 1]), QLatin1String(names[cc - 1]));
    }
    BulkInsert resType(m_db, "ResComponent", {"rcId", "rc_rsdtId", "rcLangTextId", "rcIsUserRoot"},
                       stats.rows);
    BulkInsert standType(
        m_db, "ResStandType",
        {"rsdtId", "rsdtLangTextID", "rsdtIsTrGroup", "rsdtIsTrRes", "rsdtIsTrInstanceRes", "rsdtIsUndef"},
        stats.rows);
    BulkInsert resRule(m_db, "ResComponentRule", {"rcr_rsId", "rcrSuperior_rcId", "rcrInferior_rcId"},
                       stats.rows);
    BulkInsert resAllowed(m_db, "ResComponent2ResStructure", {"rc2rs_rsId", "rc2rs_rcId"}, stats.rows);
    // A crew is a group of a document, a person one of its resources; crews stand at the top of
    // the resource tree and people under them.
    const char* resNames[] = {"Crew", "Person"};
    const char* resShortcuts[] = {"CREW", "PERS"};
    for (int rc = 1; rc <= 2; ++rc) {
        // A fixed id: the random source keeps its sequence, so the rest of the plant is as before.
        const QByteArray standText =
            QByteArray("2E5000000000000000000000000D") + QByteArray::number(rc).rightJustified(4, '0');
        standType.row({rc, standText, rc == 1 ? 1 : 0, rc == 2 ? 1 : 0, rc == 2 ? 1 : 0, 0});
        text(127, standText, QLatin1String(resShortcuts[rc - 1]), QLatin1String(resNames[rc - 1]));
        const QByteArray textId = newId();
        resType.row({rc, rc, textId, rc == 1 ? 1 : 0});
        text(122, textId, QLatin1String(resShortcuts[rc - 1]), QLatin1String(resNames[rc - 1]));
        resAllowed.row({46001, rc});
        if (rc == 1)
            resRule.row({46001, nullptr, rc});
        else
            resRule.row({46001, rc - 1, rc});
    }
}

void Generator::catalogue(const DemoPlantSize& size) {
    BulkInsert group(m_db, "CatGroup", {"catgId", "catgParent_catgId", "catg_cistId"}, stats.rows);
    for (int g = 0; g < size.catalogueGroups; ++g) {
        const QByteArray top = newId();
        group.row({top, nullptr, 1});
        text(108, top, QStringLiteral("G%1").arg(g + 1), QStringLiteral("Group %1").arg(g + 1));
        for (int s = 0; s < 3; ++s) {
            const QByteArray sub = newId();
            group.row({sub, top, 1});
            text(108, sub, QStringLiteral("G%1.%2").arg(g + 1).arg(s + 1),
                 QStringLiteral("Group %1.%2").arg(g + 1).arg(s + 1));
            m_groups.push_back(sub);
        }
    }
    BulkInsert location(m_db, "CatLocation", {"catlId", "catlParent_catlId", "catlUserCode"}, stats.rows);
    for (int l = 0; l < size.locations; ++l) {
        const QByteArray store = newId();
        const QString code = QStringLiteral("S%1").arg(l + 1);
        location.row({store, nullptr, code});
        text(115, store, code, QStringLiteral("Store %1").arg(l + 1));
        for (int s = 0; s < 4; ++s) {
            const QByteArray shelf = newId();
            const QString shelfCode = code + QStringLiteral("-%1").arg(s + 1);
            location.row({shelf, store, shelfCode});
            text(115, shelf, shelfCode, QStringLiteral("Shelf %1").arg(shelfCode));
            m_locations.push_back(shelf);
        }
    }
    BulkInsert item(m_db, "CatalogueItem",
                    {"catId", "cat_cistId", "catUserCode", "catCode", "catDefault_ccId", "catDefault_uomId",
                     "cat_catgId", "cat_catlId", "catValidityDateFrom", "catValidityDateTo", "catPrice",
                     "catBalance", "catMinBalance"},
                    stats.rows);
    for (int i = 0; i < size.catalogueItems; ++i) {
        const QByteArray id = newId();
        const QString code = QStringLiteral("CAT%1").arg(i + 1, 7, 10, QLatin1Char('0'));
        entity(id, 440);
        item.row({id, 1, code, QStringLiteral("SAP%1").arg(100000 + i), 3, 1,
                  m_groups.empty() ? QByteArray() : m_groups[pick(int(m_groups.size()))],
                  m_locations.empty() ? QByteArray() : m_locations[pick(int(m_locations.size()))], kOpenStart,
                  kOpenEnd, double(pick(100000)) / 100.0, double(pick(50)), 2.0});
        text(101, id, code, QStringLiteral("Spare part %1").arg(i + 1));
        m_items.push_back(id);
    }
}

// The catalogue's tasks (stand type 7, done by the task component 4), in groups of that stand
// type: the kinds of task in turn, each with the flags of its kind (a meter reading or a
// measurement with the unit it is read in, one of the three stock kinds, a failure that asks for
// its reason, a variant) and its norm in hours. An inspection lists the next two tasks as related
// tasks, a stocktaking the receipt and the transfer after it. Fixed keys only: the random source
// keeps its sequence, so the rest of the plant is as before.
void Generator::taskItems(const DemoPlantSize& size) {
    if (size.taskItems <= 0) return;
    // Units a meter is read in (unit stand type 7): hours of operation and counted pieces.
    const QByteArray meterUnits = "DE30000000000000000000000000A007";
    BulkInsert(m_db, "UOMStandType", {"uomstId", "uomstLangTextID"}, stats.rows).row({7, meterUnits});
    text(110, meterUnits, QStringLiteral("METER"), QStringLiteral("Meter units"));
    BulkInsert meterUnit(m_db, "Uom2UomStandType", {"uom2uomstId", "uom2uomst_uomId", "uom2uomst_uomstId"},
                         stats.rows);
    meterUnit.row({701, 2, 7});
    meterUnit.row({702, 1, 7});

    BulkInsert group(m_db, "CatGroup", {"catgId", "catgParent_catgId", "catg_cistId"}, stats.rows);
    const QByteArray top = fixedKey("DE3B", 1);
    group.row({top, nullptr, 7});
    text(108, top, QStringLiteral("T1"), QStringLiteral("Maintenance tasks"));
    const char* groupNames[] = {"Inspection and servicing", "Readings and measurements", "Stock tasks"};
    std::vector<QByteArray> groups;
    for (int g = 0; g < 3; ++g) {
        groups.push_back(fixedKey("DE3B", g + 2));
        group.row({groups.back(), top, 7});
        text(108, groups.back(), QStringLiteral("T1.%1").arg(g + 1), QLatin1String(groupNames[g]));
    }

    enum Flag {
        None = 0,
        Variant = 1,
        Failure = 2,
        Metering = 4,
        Measurement = 8,
        Balance = 16,
        Receive = 32,
        Move = 64
    };
    struct Kind {
        const char* name;
        int group;
        double hours;
        int flags;
        int meterUnit; // the unit of a meter reading or a measurement
        int related;   // the tasks after it that it lists as related tasks
    };
    const Kind kinds[] = {
        {"Visual inspection", 0, 0.5, None, 0, 2},
        {"Lubrication", 0, 0.25, None, 0, 0},
        {"Filter change", 0, 1.0, Variant, 0, 0},
        {"Operating hours reading", 1, 0.1, Metering, 2, 0},
        {"Cycle counter reading", 1, 0.1, Metering, 1, 0},
        {"Scrap count measurement", 1, 0.25, Measurement, 1, 0},
        {"Stocktaking", 2, 2.0, Balance, 0, 2},
        {"Spare parts receipt", 2, 0.5, Receive, 0, 0},
        {"Spare parts transfer", 2, 0.5, Move, 0, 0},
        {"Breakdown repair", 0, 4.0, Failure, 0, 0},
    };
    constexpr int kindCount = int(std::size(kinds));
    BulkInsert item(m_db, "CatalogueItem",
                    {"catId",
                     "cat_cistId",
                     "catUserCode",
                     "catDefault_ccId",
                     "catDefault_uomId",
                     "catDefaultQty",
                     "cat_catgId",
                     "catValidityDateFrom",
                     "catValidityDateTo",
                     "catIsVariant",
                     "catIsFailure",
                     "catIsReasonMandatory",
                     "catIsMetricsReadings",
                     "catIsMeasurement",
                     "catMetricsReadings_uomId",
                     "catIsBalance",
                     "catIsStockReceive",
                     "catIsStockMove",
                     "catImport",
                     "catRepas",
                     "catHasSerialNo",
                     "catChangeLocation"},
                    stats.rows);
    for (int i = 0; i < size.taskItems; ++i) {
        const Kind& kind = kinds[i % kindCount];
        const QByteArray id = fixedKey("DE3A", i + 1);
        const QString code = QStringLiteral("TSK%1").arg(i + 1, 7, 10, QLatin1Char('0'));
        auto flag = [&](int f) { return kind.flags & f ? 1 : 0; };
        entity(id, 440);
        item.row({id,
                  7,
                  code,
                  4,
                  2,
                  kind.hours,
                  groups[size_t(kind.group)],
                  kOpenStart,
                  kOpenEnd,
                  flag(Variant),
                  flag(Failure),
                  flag(Failure),
                  flag(Metering),
                  flag(Measurement),
                  kind.meterUnit ? BulkInsert::Value(kind.meterUnit) : BulkInsert::Value(),
                  flag(Balance),
                  flag(Receive),
                  flag(Move),
                  0,
                  0,
                  0,
                  0});
        text(101, id, code, QStringLiteral("%1 %2").arg(QLatin1String(kind.name)).arg(i / kindCount + 1));
        m_taskItems.push_back(id);
    }
    BulkInsert related(m_db, "Cat2Cat", {"cat2catId", "cat2catSuperior_catId", "cat2catInferior_catId"},
                       stats.rows);
    int relation = 0;
    for (int i = 0; i < size.taskItems; ++i)
        for (int next = i + 1; next <= i + kinds[i % kindCount].related && next < size.taskItems; ++next)
            related.row({++relation, m_taskItems[size_t(i)], m_taskItems[size_t(next)]});
}

void Generator::productionLines(const DemoPlantSize& size) {
    BulkInsert node(
        m_db, "CatItemRole",
        {"cirId", "cir_ccId", "cir_catId", "cirCode", "cirQty", "cir_uomId", "cirDownTime", "cirAutoGen"},
        stats.rows);
    int tasks = 0;
    // The last component of a machine with two or more is a task (type 4); every second task
    // generates its orders.
    auto addNode = [&](int cc, const QByteArray& parentItem, const QByteArray& parentPos, const QString& code,
                       const QString& name, int row, bool task = false) {
        const QByteArray id = newId();
        const QByteArray position = newId();
        entity(id, 450);
        QByteArray catalogueItem =
            cc == 3 && !m_items.empty() ? m_items[pick(int(m_items.size()))] : QByteArray();
        // A task does a task item, the tasks taking the items in turn (the spare part drawn above
        // keeps the random sequence, so the rest of the plant is as before).
        if (task && !m_taskItems.empty()) catalogueItem = m_taskItems[size_t(tasks) % m_taskItems.size()];
        node.row({id, task ? 4 : cc,
                  catalogueItem.isEmpty() ? BulkInsert::Value() : BulkInsert::Value(catalogueItem), code, 1.0,
                  1, cc == 2 ? 1 : 0, task ? (tasks++ % 2 == 0 ? 1 : 0) : 0});
        m_e2e.row({position, id, parentItem,
                   parentPos.isEmpty() ? BulkInsert::Value() : BulkInsert::Value(parentPos), 45001,
                   kOpenStart, kOpenEnd, QString::number(row)});
        text(112, id, code, name);
        ++stats.nodes;
        return std::make_pair(id, position);
    };
    for (int l = 0; l < size.lines; ++l) {
        const QString lineCode = QStringLiteral("L%1").arg(l + 1, 3, 10, QLatin1Char('0'));
        const auto line =
            addNode(1, kTreeRootItem, {}, lineCode, QStringLiteral("Line %1").arg(l + 1), l + 1);
        m_lines.push_back(line.first);
        for (int m = 0; m < size.machinesPerLine; ++m) {
            const QString machineCode = lineCode + QStringLiteral("-M%1").arg(m + 1, 3, 10, QLatin1Char('0'));
            const auto machine =
                addNode(2, line.first, line.second, machineCode,
                        QStringLiteral("Machine %1 of line %2").arg(m + 1).arg(l + 1), m + 1);
            m_workNodes.push_back(machine.first);
            m_machineComponents.emplace_back();
            for (int c = 0; c < size.componentsPerMachine; ++c) {
                const QString code = machineCode + QStringLiteral("-C%1").arg(c + 1, 2, 10, QLatin1Char('0'));
                const auto component =
                    addNode(3, machine.first, machine.second, code,
                            QStringLiteral("Component %1 of %2").arg(c + 1).arg(machineCode), c + 1,
                            c > 0 && c == size.componentsPerMachine - 1);
                m_workNodes.push_back(component.first);
                m_machineComponents.back().push_back(component.first);
            }
        }
    }
}

void Generator::resources(const DemoPlantSize& size) {
    BulkInsert resource(m_db, "Resources", {"resId", "res_rcId", "resCode"}, stats.rows);
    for (int c = 0; c < size.resourceCrews; ++c) {
        const QByteArray crew = newId();
        const QByteArray crewPos = newId();
        const QString crewCode = QStringLiteral("CREW%1").arg(c + 1);
        entity(crew, 460);
        resource.row({crew, 1, crewCode});
        m_e2e.row({crewPos, crew, nullptr, nullptr, 46001, kOpenStart, kOpenEnd, QString::number(c + 1)});
        text(123, crew, crewCode, QStringLiteral("Crew %1").arg(c + 1));
        m_crews.push_back(crew);
        for (int p = 0; p < size.peoplePerCrew; ++p) {
            const QByteArray person = newId();
            const QString code = crewCode + QStringLiteral("-P%1").arg(p + 1);
            entity(person, 460);
            resource.row({person, 2, code});
            m_e2e.row({newId(), person, crew, crewPos, 46001, kOpenStart, kOpenEnd, QString::number(p + 1)});
            text(123, person, code, QStringLiteral("Technician %1.%2").arg(c + 1).arg(p + 1));
            m_people.push_back(person);
        }
    }
}

void Generator::partners(const DemoPlantSize& size) {
    BulkInsert subject(m_db, "Subjects",
                       {"subId", "sub_substId", "subName", "subShortName", "subPlace", "subAutomaticSend"},
                       stats.rows);
    for (int p = 0; p < size.partners; ++p) {
        const QByteArray id = newId();
        entity(id, 480);
        subject.row({id, p % 3 == 0 ? 5 : 1, QStringLiteral("Partner %1 Ltd.").arg(p + 1),
                     QStringLiteral("P%1").arg(p + 1), QStringLiteral("Town %1").arg(p % 7 + 1), 0});
        m_partners.push_back(id);
    }
}

void Generator::documents(const DemoPlantSize& size) {
    if (m_workNodes.empty()) return;
    BulkInsert groupStatus(m_db, "TranStatusExt", {"tseId", "tse_tsetId"}, stats.rows);
    BulkInsert doc(m_db, "Transactions",
                   {"trId",          "tr_tseId",      "tr_ttId",     "tr_tsitId",   "tr_tsetId",
                    "tr_cirId",      "trADocNo",      "trADate",     "trATime",     "trBDate",
                    "trBTime",       "trDuration",    "tr_prgId",    "trB_resId",   "trA_subId",
                    "trUndef_catId", "trCatQuantity", "trAQuantity", "trBQuantity", "trDeadline"},
                   stats.rows);
    struct Kind {
        int type;
        const char* prefix;
        int weight;
    };
    const Kind kinds[] = {{301010, "REQ", 20}, {302001, "ORD", 40}, {303001, "REP", 30}, {305010, "DWT", 10}};
    qint64 numbers[4] = {0, 0, 0, 0};
    const qint64 firstGroupStatus =
        integerOf(m_db, "SELECT COALESCE(MAX(tseId), 0) + 1 FROM TranStatusExt", 1);
    QByteArray lastOrder, lastDowntime;
    const QDate first(size.firstYear, 1, 1);
    const int days = int(first.daysTo(QDate(size.firstYear + size.years, 1, 1)));
    for (int i = 0; i < size.documents; ++i) {
        int roll = pick(100), k = 0;
        while (roll >= kinds[k].weight)
            roll -= kinds[k++].weight;
        const QByteArray id = newId();
        const QDate day = first.addDays(pick(days));
        const int start = 6 * 60 + pick(12 * 60);
        const int duration = 15 * (1 + pick(16));
        const QString number = QStringLiteral("%1%2-%3")
                                   .arg(QLatin1String(kinds[k].prefix))
                                   .arg(day.year())
                                   .arg(++numbers[k], 7, 10, QLatin1Char('0'));
        const bool done = day.daysTo(QDate(size.firstYear + size.years, 1, 1)) > 30;
        entity(id, 470);
        groupStatus.row({firstGroupStatus + i, done ? 7 : 0});
        doc.row(
            {id,
             firstGroupStatus + i,
             kinds[k].type,
             done ? 1 : 0,
             done ? 7 : 0,
             m_workNodes[pick(int(m_workNodes.size()))],
             number,
             storedDate(day),
             timeOfDay(start),
             storedDate(day),
             timeOfDay(qMin(start + duration, 23 * 60 + 59)),
             timeOfDay(duration),
             1 + pick(3),
             m_people.empty() ? QByteArray() : m_people[pick(int(m_people.size()))],
             m_partners.empty() || pick(4) ? QByteArray() : m_partners[pick(int(m_partners.size()))],
             kinds[k].type == 303001 && !m_items.empty() ? m_items[pick(int(m_items.size()))] : QByteArray(),
             kinds[k].type == 303001 ? double(1 + pick(5)) : 0.0,
             100,
             100,
             0});
        ++stats.documents;
        m_documents.push_back({id, kinds[k].type, firstGroupStatus + i});
        // Reports derive from the last order; orders and reports may point at the last downtime.
        if (kinds[k].type == 303001 && !lastOrder.isEmpty())
            m_e2e.row({newId(), id, lastOrder, nullptr, 47001, kOpenStart, kOpenEnd, nullptr});
        if ((kinds[k].type == 302001 || kinds[k].type == 303001) && !lastDowntime.isEmpty() && pick(5) == 0)
            m_e2e.row({newId(), id, lastDowntime, nullptr, kinds[k].type == 302001 ? 47002 : 47003,
                       kOpenStart, kOpenEnd, nullptr});
        if (kinds[k].type == 302001) lastOrder = id;
        if (kinds[k].type == 305010) lastDowntime = id;
    }
}

// Demo accounts that cannot log in (no password digest), three of them people's logins, node
// rights for the viewer and the operators, grants of the restricted statuses, hourly rates of crews
// and people and the time units' factors.
void Generator::rightsAndRates() {
    const QByteArray viewer = "D0000000000000000000000000000001";
    const QByteArray operators = "D0000000000000000000000000000002";
    BulkInsert account(m_db, "_UsersGroups",
                       {"usgID", "usgType", "usgLoginName", "usgName", "usg_lngID", "usgAdmin", "usgPass",
                        "usgInternal", "usgGenerated", "usgSystem"},
                       stats.rows);
    account.row({viewer, 1, "demo.viewer", "Demo viewer", kEnglish, 0, nullptr, nullptr, 0, 0});
    account.row({operators, 2, nullptr, "Line operators", nullptr, 0, nullptr, nullptr, 0, 0});
    BulkInsert member(m_db, "_Users2Groups", {"u2g_usgID", "u2gUser_usgID"}, stats.rows);
    member.row({operators, viewer});
    // Some people log in: the demo viewer as the first technician, and the first two people of
    // the second crew with logins of their own (a login belongs to one resource).
    const auto bindLogin = [&](const QByteArray& AAccount, size_t APerson) {
        if (APerson < m_people.size())
            execNative(m_db, QStringLiteral("UPDATE Resources SET res_usgID='%1' WHERE resId='%2'")
                                 .arg(QLatin1String(AAccount), QLatin1String(m_people[APerson])));
    };
    bindLogin(viewer, 0);
    const size_t perCrew = m_crews.empty() ? 0 : m_people.size() / m_crews.size();
    for (size_t p = 0; m_crews.size() > 1 && p < 2 && p < perCrew; ++p) {
        const QByteArray id = "D000000000000000000000000000001" + QByteArray::number(p + 1);
        const QByteArray login = "demo.technician." + QByteArray::number(p + 1);
        account.row({id, 1, login, QStringLiteral("Technician 2.%1").arg(p + 1), kEnglish, 0, nullptr,
                     nullptr, 0, 0});
        member.row({operators, id});
        bindLogin(id, perCrew + p);
    }
    BulkInsert right(
        m_db, "CatItemRoleRight",
        {"crrID", "crr_cirId", "crr_usgID", "crrReadOnly", "crrHidden", "crrValidFrom", "crrValidTo"},
        stats.rows);
    if (!m_lines.empty()) {
        right.row({newId(), m_lines.front(), viewer, 0, 1, nullptr, nullptr});      // hidden for one user
        right.row({newId(), m_lines.back(), operators, 1, 0, kOpenStart, nullptr}); // read-only for a group
        right.row({newId(), m_lines.back(), viewer, 0, 1, kOpenStart, "2004-01-01 00:00:00.000"}); // expired
    }
    // Restricted statuses granted to the first crew on the first few machines: the five role flags off.
    BulkInsert grant(m_db, "Res2CatItemRole",
                     {"r2cId", "r2c_cirId", "r2c_resId", "r2cDefault", "r2cCoordinator", "r2cCoaction",
                      "r2cApproveStart", "r2cApproveFinish", "r2c_ttId", "r2c_tsitId"},
                     stats.rows);
    for (size_t n = 0; n < m_workNodes.size() && n < 3 && !m_crews.empty(); ++n)
        grant.row({newId(), m_workNodes[n], m_crews.front(), 0, 0, 0, 0, 0, 302001, 2});
    BulkInsert rate(m_db, "ResRate", {"rrId", "rr_resId", "rrRate", "rr_uomId", "rrValidFrom", "rrValidTo"},
                    stats.rows);
    int rateId = 0;
    for (const QByteArray& crew : m_crews)
        rate.row({++rateId, crew, 60.0, 2, kOpenStart, nullptr});
    for (size_t p = 0; p < m_people.size() && p < 50; ++p) {
        // The first technician's rate changed once: two periods that meet.
        if (p == 0) rate.row({++rateId, m_people[p], 30.0, 2, kOpenStart, "2022-01-01 00:00:00.000"});
        rate.row({++rateId, m_people[p], 35.0 + double(p % 5), 2,
                  p == 0 ? "2022-01-01 00:00:00.000" : kOpenStart, nullptr});
    }
    BulkInsert factor(m_db, "U2U", {"u2uId", "u2u_uomId", "u2uParent_uomId", "u2uFactor"}, stats.rows);
    factor.row({1, 13, 2, 60.0}); // 60 minutes an hour
    factor.row({2, 2, 7, 24.0});  // 24 hours a day
}

// Work types and their special reasons bound to the catalogue groups (one default type a group),
// and catalogue source rows to make new items from.
void Generator::workTypesAndSources() {
    BulkInsert workType(m_db, "WorkType", {"wrtID", "wrtPrevention", "wrtOrder"}, stats.rows);
    BulkInsert reason(m_db, "WorkTypeReason", {"worID", "wor_wrtID", "worSpecial"}, stats.rows);
    const char* typeNames[] = {"Repair", "Inspection", "Overhaul"};
    std::vector<QByteArray> types, reasons;
    for (int t = 0; t < 3; ++t) {
        const QByteArray id = newId();
        workType.row({id, t == 1 ? 1 : 0, t + 1});
        text(119, id, QStringLiteral("W%1").arg(t + 1), QLatin1String(typeNames[t]));
        types.push_back(id);
        const QByteArray why = newId();
        reason.row({why, id, 1});
        text(114, why, QStringLiteral("R%1").arg(t + 1),
             QStringLiteral("Special reason of %1").arg(typeNames[t]));
        reasons.push_back(why);
    }
    BulkInsert typeToGroup(m_db, "WorkType2Catg",
                           {"wt2catgID", "wt2catg_catgID", "wt2catg_wrtID", "wt2catgDefault"}, stats.rows);
    BulkInsert reasonToGroup(
        m_db, "WorkTypeReason2Catg",
        {"wor2catgID", "wor2catg_catgID", "wor2catg_worID", "wor2catgValidFrom", "wor2catgValidTo"},
        stats.rows);
    for (size_t g = 0; g < m_groups.size(); ++g) {
        for (size_t t = 0; t < types.size(); ++t)
            typeToGroup.row({newId(), m_groups[g], types[t], t == g % types.size() ? 1 : 0});
        reasonToGroup.row({newId(), m_groups[g], reasons[g % reasons.size()], kOpenStart, nullptr});
        reasonToGroup.row({newId(), m_groups[g], reasons[(g + 1) % reasons.size()], kOpenStart,
                           "2010-01-01 00:00:00.000"}); // no longer valid
    }
    BulkInsert source(m_db, "CatalogueSource",
                      {"catsrcId", "Zavedeno", "cat_cistId", "catCode", "catName3", "catDefault_ccId",
                       "catDefault_uomId", "cat_catgId", "catPrice", "catNote"},
                      stats.rows);
    for (int i = 0; i < 5; ++i)
        source.row({newId(), i == 0 ? 1 : 0, 1, QStringLiteral("SRC%1").arg(900000 + i),
                    QStringLiteral("Offered part %1").arg(i + 1), 3, 1,
                    m_groups.empty() ? QByteArray() : m_groups[size_t(i) % m_groups.size()], 10.0 * (i + 1),
                    QStringLiteral("From the supplier's list")});
}

void Generator::run(const DemoPlantSize& size) {
    codeLists();
    catalogue(size);
    taskItems(size);
    productionLines(size);
    // The plant as generated needs no supervisor's approval.
    execNative(m_db, QStringLiteral(
                         "UPDATE CatItemRoleLog SET cirlApprovedBy='Demo plant', cirlApprovedWhen=cirlWhen"
                         " WHERE cirlApprovedWhen IS NULL"));
    resources(size);
    partners(size);
    documents(size);
    // Drawn after the documents, so the rows above stay the same for a size and a seed.
    rightsAndRates();
    workTypesAndSources();
    tasks();
    documentLinks();
    project();
    templates();
    structureRules();
    nodeRegisters();
    itemRegisters();
    catalogueExtras();
    // Fixed keys only: the rows drawn above stay the same for a size and a seed.
    referenceLists();
}

// One request that no other document relates to becomes the plant's project (the documents stay as
// many): its production-line nodes are the lines, rows of structure 47101 under it.
void Generator::project() {
    kvsqlite::SqliteQuery free(
        m_db,
        "SELECT trId, trADate FROM Transactions WHERE tr_ttId=301010 AND trId NOT IN (SELECT e2e_eitID FROM "
        "EI2EI WHERE e2e_esuID BETWEEN 47000 AND 47999) AND trId NOT IN (SELECT e2eParent_eitID FROM EI2EI "
        "WHERE e2e_esuID BETWEEN 47000 AND 47999 AND e2eParent_eitID IS NOT NULL) ORDER BY trADocNo LIMIT 1",
        [](sqlite3* d, int) { throw SchemaError(QString::fromUtf8(sqlite3_errmsg(d))); });
    if (!free.step() || m_lines.empty()) return;
    const QByteArray id = free.text(0).toUtf8();
    const QString year = free.text(1).left(4);
    free.reset();
    kvsqlite::SqliteQuery retype(
        m_db, "UPDATE Transactions SET tr_ttId=307010, trADocNo=?2 WHERE trId=?1",
        [](sqlite3* d, int) { throw SchemaError(QString::fromUtf8(sqlite3_errmsg(d))); });
    retype.bind(1, id).bind(2, QStringLiteral("PRJ%1-0000001").arg(year)).run();
    for (Document& document : m_documents)
        if (document.id == id) document.type = 307010;
    for (const QByteArray& line : m_lines)
        m_e2e.row({newId(), line, id, nullptr, 47101, "2000-01-01 00:00:00.000", "2100-01-01 00:00:00.000",
                   nullptr});
}

// The tasks (the last components, of type 4, stand type 7) get a calendar-time frequency (in days,
// one of the time units) and a meter or measurement frequency (all seven types over the plant) read on the
// machine's first component, every second task generating its orders, resource assignments,
// measure definitions and meter readings on the reports of the meters; and the type rules.
void Generator::tasks() {
    BulkInsert component(m_db, "CatComponent",
                         {"ccId", "ccLangTextId", "cc_cistId", "cc_uomId", "ccIsUserRoot"}, stats.rows);
    BulkInsert allowed(m_db, "CatComponent2CatStructure", {"cc2cs_csId", "cc2cs_ccId"}, stats.rows);
    const QByteArray textId = newId();
    component.row({4, textId, 7, 1, 0});
    allowed.row({45001, 4});
    entity(textId, 430);
    text(100, textId, QStringLiteral("TASK"), QStringLiteral("Task"));
    // Calendar-time frequencies count in the time units (stand type 1): day, hour, minute.
    BulkInsert unitType(m_db, "UOMStandType", {"uomstId", "uomstLangTextID"}, stats.rows);
    const QByteArray timeText = "DE30000000000000000000000000A001";
    unitType.row({1, timeText});
    text(110, timeText, QStringLiteral("TIME"), QStringLiteral("Time"));
    BulkInsert timeUnit(m_db, "Uom2UomStandType", {"uom2uomstId", "uom2uomst_uomId", "uom2uomst_uomstId"},
                        stats.rows);
    for (int unit : {7, 2, 13})
        timeUnit.row({unit, unit, 1});
    BulkInsert frequency(m_db, "CirFrequency",
                         {"cirfId", "cirf_cirId", "cirfType", "cirfFrequency", "cirf_uomId", "cirfTolerance",
                          "cirfPriority", "cirfMetricsReadings_cirId"},
                         stats.rows);
    BulkInsert assignment(m_db, "Res2CatItemRole",
                          {"r2cId", "r2c_cirId", "r2c_resId", "r2cDefault", "r2cCoordinator", "r2cCoaction",
                           "r2cApproveStart", "r2cApproveFinish"},
                          stats.rows);
    BulkInsert measure(m_db, "TranMeasure", {"trmId", "trm_cirId", "trmMeasure_cirId", "trm_ttId"},
                       stats.rows);
    kvsqlite::SqliteQuery makeMeter(
        m_db,
        "UPDATE CatalogueItem SET catIsMetricsReadings=?2, catIsMeasurement=?3, catMetricsReadings_uomId=1"
        " WHERE catId=(SELECT cir_catId FROM CatItemRole WHERE cirId=?1)",
        [](sqlite3* d, int) { throw SchemaError(QString::fromUtf8(sqlite3_errmsg(d))); });
    const int calendar[] = {1, 2, 4}, meters[] = {3, 5, 6, 7};
    for (const auto& components : m_machineComponents) {
        if (components.size() < 2) continue;
        const QByteArray& task = components.back();
        const QByteArray& meter = components.front();
        const int t = int(m_tasks.size());
        m_tasks.push_back(task);
        const int meterType = meters[t % 4];
        makeMeter.bind(1, meter)
            .bind(2, meterType == 3 || meterType == 5 ? 1 : 0)
            .bind(3, meterType >= 6 ? 1 : 0);
        makeMeter.run();
        makeMeter.reset();
        frequency.row({newId(), task, calendar[t % 3], double(30 + pick(60)), 7, 3.0, 1 + pick(3), nullptr});
        frequency.row({newId(), task, meterType, meterType >= 6 ? 80.0 : 500.0, nullptr,
                       meterType >= 6 ? 5.0 : 50.0, 1 + pick(3), meter});
        if (!m_people.empty() && !m_crews.empty()) {
            assignment.row({newId(), task, m_people[pick(int(m_people.size()))], 1, 0, 0, 0, 0});
            assignment.row({newId(), task, m_crews[pick(int(m_crews.size()))], 0, 1, 0, 0, 0});
            if (t % 3 == 0)
                assignment.row({newId(), task, m_people[pick(int(m_people.size()))], 0, 0, 1, 0, 0});
        }
        measure.row({newId(), task, meter, t % 2 == 0 ? 301010 : 302001});
    }
    // The meters' reports carry growing readings; every tenth starts again from a reset.
    kvsqlite::SqliteQuery reports(
        // "+tr_ttId": the node's documents by the node's index, not every report by the type's (the
        // plant has no statistics yet).
        m_db, "SELECT trId FROM Transactions WHERE tr_cirId=?1 AND +tr_ttId=303001 ORDER BY trADate, trATime",
        [](sqlite3* d, int) { throw SchemaError(QString::fromUtf8(sqlite3_errmsg(d))); });
    kvsqlite::SqliteQuery reading(
        m_db, "UPDATE Transactions SET trMetricsReading=?2, trMetricsReadingReset=?3 WHERE trId=?1",
        [](sqlite3* d, int) { throw SchemaError(QString::fromUtf8(sqlite3_errmsg(d))); });
    for (const auto& components : m_machineComponents) {
        if (components.size() < 2) continue;
        reports.bind(1, components.front());
        std::vector<QByteArray> ids;
        while (reports.step())
            ids.push_back(reports.text(0).toUtf8());
        reports.reset();
        double value = 0;
        for (size_t i = 0; i < ids.size(); ++i) {
            const bool reset = i > 0 && i % 10 == 0;
            value = (reset ? 0.0 : value) + double(20 + pick(200));
            reading.bind(1, ids[i]).bind(2, value).bind(3, reset ? 1 : 0);
            reading.run();
            reading.reset();
        }
    }
    BulkInsert rule(m_db, "TranTypeRule",
                    {"ttrId", "ttrSuperior_ttId", "ttrInferior_ttId", "ttrInferior_tsitId",
                     "ttrBalCompleted_tsetId", "ttrBalIncompleted_tsetId", "ttrRowNo"},
                    stats.rows);
    const int rules[][3] = {{301010, 302010, 1}, {301010, 304010, 2}, {302001, 303001, 1},
                            {302010, 303010, 1}, {303001, 302001, 1}, {303001, 301010, 2},
                            {304010, 302010, 1}};
    int ruleId = 0;
    for (const auto& r : rules)
        rule.row({++ruleId, r[0], r[1], 0, 7, 1, r[2]});
}

// Links between documents of the kinds the editor writes, taken in turn, each between two
// neighbouring documents whose classes fit the kind; a child shares its parent's group status
// where the kind groups them (all but the source reports).
void Generator::documentLinks() {
    auto cls = [](int type) {
        return type / 1000 == 301 ? 1 : type / 1000 == 302 ? 2 : type / 1000 == 303 ? 3 : 0;
    };
    auto fits = [](int kind, int child, int parent) {
        switch (kind) {
        case 47004:
            return child == 3 && parent != 0;
        case 47005:
            return child == 2 && parent == 2;
        case 47007:
            return child == 2 && parent == 3;
        case 47008:
            return child == 1 && parent == 3;
        case 47009:
            return child != 2 && child != 0 && child == parent;
        case 47010:
            return child == 1 && parent != 0;
        default:
            return child != 0 && parent != 0;
        }
    };
    kvsqlite::SqliteQuery share(
        m_db, "UPDATE Transactions SET tr_tseId=?2 WHERE trId=?1",
        [](sqlite3* d, int) { throw SchemaError(QString::fromUtf8(sqlite3_errmsg(d))); });
    const int kinds[] = {47004, 47005, 47006, 47007, 47008, 47009, 47010};
    size_t next = 1;
    for (int k = 0; next < m_documents.size(); k = (k + 1) % 7) {
        size_t i = next;
        while (i < m_documents.size() &&
               !fits(kinds[k], cls(m_documents[i].type), cls(m_documents[i - 1].type)))
            ++i;
        if (i >= m_documents.size()) {
            next += 3; // no fitting pair left for this kind here: the next kind from further on
            continue;
        }
        const Document& parent = m_documents[i - 1];
        const Document& child = m_documents[i];
        m_e2e.row({newId(), child.id, parent.id, nullptr, kinds[k], kOpenStart, kOpenEnd, nullptr});
        if (kinds[k] != 47007 && kinds[k] != 47008) {
            share.bind(1, child.id).bind(2, parent.groupStatus);
            share.run();
            share.reset();
        }
        next = i + 3;
    }
}

// Two document-management templates (empty files) that make documents in a group of generated
// ones, bound to every third task.
void Generator::templates() {
    if (m_tasks.empty()) return;
    BulkInsert reg(m_db, "_NumReg", {"nrgID", "nrgPrefix", "nrgLenght", "nrgMinValue", "nrgDefault"},
                   stats.rows);
    const QByteArray registerId = newId();
    reg.row({registerId, "DMS", 9, 1, 0});
    BulkInsert group(m_db, "DMSDocGroup", {"dmsgID", "dmsgType", "dmsg_nrgId", "dmsg_dmsgID"}, stats.rows);
    const QByteArray generated = newId(), templateGroup = newId();
    group.row({generated, 3, registerId, nullptr});
    group.row({templateGroup, 1, registerId, generated});
    text(13, generated, QStringLiteral("GEN"), QStringLiteral("Generated documents"));
    text(13, templateGroup, QStringLiteral("TPL"), QStringLiteral("Templates"));
    BulkInsert document(m_db, "DMSDocument",
                        {"dmsdID", "dmsdFileName", "dmsd_dmsgID", "dmsdCurrVerNo", "dmsdCode", "dmsd_nrgId",
                         "dmsdCreated", "dmsdCreatedBy"},
                        stats.rows);
    BulkInsert version(m_db, "DMSDocVersion",
                       {"dmsvID", "dmsv_dmsdID", "dmsvVerNo", "dmsvRowState", "dmsvCheckedInSign",
                        "dmsvCheckedInDate", "dmsvFileSize"},
                       stats.rows);
    kvsqlite::SqliteQuery content(
        m_db, "UPDATE DMSDocVersion SET dmsvFileData=?2 WHERE dmsvID=?1",
        [](sqlite3* d, int) { throw SchemaError(QString::fromUtf8(sqlite3_errmsg(d))); });
    const char* names[] = {"Work instructions", "Inspection checklist"};
    std::vector<QByteArray> made;
    for (int t = 0; t < 2; ++t) {
        const QByteArray id = newId(), versionId = newId();
        entity(id, 7701);
        document.row({id, QStringLiteral("template%1.docx").arg(t + 1), templateGroup, 1,
                      QStringLiteral("DMS%1").arg(t + 1, 6, 10, QLatin1Char('0')), registerId, kOpenStart,
                      "Demo [demo]"});
        version.row({versionId, id, 1, 0, "Demo [demo]", kOpenStart, 0});
        content.bindBlob(2, QByteArray(4, '\0')); // an empty file: its length and no code
        content.bind(1, versionId);
        content.run();
        content.reset();
        text(15, id, QString(), QLatin1String(names[t]));
        made.push_back(id);
    }
    for (size_t t = 0; t < m_tasks.size(); t += 3)
        m_e2e.row({newId(), made[t / 3 % made.size()], m_tasks[t], nullptr, 1901, "2000-01-01 00:00:00.000",
                   kOpenEnd, nullptr});
}

// Which component types may hang under which, in the production-line structure and in an
// alternative one ("Maintenance areas", 45002) where the first machine of every line, with its
// components, is placed a second time at the top. Drawn last, so the rows above stay the same.
void Generator::structureRules() {
    BulkInsert structure(m_db, "CatStructure", {"csId", "csLangTextId", "cs_cstId", "csPrimary", "csOrder"},
                         stats.rows);
    const QByteArray textId = newId();
    structure.row({45002, textId, 0, 0, 2});
    // The structure belongs to the production-line group, as the primary one does.
    BulkInsert group(m_db, "EntityStruct", {"esuID", "esuGroup"}, stats.rows);
    group.row({45002, 450});
    text(102, textId, QStringLiteral("MA"), QStringLiteral("Maintenance areas"));
    BulkInsert allowed(m_db, "CatComponent2CatStructure", {"cc2cs_csId", "cc2cs_ccId"}, stats.rows);
    for (int cc = 1; cc <= 4; ++cc)
        allowed.row({45002, cc});
    BulkInsert rule(m_db, "CatComponentRule", {"ccr_csId", "ccrSuperior_ccId", "ccrInferior_ccId"},
                    stats.rows);
    const int rules[][2] = {{1, 2}, {2, 3}, {2, 4}};
    for (int csId : {45001, 45002})
        for (const auto& r : rules)
            rule.row({csId, r[0], r[1]});
    if (m_machineComponents.empty()) return;
    kvsqlite::SqliteQuery machineOf(
        m_db, "SELECT e2eParent_eitID FROM EI2EI WHERE e2e_eitID=?1 AND e2e_esuID=45001",
        [](sqlite3* d, int) { throw SchemaError(QString::fromUtf8(sqlite3_errmsg(d))); });
    const size_t perLine = m_machineComponents.size() / qMax<size_t>(1, m_lines.size());
    int row = 0;
    for (size_t m = 0; m < m_machineComponents.size(); m += qMax<size_t>(1, perLine)) {
        if (m_machineComponents[m].empty()) continue;
        machineOf.bind(1, m_machineComponents[m].front());
        if (!machineOf.step()) {
            machineOf.reset();
            continue;
        }
        const QByteArray machine = machineOf.text(0).toUtf8();
        machineOf.reset();
        const QByteArray position = newId();
        m_e2e.row(
            {position, machine, kTreeRootItem, nullptr, 45002, kOpenStart, kOpenEnd, QString::number(++row)});
        int c = 0;
        for (const QByteArray& component : m_machineComponents[m])
            m_e2e.row(
                {newId(), component, machine, position, 45002, kOpenStart, kOpenEnd, QString::number(++c)});
    }
}

// The number registers of new nodes, one default per component type (lines "NL", machines "NM",
// components "NC", tasks "NT"), and lines allowed at the top of the production-line structure.
// Drawn after everything else, so the plant above stays the same for a size and a seed.
void Generator::nodeRegisters() {
    BulkInsert table(m_db, "_Tables", {"tblID", "tblName", "tblPrefix"}, stats.rows);
    const QByteArray tableId = newId(), definitionId = newId();
    table.row({tableId, "CatItemRole", "cir"});
    BulkInsert definition(m_db, "_NumRegDefinition",
                          {"nrdID", "nrd_tblID", "nrdNRFieldName", "nrdType", "nrdDVFieldName"}, stats.rows);
    definition.row({definitionId, tableId, "cirCode", 1, "cir_ccId"});
    BulkInsert reg(m_db, "_NumReg",
                   {"nrgID", "nrg_nrdID", "nrgPrefix", "nrgLenght", "nrgMinValue", "nrgDefault", "nrgClosed",
                    "nrgIsReadOnly", "nrgDecompValInt"},
                   stats.rows);
    const char* kinds[] = {"L", "M", "C", "T"};
    for (int cc = 1; cc <= 4; ++cc) {
        const QByteArray id = newId();
        reg.row(
            {id, definitionId, QStringLiteral("N%1").arg(QLatin1String(kinds[cc - 1])), 6, 1, 1, 0, 0, cc});
        text(23, id, QString(), QStringLiteral("Nodes %1").arg(QLatin1String(kinds[cc - 1])));
    }
    BulkInsert rule(m_db, "CatComponentRule", {"ccr_csId", "ccrSuperior_ccId", "ccrInferior_ccId"},
                    stats.rows);
    rule.row({45001, nullptr, 1});
}

// The demo's items numbered in their component's default register of the seed (components "CAT",
// tasks "TSK"); components and tasks are the kinds of catalogue items.
void Generator::itemRegisters() {
    const char* componentsRegister = "5EAC000000000000000000000000R003";
    const char* tasksRegister = "5EAC000000000000000000000000R004";
    execNative(m_db, QStringLiteral("UPDATE CatalogueItem SET cat_nrgId='%1' WHERE catDefault_ccId=3")
                         .arg(QLatin1String(componentsRegister)));
    execNative(m_db, QStringLiteral("UPDATE CatalogueItem SET cat_nrgId='%1' WHERE catDefault_ccId=4")
                         .arg(QLatin1String(tasksRegister)));
    execNative(m_db, QStringLiteral("UPDATE CatComponent SET ccIsCatalogueItem=1 WHERE ccId IN(3,4)"));
}

bool tableIsEmpty(sqlite3* db, const char* table) {
    return integerOf(db, QByteArray("SELECT COUNT(*) FROM ").append(table).constData(), 0) == 0;
}

// The code lists a plant fills once and rarely changes: item and structure types, item and
// internal statuses, subject types and the kinds of a subject's link to an item, cost centres and
// the documents that stay locked in a status. A list something else filled already is left alone.
void Generator::referenceLists() {
    struct Entry {
        const char* shortcut;
        const char* name;
    };
    // A code list of numbered rows whose texts hang on a text key (AFirst: the first number).
    auto numbered = [&](const char* table, const QStringList& columns, int type, int first,
                        std::initializer_list<Entry> entries, const char* keyPrefix, bool flag = false) {
        if (!tableIsEmpty(m_db, table)) return;
        BulkInsert rows(m_db, table, columns, stats.rows);
        int n = first;
        for (const Entry& e : entries) {
            const QByteArray key = fixedKey(keyPrefix, n);
            if (flag)
                rows.row({n, key, n == first ? 1 : 0});
            else
                rows.row({n, key});
            text(type, key, QLatin1String(e.shortcut), QLatin1String(e.name));
            ++n;
        }
    };
    numbered("CatItemUserType", {"ciutId", "ciutLangTextId"}, 106, 1,
             {{"SP", "Spare part"}, {"CONS", "Consumable"}, {"TOOL", "Tool"}}, "DE31");
    // Type 0 is the primary structure's own (the list shows the user's types from 1).
    numbered("CatStructureType", {"cstId", "cstLangTextID"}, 103, 0,
             {{"PRIM", "Primary structure"}, {"ELEC", "Electrical"}, {"PIPE", "Piping"}}, "DE32");
    numbered("ResStructureType", {"rstId", "rstLangTextID"}, 120, 0,
             {{"PRIM", "Primary structure"}, {"SHIFT", "Shifts"}}, "DE33");
    // The partners are suppliers (1) and service companies (5); suppliers' items are listed.
    if (tableIsEmpty(m_db, "SubStandType")) {
        BulkInsert rows(m_db, "SubStandType", {"substId", "substLangTextId", "substCatalogue"}, stats.rows);
        const Entry entries[] = {{"SUPP", "Supplier"},
                                 {"PROD", "Producer"},
                                 {"CUST", "Customer"},
                                 {"OWN", "Own plant"},
                                 {"SERV", "Service company"}};
        for (int n = 1; n <= 5; ++n) {
            const QByteArray key = fixedKey("DE34", n);
            rows.row({n, key, n <= 2 ? 1 : 0});
            text(116, key, QLatin1String(entries[n - 1].shortcut), QLatin1String(entries[n - 1].name));
        }
    }
    numbered("Sub2CatType", {"s2ctId", "s2ctLangTextId"}, 117, 1,
             {{"PROD", "Producer"}, {"SUPP", "Supplier"}, {"SERV", "Service"}}, "DE35");
    // Lists keyed by the text key itself.
    auto keyed = [&](const char* table, const char* key, int type, std::initializer_list<Entry> entries,
                     const char* keyPrefix) {
        if (!tableIsEmpty(m_db, table)) return;
        BulkInsert rows(m_db, table, {QLatin1String(key)}, stats.rows);
        int n = 0;
        for (const Entry& e : entries) {
            const QByteArray id = fixedKey(keyPrefix, ++n);
            rows.row({id});
            text(type, id, QLatin1String(e.shortcut), QLatin1String(e.name));
        }
    };
    keyed("CatStatus", "catsId", 107, {{"USE", "In use"}, {"OBS", "Obsolete"}, {"BLK", "Blocked"}}, "DE36");
    keyed("CostCentre", "cocId", 118,
          {{"CC100", "Production"}, {"CC200", "Maintenance"}, {"CC300", "Logistics"}}, "DE37");
    keyed("StatusInt", "stiId", 126,
          {{"WAIT", "Waiting for parts"}, {"WORK", "In progress"}, {"CHK", "Checked"}}, "DE38");
    // A merged downtime and a cancelled order stay as they are.
    if (tableIsEmpty(m_db, "TranActionException")) {
        BulkInsert rows(m_db, "TranActionException",
                        {"tactId", "tact_ttID", "tact_tsitId", "tact_tsetId", "tactUpdate", "tactDelete"},
                        stats.rows);
        rows.row({1, 305010, 2, 0, 0, 0});
        rows.row({2, 302001, 1, 9, 1, 0});
    }
}

// Alternative groups of every third item (the next sub-group, never the item's own), the first
// sub-group hidden from the demo viewer and the second shown to him, and a default producer of
// every second item. Drawn last, so the plant above stays the same for a size and a seed.
void Generator::catalogueExtras() {
    if (m_items.empty() || m_groups.empty()) return;
    kvsqlite::SqliteQuery groupOf(
        m_db, "SELECT cat_catgId FROM CatalogueItem WHERE catId=?1",
        [](sqlite3* d, int) { throw SchemaError(QString::fromUtf8(sqlite3_errmsg(d))); });
    BulkInsert alternative(m_db, "Catg2Cat", {"c2cID", "c2c_catId", "c2c_catgId"}, stats.rows);
    for (size_t i = 0; i < m_items.size(); i += 3) {
        groupOf.bind(1, m_items[i]);
        const QByteArray own = groupOf.step() ? groupOf.text(0).toUtf8() : QByteArray();
        groupOf.reset();
        const auto at = std::find(m_groups.begin(), m_groups.end(), own);
        const size_t next = at == m_groups.end() ? i : size_t(at - m_groups.begin()) + 1;
        const QByteArray group = m_groups[next % m_groups.size()];
        if (group != own) alternative.row({newId(), m_items[i], group});
    }
    BulkInsert visibility(m_db, "Catg2Usg", {"c2uID", "c2u_catgId", "c2u_usgID", "c2uEditable", "c2uVisible"},
                          stats.rows);
    const QByteArray viewer = "D0000000000000000000000000000001";
    visibility.row({newId(), m_groups.front(), viewer, 0, 0});
    if (m_groups.size() > 1) visibility.row({newId(), m_groups[1], viewer, 0, 1});
    if (m_partners.empty()) return;
    BulkInsert producer(m_db, "Sub2Cat", {"s2cId", "s2c_subId", "s2c_catId", "s2c_s2ctId", "s2cDefault"},
                        stats.rows);
    for (size_t i = 0; i < m_items.size(); i += 2)
        producer.row({newId(), m_partners[i / 2 % m_partners.size()], m_items[i], 1, 1});
}

} // namespace

DemoPlantSize DemoPlantSize::tiny() {
    return {};
}

DemoPlantSize DemoPlantSize::medium() {
    DemoPlantSize s;
    s.lines = 10;
    s.machinesPerLine = 50;
    s.componentsPerMachine = 9;
    s.resourceCrews = 10;
    s.peoplePerCrew = 10;
    s.catalogueGroups = 20;
    s.locations = 10;
    s.catalogueItems = 5000;
    s.taskItems = 200;
    s.partners = 200;
    s.documents = 50000;
    return s;
}

DemoPlantSize DemoPlantSize::large() {
    DemoPlantSize s;
    s.lines = 100;
    s.machinesPerLine = 100;
    s.componentsPerMachine = 9;
    s.resourceCrews = 50;
    s.peoplePerCrew = 20;
    s.catalogueGroups = 100;
    s.locations = 50;
    s.catalogueItems = 50000;
    s.taskItems = 2000;
    s.partners = 2000;
    s.documents = 1000000;
    s.firstYear = 2016;
    s.years = 10;
    return s;
}

namespace {

QByteArray textOf(sqlite3* db, const char* sql) {
    auto query = kvsqlite::SqliteQuery::tryPrepare(db, sql);
    return query.valid() && query.step() ? query.text(0).toUtf8() : QByteArray();
}

// The connection's settings while the plant goes in, put back afterwards.
// (The connection keeps temporary data in memory: every insert runs the tables'
// triggers, and the statement journal of each would otherwise go to a file.)
// - A write-ahead log would take every page of the plant twice (into the log, then
//   into the file); a rollback journal keeps only the pages the file had before,
//   which for a new database are few.
// - A page cache of about 512 MB keeps most index pages (random keys) in memory.
class BulkLoadSettings {
public:
    explicit BulkLoadSettings(sqlite3* db)
        : m_db(db), m_cacheSize(integerOf(db, "PRAGMA cache_size", -2000)),
          m_journalMode(textOf(db, "PRAGMA journal_mode")) {
        execNative(db, QStringLiteral("PRAGMA cache_size=-524288"));
        // Another connection on the file keeps the log: then the load simply runs with it.
        if (m_journalMode.compare("wal", Qt::CaseInsensitive) == 0)
            sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    }
    ~BulkLoadSettings() {
        sqlite3_exec(m_db, QByteArray("PRAGMA cache_size=" + QByteArray::number(m_cacheSize)).constData(),
                     nullptr, nullptr, nullptr);
        if (!m_journalMode.isEmpty() && textOf(m_db, "PRAGMA journal_mode") != m_journalMode.toLower())
            sqlite3_exec(m_db, QByteArray("PRAGMA journal_mode=" + m_journalMode).constData(), nullptr,
                         nullptr, nullptr);
    }
    BulkLoadSettings(const BulkLoadSettings&) = delete;
    BulkLoadSettings& operator=(const BulkLoadSettings&) = delete;

private:
    sqlite3* m_db;
    qint64 m_cacheSize;
    QByteArray m_journalMode;
};

} // namespace

DemoPlantStats generateDemoPlant(sqlclient::Connection& conn, const DemoPlantSize& size, quint64 seed) {
    sqlite3* db = nativeHandle(conn);
    DemoPlantStats stats;
    {
        BulkLoadSettings settings(db);
        conn.execute(QStringLiteral("BEGIN TRANSACTION"));
        // Rolled back when anything fails; an error of the rollback itself is dropped (the first
        // error is the one to report).
        kvp::ScopeExit rollback([&] {
            if (conn.transactionCount() > 0) conn.execute(QStringLiteral("ROLLBACK TRANSACTION"));
        });
        Generator generator(db, seed);
        generator.run(size);
        conn.execute(QStringLiteral("COMMIT TRANSACTION"));
        stats = generator.stats;
        rollback.release();
    }
    // Statistics for the plant's sizes: without them the planner guesses and picks
    // scans for the lists over documents and the tree.
    execNative(db, QStringLiteral("ANALYZE"));
    return stats;
}

} // namespace schema
