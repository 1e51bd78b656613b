#pragma once
// Fixtures shared by the dataset tests: a small table of people, an event log
// that records every dataset event and state notification, and a resolver that
// records the changes it is asked to write.
#include "platform/data/DataSet.h"
#include "platform/data/VectorRowProvider.h"

#include <memory>
#include <QStringList>
#include <stdexcept>

namespace kvdata::test {

inline QVariant null() {
    return nullValue();
}

// ID int (key), Name varchar(30), Active bit, Salary money, Dept int.
inline std::shared_ptr<VectorRowProvider> peopleProvider() {
    auto p = std::make_shared<VectorRowProvider>();
    p->columns = {makeColumn("ID", "int", 0, "Person", true), makeColumn("Name", "varchar", 30, "Person"),
                  makeColumn("Active", "bit", 0, "Person"), makeColumn("Salary", "money", 0, "Person"),
                  makeColumn("Dept", "int", 0, "Person")};
    p->rows = {
        {1, QString("Anna"), true, 1200.5, 10},   {2, QString("bert"), false, 900.0, 20},
        {3, QString("Carla"), true, null(), 10},  {4, QString("Dieter"), true, 1500.0, 30},
        {5, QString("Berta"), false, 1100.0, 20},
    };
    return p;
}

// Rows generated on demand: ID = index + 1, Name = "Row <n>".
inline std::shared_ptr<GeneratedRowProvider> generatedProvider(qint64 rows) {
    return std::make_shared<GeneratedRowProvider>(
        QVector<sqlclient::ColumnInfo>{makeColumn("ID", "int", 0, "Big", true),
                                       makeColumn("Name", "varchar", 40, "Big")},
        rows, [](qint64 i, Row& row) {
            row[0] = int(i + 1);
            row[1] = QStringLiteral("Row %1").arg(i + 1);
        });
}

// Records every event of a dataset in order, and the state notifications as
// "state:<state>".
class EventLog : public DataLink {
public:
    explicit EventLog(DataSet& ds) : m_ds(ds) {
        auto rec = [this](const char* name) { return [this, name](DataSet&) { entries << name; }; };
        ds.beforeOpen = rec("BeforeOpen");
        ds.afterOpen = rec("AfterOpen");
        ds.beforeClose = rec("BeforeClose");
        ds.afterClose = rec("AfterClose");
        ds.beforeInsert = rec("BeforeInsert");
        ds.afterInsert = rec("AfterInsert");
        ds.beforeEdit = rec("BeforeEdit");
        ds.afterEdit = rec("AfterEdit");
        ds.beforePost = rec("BeforePost");
        ds.afterPost = rec("AfterPost");
        ds.beforeCancel = rec("BeforeCancel");
        ds.afterCancel = rec("AfterCancel");
        ds.beforeDelete = rec("BeforeDelete");
        ds.afterDelete = rec("AfterDelete");
        ds.beforeScroll = rec("BeforeScroll");
        ds.afterScroll = rec("AfterScroll");
        ds.beforeRefresh = rec("BeforeRefresh");
        ds.afterRefresh = rec("AfterRefresh");
        ds.onNewRecord = rec("OnNewRecord");
        ds.addLink(this);
    }
    ~EventLog() override { m_ds.removeLink(this); }
    void dataEvent(DataSet& ds, const DataEvent& e) override {
        if (e.kind == DataEvent::Kind::StateChange)
            entries << QStringLiteral("state:%1").arg(stateName(ds.state()));
    }
    static QString stateName(DataSetState s) {
        switch (s) {
        case DataSetState::Inactive:
            return "inactive";
        case DataSetState::Browse:
            return "browse";
        case DataSetState::Edit:
            return "edit";
        case DataSetState::Insert:
            return "insert";
        default:
            return "other";
        }
    }
    QString take() {
        QString s = entries.join(QLatin1Char(' '));
        entries.clear();
        return s;
    }
    QStringList entries;

private:
    DataSet& m_ds;
};

// Records the changes; raises when `failWith` is set.
class RecordingResolver : public Resolver {
public:
    void apply(const RowChange& change) override {
        if (!failWith.isEmpty()) throw std::runtime_error(failWith.toStdString());
        changes.append(change);
    }
    bool refreshRow(const RowChange& change, Row& row) override {
        if (!refreshWith) return false;
        row = change.newValues;
        refreshWith(row);
        return true;
    }
    QVector<RowChange> changes;
    QString failWith;
    std::function<void(Row&)> refreshWith;
};

// An open dataset over the people table.
struct People {
    People() {
        ds.setProvider(provider);
        ds.setResolver(resolver);
    }
    std::shared_ptr<VectorRowProvider> provider = peopleProvider();
    std::shared_ptr<RecordingResolver> resolver = std::make_shared<RecordingResolver>();
    DataSet ds{QStringLiteral("People")};
    QStringList names() {
        QStringList out;
        ds.first();
        while (!ds.eof()) {
            out << ds.fieldByName("Name").asString();
            ds.next();
        }
        return out;
    }
};

} // namespace kvdata::test
