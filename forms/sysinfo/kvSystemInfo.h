#pragma once
// The system information dialog: what support needs to know about the active MDI form (its
// name and caption, the focused control, its dataset and statement) and the program, as text
// that can be copied to the clipboard.
#include "forms/bases/kvModalForm.h"

class QTextEdit;
class QPushButton;

namespace kv {

class TfrmSystemInfo : public TkvModalForm {
    Q_OBJECT
public:
    // AForm: the form described (the active MDI form); nullptr describes the program only.
    explicit TfrmSystemInfo(QWidget* AForm, QWidget* AParent = nullptr);
    QString InfoText() const;
    void CopyToClipboard();

private:
    void Fill(QWidget* AForm);
    void Heading(const QString& AText);
    void Item(const QString& AText);
    void EmptyLine();
    QTextEdit* m_info = nullptr;
    QString m_html;
};

// The MDI form the user works in: the active sub-window's form (a container's active inner
// form); nullptr when none.
QWidget* GetActiveMDIForm();

// The print links of chart, tree-list and organisation-chart components, registered with the
// printing (kvGridPrint) by component class. Enabled: a link is made for the class; the others
// stay registered without a link until their component exists here.
struct TkvPrintLinkInfo {
    QString LinkClass;
    QString ComponentClass;
    QString DesignWindow;
    bool Enabled = false;
};
void RegisterPrintLinks();
void UnregisterPrintLinks();
const QList<TkvPrintLinkInfo>& RegisteredPrintLinks();

} // namespace kv
