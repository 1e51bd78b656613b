#pragma once
// The catalogue stack: catalogue items a user picks for the node editor that created it, so that
// saving makes one node per item. One "Multi selection" window of its kind and one owner at a
// time, as with the production-line stack.
#include "domain/common/kvStack.h"

#include <QPointer>
#include <QVariant>

namespace kv {

class IkvActionNotify;
class TkvMultiSelectionWindow;

class TkvCatalogueStack : public QObject, public IkvStack {
    Q_OBJECT
public:
    // AEditForm: the editor that creates and frees the stack.
    explicit TkvCatalogueStack(QObject* AEditForm);
    ~TkvCatalogueStack() override;

    bool IsOwner() const;
    int Count() const override;
    QObject* Item(int AIndex) const override;
    void Delete(int AIndex) override;
    void Close() override;
    void SetModalOwner(IkvActionNotify* AForm);
    void Add(const QVariant& ACatID);

    static TkvMultiSelectionWindow* Window();
    static QObject* CurrentOwner();

private:
    void ShowWindow();
    int IndexOf(const QVariant& ACatID) const;
    bool FocusListed(const QVariant& ACatID);

    QPointer<QObject> m_owner;
};

} // namespace kv
