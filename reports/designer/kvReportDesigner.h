#pragma once
// The report designer: the band canvas in the middle, the report's pipelines and their fields
// on the left (a field chosen there is placed by the next click on a band, or dragged onto a
// band), tools that line selected elements up, the selected
// element's properties on the right, tools to place labels, memos, expressions and system
// values, the expression editor, and File → Save, which saves the design through the
// template in one transaction. A failed save is shown and the edits stay in the designer.
#include <QHash>
#include <QMainWindow>

class QTableWidget;
class QTreeWidget;

namespace kvreport {
class Element;
}

namespace kv {

class TfrmRepTemplateRB;
class TkvBandCanvas;

class TfrmReportDesigner : public QMainWindow {
    Q_OBJECT
public:
    // Takes the template (freed with the window, as closing the designer closes the template).
    explicit TfrmReportDesigner(TfrmRepTemplateRB* ATemplate, QWidget* AParent = nullptr);
    ~TfrmReportDesigner() override;

    TfrmRepTemplateRB* Template() const { return m_template; }
    TkvBandCanvas* Canvas() const { return m_canvas; }
    QTreeWidget* Fields() const { return m_fields; }
    QTableWidget* Properties() const { return m_properties; }
    bool IsModified() const { return m_modified; }
    // File → Save; false when the save failed (the failure shown). Elements first take the names
    // the designer shows for them where they can; the others show their own names again.
    bool Save();
    // The name the designer shows for an element (typed in the sheet, not yet taken).
    QString UserName(const kvreport::Element* AElement) const;
    // Opens the expression editor on the selected element's expression.
    void EditExpression();
    // An element's name: a letter or "_", then letters, digits and "_".
    static bool IsValidElementName(const QString& AName);

private:
    void FillFields();
    void FillProperties(kvreport::Element* AElement);
    void PropertyEdited(int ARow);
    QStringList FieldNames() const;
    void SetModified(bool AValue);
    // The element takes its shown name when that is a free identifier; false when it cannot.
    bool TakeUserName(kvreport::Element* AElement);
    void SyncNames();

    TfrmRepTemplateRB* m_template;
    TkvBandCanvas* m_canvas;
    QTreeWidget* m_fields;
    QTableWidget* m_properties;
    QHash<const kvreport::Element*, QString> m_userNames; // names typed, not taken yet
    bool m_filling = false;
    bool m_modified = false;
};

} // namespace kv
