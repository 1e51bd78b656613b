#pragma once
// A demo plant for the embedded database: production lines with machines and
// their components in the production-line structure (45001), resources in the
// resource tree (46001), catalogue items with groups and storage locations, task
// items with their related tasks, partners, and documents (requests, orders,
// reports, downtimes) spread over years; tasks with frequencies, assignments and
// measures, linked documents, type rules and document templates. Everything
// follows from the seed, so a size and a seed always give the same plant. Rows are
// bulk-loaded through prepared native statements inside one transaction; the
// database's triggers keep EntityReferences, the node log and the documents' group
// statuses as for any other writer.
#include "platform/sqlclient/SqlClient.h"
#include <QString>

namespace schema {

struct DemoPlantSize {
    int lines = 2;
    int machinesPerLine = 2;
    int componentsPerMachine = 2;
    int resourceCrews = 2;
    int peoplePerCrew = 3;
    int catalogueGroups = 3; // top groups, each with three sub-groups
    int locations = 2;       // stores, each with four shelves
    int catalogueItems = 20;
    int taskItems = 10; // the catalogue's tasks: each kind of task once on the tiny plant
    int partners = 5;
    int documents = 40;
    int firstYear = 2021;
    int years = 3;

    int nodes() const { return lines * (1 + machinesPerLine * (1 + componentsPerMachine)); }

    static DemoPlantSize tiny();   // a test fixture: 14 nodes, 40 documents
    static DemoPlantSize medium(); // about 5,000 nodes and 50,000 documents
    static DemoPlantSize large();  // 100,100 nodes and 1,000,000 documents
};

struct DemoPlantStats {
    qint64 rows = 0; // rows the generator inserted (trigger rows not counted)
    qint64 nodes = 0;
    qint64 documents = 0;
};

// Fills a database made by createSchema; raises SchemaError and rolls back on failure.
DemoPlantStats generateDemoPlant(sqlclient::Connection& conn, const DemoPlantSize& size, quint64 seed);

// The fixed item every top position of the production-line tree hangs under.
inline constexpr const char* kTreeRootItem = "E68277CAD2BC47DEBF75ED65E2C7C73A";

} // namespace schema
