#pragma once
// The expression editor of the report designer: the expression's text, the fields of the
// report's pipelines, the system values and every function a report may call (the built-in
// ones and "KV Functions", with their signatures). A double-click adds the name at the cursor;
// OK is refused while the text does not parse, with the reason and its place.
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QTreeWidget;

namespace kvreport {
class Pipeline;
}

namespace kv {

class TfrmExpressionEditor : public QDialog {
    Q_OBJECT
public:
    // AFields: "Pipeline.Field" names the expression may read.
    TfrmExpressionEditor(const QString& AExpression, const QStringList& AFields, QWidget* AParent = nullptr);

    QString Expression() const;
    QPlainTextEdit* Editor() const { return m_text; }
    QTreeWidget* Names() const { return m_names; }
    QLabel* Problem() const { return m_problem; }
    void accept() override;

private:
    QStringList m_fields;
    QPlainTextEdit* m_text;
    QTreeWidget* m_names;
    QLabel* m_problem;
};

} // namespace kv
