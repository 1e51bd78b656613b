#pragma once
// The list of catalogue items ("TfrmCatItemViewer"): the generic viewer with a cascade delete,
// a copy of the focused item, the selection returned into a caller's catalogue stack, a new item
// made from a catalogue source row, the focused item on a web map, and a mass update of eleven
// columns (a new default component renumbers the items' nodes in one transaction).
#include "forms/viewer/kvMassUpdateViewer.h"

#include <memory>
#include <QPointer>
#include <QWidget>

namespace kv {

class TfrmCatItemViewer : public TfrmBaseMassUpdateViewer {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmCatItemViewer(QWidget* AParent = nullptr);
    ~TfrmCatItemViewer() override;

    void Initialize(TkvParams* AParams) override;
    bool ReturnValue(IkvAbstractData* ASource, const QString& AFieldName, bool ACheck) override;
    void HandleNotify(const QString& AEvent, QObject* AParam, bool& AHandled) override;
    void GetNewRecordParams(TkvParams* AParams, bool ANewRecord) override;
    bool ValidateMainDataSet(kvdata::DataSet* ADataSet) override;
    void RecordChanged() override;
    // The enabled states of the five commands, and the return of the focused item when called.
    void UpdateCatalogueActions();

    // The web map address of the focused item; empty without both coordinates.
    QString MapUrl();

protected:
    void UpdateFormActions() override;
    void MassUpdate(const QString& AFieldName, const QString& AKeys) override;
    bool IsMassUpdateField(const QString& AFieldName) override;

private:
    IkvAction* Action(const char* AName) const;
    bool EditFormHasChanges();
    void CascadeDelete();
    void CopyInsert();
    void ReturnValues();
    void CreateFromSource();
    // Asks the value of AFieldName; false when the user cancelled.
    bool AskMassUpdateValue(const QString& AFieldName, const QString& AKeys, QVariant& AValue);
    // The statements of one mass update, in one transaction; false when one failed (rolled back).
    bool WriteMassUpdate(const QString& AFieldName, const QString& AKeys, const QVariant& AValue,
                         const QString& ARegister);

    // Stands as the calling control of the source list: a widget, as the form call keeps only those.
    std::unique_ptr<QWidget> m_marker;
    QPointer<QObject> m_stack; // the caller's catalogue stack
    QVariant m_requestedComponent;
    QVariant m_requestedStandType;
    QVariant m_sourceKey;
    bool m_copying = false;
};

} // namespace kv
