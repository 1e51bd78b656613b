#pragma once
// The "Multi selection" window of a stack kind: a small stay-on-top tool window in the top-right
// corner of the main window that lists what a stack collected, with a footer, a status line and
// a Delete command. One window per kind for the whole program; the stack classes drive it. The
// rows and their items stay at the same positions whatever fails while a row is added.
#include "domain/assets/kvStackItems.h"

#include <functional>
#include <memory>
#include <QPointer>
#include <QWidget>
#include <vector>

class QLabel;
class QMenu;
class QStatusBar;
class QTableWidget;

namespace kv {

class IkvActionNotify;

enum class TkvStackKind { ProdLine, Catalogue, Resource };

class TkvMultiSelectionWindow : public QWidget {
    Q_OBJECT
public:
    // ANoNorm: the production-line window without its Norm and Unit columns.
    TkvMultiSelectionWindow(TkvStackKind AKind, bool ANoNorm, QWidget* AParent);
    ~TkvMultiSelectionWindow() override;

    TkvStackKind Kind() const { return m_kind; }
    int Count() const { return int(m_items.size()); }
    TkvStackItem* Item(int AIndex) const;
    // Appends AItem with its row values (path or name, norm, unit, long path); takes the item.
    void Append(std::unique_ptr<TkvStackItem> AItem, const QVariantList& AValues);
    void Remove(int AIndex);
    void Focus(int AIndex);
    int FocusedIndex() const;
    // The form told "canStackClosed" when the user closes the window; nullptr for none.
    void SetModalOwner(IkvActionNotify* AOwner);
    IkvActionNotify* ModalOwner() const { return m_modalOwner; }
    // Closes without telling the modal owner.
    void CloseSilently();
    // The user's delete of the selected rows (the Delete command and the Del key).
    void DeleteSelected();

    QTableWidget* Grid() const { return m_grid; }
    QTableWidget* Footer() const { return m_footer; }
    QStatusBar* StatusBar() const { return m_status; }
    QMenu* PopupMenu() const { return m_popup; }
    // Called once the window is gone (its items freed), before the modal owner is told.
    std::function<void()> OnClosed;

protected:
    void closeEvent(QCloseEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    QString Section() const;
    bool HasNormColumns() const { return m_kind == TkvStackKind::ProdLine && !m_noNorm; }
    void FitPathColumn();
    void UpdateFooter();
    void FocusChanged();
    void StoreSettings();

    TkvStackKind m_kind;
    bool m_noNorm;
    QTableWidget* m_grid = nullptr;
    QTableWidget* m_footer = nullptr;
    QStatusBar* m_status = nullptr;
    QMenu* m_popup = nullptr;
    std::vector<std::unique_ptr<TkvStackItem>> m_items;
    IkvActionNotify* m_modalOwner = nullptr;
    QPointer<QObject> m_modalOwnerObject; // to know whether a form owner still lives
    bool m_ownerIsObject = false;
    bool m_closing = false;
    bool m_silent = false;
};

} // namespace kv
