#pragma once
// The production-line stack: the nodes (and documents' nodes) a user picks for the form that
// created it. The items live in the one "Multi selection" window of the kind, which belongs to
// one owner form at a time: a stack whose owner is not the current one sees nothing and adds
// nothing until the window closes.
#include "domain/common/kvStack.h"

#include <QDateTime>
#include <QPointer>
#include <QVariant>

class QWidget;

namespace kv {

class IkvActionNotify;
class TkvMultiSelectionWindow;
class TkvProdLineItem;

class TkvProdLineStack : public QObject, public IkvStack {
    Q_OBJECT
public:
    // AOwner: the form that creates and frees the stack. ANoNorm: a window without Norm and Unit.
    TkvProdLineStack(QObject* AOwner, bool ANoNorm);
    // Closes the window when this stack owns it, so that no window outlives its owner.
    ~TkvProdLineStack() override;

    bool IsOwner() const;
    int Count() const override;
    QObject* Item(int AIndex) const override;
    TkvProdLineItem* NodeItem(int AIndex) const;
    void Delete(int AIndex) override;
    void Close() override;
    void SetModalOwner(IkvActionNotify* AForm);
    void AddNode(const QVariant& ACirID, bool AWithSiblings, const QDateTime& ADate);
    void AddTransaction(const QVariant& ATrID, bool AWithSiblings);

    // The window of the kind (nullptr while none is open) and its current owner.
    static TkvMultiSelectionWindow* Window();
    static QObject* CurrentOwner();

private:
    void ShowWindow();
    int IndexOfNode(const QVariant& ACirID) const;
    int IndexOfTransaction(const QVariant& ATrID) const;
    bool UnderPhantom(const QString& ACirID, const QDateTime& ADate) const;
    bool FocusListedNode(const QVariant& ACirID, const QDateTime& ADate);
    void AddLinkedSiblings(TkvProdLineItem* AMain, const QVariant& ATrID);
    void AppendItem(std::unique_ptr<TkvProdLineItem> AItem);

    QPointer<QObject> m_owner;
    bool m_noNorm;
};

} // namespace kv
