/*
 * Lets the user edit one report expression as text and keeps the dialog open until that text
 * parses. The constructor fills a tree with the names that may be used, and a double-click there
 * puts a name into the text. On OK, accept() builds a DesignContext from the same field list and
 * the shared function table and parses the text against it. Nothing is evaluated here; the caller
 * reads Expression() once the dialog has been accepted.
 */
#include "reports/designer/kvExpressionEditor.h"

#include "platform/expr/ExprContext.h"
#include "platform/expr/Expression.h"
#include "reports/functions/kvReportFunctions.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kv {
namespace {

const QStringList kSystemValues = {QStringLiteral("Page"), QStringLiteral("PageCount"),
                                   QStringLiteral("DocumentName"), QStringLiteral("PrintDateTime")};

// The names an expression of the report may use, for checking it before it is kept.
class DesignContext : public kvexpr::ExprContext {
public:
    explicit DesignContext(const QStringList& AFields) : m_fields(AFields) {
        functions = ReportFunctionTable();
    }
    // Tells the parser whether a name exists. A system value, a full "Pipeline.Field" name or the
    // field part alone will do, and case is ignored in all three.
    bool knowsVariable(const QString& AName) const override {
        if (kSystemValues.contains(AName, Qt::CaseInsensitive) ||
            m_fields.contains(AName, Qt::CaseInsensitive))
            return true;
        // A bare field of some pipeline.
        for (const QString& f : m_fields) {
            // Takes everything after the first dot, so "Orders.Total" is also known as "Total".
            if (f.section(u'.', 1).compare(AName, Qt::CaseInsensitive) == 0) return true;
        }
        return false;
    }
    // The context serves parsing only, so no variable needs a value here.
    QVariant variable(const QString&) const override { return QVariant(); }

private:
    QStringList m_fields;
};

} // namespace

TfrmExpressionEditor::TfrmExpressionEditor(const QString& AExpression, const QStringList& AFields,
                                           QWidget* AParent)
    : QDialog(AParent), m_fields(AFields), m_text(new QPlainTextEdit(AExpression, this)),
      m_names(new QTreeWidget(this)), m_problem(new QLabel(this)) {
    setObjectName(QStringLiteral("frmExpressionEditor"));
    setWindowTitle(QStringLiteral("Expression"));
    m_text->setObjectName(QStringLiteral("edExpression"));
    m_names->setObjectName(QStringLiteral("tvNames"));
    m_names->setColumnCount(2);
    m_names->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Signature")});
    auto* fields = new QTreeWidgetItem(m_names, {QStringLiteral("Fields")});
    for (const QString& f : AFields)
        new QTreeWidgetItem(fields, {f});
    auto* system = new QTreeWidgetItem(m_names, {QStringLiteral("System values")});
    for (const QString& s : kSystemValues)
        new QTreeWidgetItem(system, {s});
    auto* builtIn = new QTreeWidgetItem(m_names, {QStringLiteral("Functions")});
    for (const kvexpr::Function* f : kvexpr::builtInFunctions())
        new QTreeWidgetItem(builtIn, {f->name});
    auto* own = new QTreeWidgetItem(m_names, {kReportFunctionCategory});
    // Shows what has been registered in the shared table by the time the dialog opens.
    for (const kvexpr::Function* f : ReportFunctionTable()->added())
        new QTreeWidgetItem(own, {f->name, f->signature});
    m_names->expandAll();
    m_names->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_problem->setObjectName(QStringLiteral("lblProblem"));
    m_problem->setStyleSheet(QStringLiteral("color: #b00000"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_names, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* AItem) {
        // The group headings have no parent, so double-clicking "Fields" inserts nothing. Inserted
        // text replaces a selection if there is one.
        if (AItem->parent()) m_text->insertPlainText(AItem->text(0));
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_problem);
    layout->addWidget(m_names, 2);
    layout->addWidget(buttons);
    resize(560, 480);
}

QString TfrmExpressionEditor::Expression() const {
    // accept() checks this same trimmed text, so the caller gets exactly what was parsed.
    return m_text->toPlainText().trimmed();
}

void TfrmExpressionEditor::accept() {
    const DesignContext context(m_fields);
    const kvexpr::Expression e = kvexpr::Expression::parse(Expression(), context);
    // Returning without the base call keeps the dialog open with the text untouched.
    if (!e.isValid()) {
        m_problem->setText(e.parseError()->text());
        return;
    }
    QDialog::accept();
}

} // namespace kv
