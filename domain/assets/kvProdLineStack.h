#pragma once
// The production-line stack: the nodes (and documents' nodes) a user picks for the form that
// created it. The items live in the one "Multi selection" window of the kind, which belongs to
// one owner form at a time: a stack whose owner is not the current one sees nothing and adds
// nothing until the window closes.
#include "domain/assets/kvOwnedStack.h"

#include <QDateTime>
#include <QVariant>

class QWidget;

namespace kv {

class TkvProdLineItem;

class TkvProdLineStack : public TkvOwnedStack {
    Q_OBJECT
public:
    // AOwner: the form that creates and frees the stack. ANoNorm: a window without Norm and Unit.
    TkvProdLineStack(QObject* AOwner, bool ANoNorm);

    TkvProdLineItem* NodeItem(int AIndex) const;
    void AddNode(const QVariant& ACirID, bool AWithSiblings, const QDateTime& ADate);
    void AddTransaction(const QVariant& ATrID, bool AWithSiblings);

    // The window of the kind (nullptr while none is open) and its current owner.
    static TkvMultiSelectionWindow* Window();
    static QObject* CurrentOwner();

private:
    int IndexOfNode(const QVariant& ACirID) const;
    int IndexOfTransaction(const QVariant& ATrID) const;
    bool UnderPhantom(const QString& ACirID, const QDateTime& ADate) const;
    bool FocusListedNode(const QVariant& ACirID, const QDateTime& ADate);
    void AddLinkedSiblings(TkvProdLineItem* AMain, const QVariant& ATrID);
    void AppendItem(std::unique_ptr<TkvProdLineItem> AItem);

    bool m_noNorm;
};

} // namespace kv
