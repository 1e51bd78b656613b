#pragma once
// The items of the multi-selection stacks. Both kinds answer ItemId() with the key of what they
// stand for (a node, a catalogue item), so a form that serves both reads it the same way.
#include <memory>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

namespace kvdata {
class DataSet;
}

namespace kv {

class TkvStackItem : public QObject {
    Q_OBJECT
public:
    virtual QString ItemId() const = 0;
};

// One row of the production-line stack: a node, or the node of a document.
class TkvProdLineItem : public TkvStackItem {
    Q_OBJECT
public:
    ~TkvProdLineItem() override;
    static std::unique_ptr<TkvProdLineItem> CreateForNode(const QString& ACirID, const QDateTime& ADate);
    // Reads the document's node, type and date and opens its copy.
    static std::unique_ptr<TkvProdLineItem> CreateForTransaction(const QString& ATrID);
    // A linked sibling added with AMain's node; with a document it carries its own copy of it.
    static std::unique_ptr<TkvProdLineItem> CreateSibling(const QString& ACirID, const QVariant& ATrID,
                                                          const QDateTime& ADate);
    QString ItemId() const override { return CirId; }

    QString CirId;
    bool IsMain = true;
    QVariant TrId;
    QVariant TtId;
    bool InUse = false;
    std::unique_ptr<kvdata::DataSet> TranCopy; // the document's row, open while the item lives
    QDateTime ValidityDate;
    const TkvProdLineItem* MainItem = nullptr; // compared by identity only

private:
    TkvProdLineItem();
    void OpenTranCopy();
};

// One picked catalogue item.
class TkvCatStackItem : public TkvStackItem {
    Q_OBJECT
public:
    explicit TkvCatStackItem(const QString& ACatID) : CatId(ACatID) {}
    QString ItemId() const override { return CatId; }
    QString CatId;
};

// One picked resource.
class TkvResourceStackItem : public TkvStackItem {
    Q_OBJECT
public:
    explicit TkvResourceStackItem(const QVariant& AResID) : ResId(AResID) {}
    QString ItemId() const override { return ResId.toString(); }
    QVariant ResId;
};

} // namespace kv
