#pragma once
// What the production-line viewers share: the date at which positions are shown, the columns their
// main dataset must bring, the turning of a position key into its node, and the three commands
// that start a request, an order or a report from the selected task nodes.
#include "domain/assets/kvBaseDnDViewer.h"

#include <memory>
#include <QDate>

namespace kv {

class TkvProdLineStack;

class TfrmProdLineBaseViewer : public TfrmBaseDnDViewer {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmProdLineBaseViewer(QWidget* AParent = nullptr);
    ~TfrmProdLineBaseViewer() override;

    // ---- Documents from the selection (kvProdLineDocumentCommands.cpp).
    void Initialize(TkvParams* AParams) override;
    void UpdateFormActions() override;
    void HandleNotify(const QString& AEvent, QObject* AParam, bool& AHandled) override;
    bool BeforeCallForm(const QString& AFormName, quint8 AKind, bool& AHandled,
                        IkvFormParamsHandler* AParamsHandler, TkvParams* AParams, QWidget* AControl,
                        kvdata::Field* AField) override;
    // Calls the document form of ACallName ("fwdReqTr", "fwdOrdTr", "fwdRepTr") with the selected
    // task nodes; nothing while the document stack of this viewer still holds nodes.
    void CreateDocumentFromSelection(const QString& ACallName);
    // One node as "DirectTreeCirID", several through the document stack as "DirectTreeStack".
    void FillDocumentCallParams(IkvFormParamsHandler* AParamsHandler);
    TkvProdLineStack* DocumentStack() const { return m_documentStack.get(); }

    // The day at which the viewer shows positions; today here.
    virtual QDate GetValidityDate() const { return QDate::currentDate(); }
    // The main dataset must bring "cc_cistId".
    bool ValidateMainDataSet(kvdata::DataSet* ADataSet) override;

    // The node a position places; Null for Null or an unknown position.
    static QVariant PositionToCir(const QVariant& APosition);

protected:
    // Names every field of AFields missing from ADataSet in one message; false when any is.
    static bool RequireFields(kvdata::DataSet* ADataSet, const QStringList& AFields);

private:
    std::unique_ptr<TkvProdLineStack> m_documentStack;
    std::unique_ptr<QObject> m_callingControl; // stands for the calling control of a document call
    QVariantList m_selectedKeys;
    bool m_report = false;
    bool m_documentCall = false; // inside CreateDocumentFromSelection
};

} // namespace kv
