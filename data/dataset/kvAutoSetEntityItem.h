#pragma once
// Writes the EntityItem row of a domain record whose key is the EntityItem key:
// inserted when the record's insert is posted, stamped when an edit is posted,
// deleted before the record is deleted. Owned by its dataset component.
#include <memory>
#include <QString>

namespace kvdata {
class DataSet;
}

namespace kv {

class TkvAutoSetEntityItem {
public:
    // ADataSet: the back-end dataset of the owning component (not owned).
    explicit TkvAutoSetEntityItem(kvdata::DataSet* ADataSet);
    ~TkvAutoSetEntityItem();
    TkvAutoSetEntityItem(const TkvAutoSetEntityItem&) = delete;
    TkvAutoSetEntityItem& operator=(const TkvAutoSetEntityItem&) = delete;

    void SetEntity(const QString& AEntityID, const QString& AKeyFieldName);
    bool IsActive() const { return m_active; }
    const QString& EntityID() const { return m_entityID; }
    const QString& KeyFieldName() const { return m_keyFieldName; }
    // The text of the record's key field.
    QString GetKey() const;
    void WriteAfterPost();
    void DeleteBeforeDelete();

private:
    void Run(const QString& ASQL);
    kvdata::DataSet& StatementDataSet();

    bool m_active = false;
    kvdata::DataSet* m_dataSet;
    QString m_entityID;
    QString m_keyFieldName;
    std::unique_ptr<kvdata::DataSet> m_statement; // made on first use
};

} // namespace kv
