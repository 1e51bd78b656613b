#pragma once
// The layout storage of a form: numbered layout stores with the properties registered per kind
// of component (grid views and their columns, tree lists, sizes, named properties), kept in
// _PropertyStore as a personal row per user and a default row per object group, and exported
// to / imported from ".stg" files. A blob this program cannot read is reported once and
// ignored; it stays in the database until the user saves a layout over it.
#include "core/interfaces/kvFixedKeys.h"
#include "forms/layout/kvFormLayoutStore.h"
#include "forms/stores/kvPropertiesStore.h"

#include <functional>
#include <QList>
#include <QPointer>

namespace kvgrid {
class RecordView;
}

namespace kv {

class TkvGrid;
class TkvTreeList;
class TkvDBPivotGrid;

class TkvFormStorage : public TkvStorage, public IkvFormLayoutStore {
    Q_OBJECT
public:
    // AForm may be nullptr; its registered form name gives the form id.
    explicit TkvFormStorage(QWidget* AForm, const QString& AFormName = QString());

    QString FormID() const { return m_formID; }

    // ---- Registration (a component twice in one store raises the duplication error).
    void AddGridView(TkvGrid* AGrid, int AIndex = 0);
    void AddRecordView(kvgrid::RecordView* AView, int AIndex = 0, const QStringList& ARepositoryBound = {});
    void AddTreeList(TkvTreeList* ATreeList, int AIndex = 0);
    void AddPivotGrid(TkvDBPivotGrid* APivotGrid, int AIndex = 0);
    void AddSize(QObject* AComponent, int AIndex = 0);
    void AddProperties(QObject* AComponent, const QStringList& ANames, int AIndex = 0);
    void AddComponent(QObject* AComponent, int AIndex = 0);
    // The component's print link (made when missing; nothing without an owner form) with its
    // page, title, header and footer settings.
    void AddPrintLink(QObject* AComponent, int AIndex = 0);

    // ---- _PropertyStore. Save and Load never raise: they report through the message hook
    // and answer false (LastError() tells why); Delete raises database errors.
    bool Save(const QString& AObjectID, int AIndex, const QString& ACondition);
    bool Load(const QString& AObjectID, int AIndex, const QString& ACondition);
    bool HasStoredLayout(const QString& AObjectID, int AIndex, const QString& ACondition);
    QString LastError() const { return m_lastError; }

    // ---- ".stg" files: one row per store, in index order. Without a name the user chooses the
    // file (the file-name prompter); a cancel does nothing and answers false.
    bool ExportToFile() override;
    bool ImportFromFile() override;
    bool ExportToFile(const QString& AFileName);
    bool ImportFromFile(const QString& AFileName);

    // IkvFormLayoutStore (what the form bases call).
    int StoreCount() const override { return GetStoreCount(); }
    void LoadStore(const QString& AObjectID, int AIndex, const QString& ACondition) override {
        Load(AObjectID, AIndex, ACondition);
    }
    void SaveStore(const QString& AObjectID, int AIndex, const QString& ACondition) override {
        Save(AObjectID, AIndex, ACondition);
    }
    void DeleteStore(const QString& AObjectID, int AIndex, const QString& ACondition) override;

    // Installs this storage as the maker the form bases ask for their layout store.
    static void Install();

private:
    bool IsDefaultEditor() const;
    // The blob of the row a load takes (personal, own group default, system default).
    bool ChooseRow(const QString& AObjectID, int AIndex, const QString& ACondition, bool AProbe,
                   QVariant& AValue);
    // Applies a blob to a store with the deferred record-view layouts; false when unreadable.
    TkvBlobState ApplyBlob(int AIndex, const QByteArray& ABlob);
    // ApplyBlob with the report of an unreadable blob (once per blob and place).
    bool RestoreStore(int AIndex, const QByteArray& ABlob, const QString& AWhat);
    void Hook(TkvStoreHookMode AMode, QObject* AComponent, QVariantMap& ARecord);
    TkvPropertiesStore* Store(int AIndex);
    void Fail(const QString& AMessage);

    QPointer<QWidget> m_form;
    QString m_formID;
    QString m_lastError;
    // Record-view and chart layouts read from "after" records, applied once the whole store is
    // restored.
    QList<std::pair<QPointer<QObject>, QByteArray>> m_deferred;
};

} // namespace kv
