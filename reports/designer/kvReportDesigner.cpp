/*
 * Joins the band canvas, the field tree and the property sheet around one report template and
 * writes edits back to the report's elements. The canvas owns the selection: a change of it
 * refills the sheet, and a sheet edit goes to the selected element through its Qt property. Typed
 * names take another path: they are kept in m_userNames while the element may not yet carry them,
 * and Save() tries them again before the template stores the design. While m_filling is set, cell
 * changes made by the code are not taken for user edits.
 */
#include "reports/designer/kvReportDesigner.h"

#include "core/services/kvPrompter.h"
#include "platform/report/ReportModel.h"
#include "reports/designer/kvBandCanvas.h"
#include "reports/designer/kvExpressionEditor.h"
#include "reports/run/kvRepTemplateRB.h"

#include <QAction>
#include <QDockWidget>
#include <QHeaderView>
#include <QMenuBar>
#include <QMetaProperty>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <tuple>

namespace kv {

using kvreport::Element;

namespace {

// The properties the sheet shows, in this order, for the kinds that use them.
const char* const kSheet[] = {"Left",          "Top",          "Width",     "Height",     "Caption",
                              "Text",          "DataPipeline", "DataField", "Expression", "CalcType",
                              "DisplayFormat", "SystemValue",  "OnPrint",   "Alignment",  "WordWrap",
                              "Stretch",       "Visible"};

// Decides whether a kSheet row applies to the element's kind. Names without a test here, such as
// Left, OnPrint or Visible, reach the last line and are shown for every kind. A new property meant
// for some kinds only therefore needs its own test as well as its place in kSheet.
bool Shown(const Element& AElement, const QByteArray& AName) {
    using K = Element::Kind;
    const K k = AElement.kind();
    if (AName == "Caption") return k == K::Label;
    if (AName == "Text") return k == K::Memo;
    if (AName == "DataPipeline") return k == K::Field || k == K::SubReport;
    if (AName == "DataField") return k == K::Field;
    if (AName == "Expression") return k == K::Expression || k == K::Image;
    if (AName == "CalcType") return k == K::Expression;
    if (AName == "DisplayFormat") return k == K::Field || k == K::Expression || k == K::System;
    if (AName == "SystemValue") return k == K::System;
    if (AName == "WordWrap" || AName == "Stretch") return k == K::Memo || k == K::RichText;
    if (AName == "Alignment") return AElement.isText();
    return true;
}

// The pipelines with their fields; a field is dragged onto the canvas as pipeline and name.
class TkvFieldTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    QStringList mimeTypes() const override { return {TkvBandCanvas::FieldMimeType()}; }
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& AItems) const override {
        // Returning null makes the view start no drag. That covers a pipeline heading, which has
        // no parent, and a selection of more than one row.
        if (AItems.size() != 1 || !AItems.front()->parent()) return nullptr;
        const QTreeWidgetItem* field = AItems.front();
        auto* data = new QMimeData;
        // The canvas format separates the two names by a line feed, "Orders\nTotal", while the
        // plain text form "Orders.Total" is what a text field would receive from the same drag.
        data->setData(TkvBandCanvas::FieldMimeType(),
                      (field->parent()->text(0) + u'\n' + field->text(0)).toUtf8());
        data->setText(field->parent()->text(0) + u'.' + field->text(0));
        return data;
    }
};

} // namespace

bool TfrmReportDesigner::IsValidElementName(const QString& AName) {
    // Both ends are anchored, so the whole name has to match: "Label_1" passes, "1Label" and
    // "Total sum" do not, and an empty name fails for want of a first character. The pattern is
    // built once, on the first call.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(AName).hasMatch();
}

TfrmReportDesigner::TfrmReportDesigner(TfrmRepTemplateRB* ATemplate, QWidget* AParent)
    : QMainWindow(AParent, Qt::Window), m_template(ATemplate),
      m_canvas(new TkvBandCanvas(ATemplate->Report(), this)), m_fields(new TkvFieldTree(this)),
      m_properties(new QTableWidget(0, 2, this)) {
    setObjectName(QStringLiteral("frmReportDesigner"));
    // Closing the window deletes it, and the destructor then frees the template. A designer that
    // will be closed must therefore live on the heap, and the template must not be used
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    // Qt puts the modified mark where "[*]" stands; SetModified() switches it on and off through
    // setWindowModified().
    setWindowTitle(QStringLiteral("Report designer - %1[*]").arg(ATemplate->ReportName()));

    // File → Save only: the layout belongs to the report's row.
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    QAction* save = file->addAction(QStringLiteral("&Save"), this, [this] { Save(); });
    save->setObjectName(QStringLiteral("actSave"));
    save->setShortcut(QKeySequence::Save);

    QToolBar* tools = addToolBar(QStringLiteral("Standard"));
    tools->setObjectName(QStringLiteral("tbStandard"));
    tools->setMovable(false);
    tools->addAction(save);
    tools->addSeparator();
    const std::pair<const char*, Element::Kind> places[] = {
        {"Label", Element::Kind::Label},           {"Memo", Element::Kind::Memo},
        {"Expression", Element::Kind::Expression}, {"System value", Element::Kind::System},
        {"Image", Element::Kind::Image},           {"Line", Element::Kind::Line}};
    for (const auto& [text, kind] : places) {
        QAction* a = tools->addAction(QString::fromLatin1(text));
        // The blank is dropped to form the object name, so "System value" becomes
        // "actPlaceSystemvalue".
        a->setObjectName(QStringLiteral("actPlace") + QString::fromLatin1(text).remove(u' '));
        // A structured binding cannot be captured by a lambda in C++17, hence the plain copy. The
        // alignment loop below does the same.
        const Element::Kind k = kind;
        connect(a, &QAction::triggered, this, [this, k] { m_canvas->SetPlacing(k); });
    }
    tools->addSeparator();
    using Align = TkvBandCanvas::TkvAlign;
    const std::tuple<const char*, const char*, Align> aligns[] = {
        {"actAlignLefts", "Align left edges", Align::Lefts},
        {"actAlignRights", "Align right edges", Align::Rights},
        {"actAlignTops", "Align tops", Align::Tops},
        {"actAlignBottoms", "Align bottoms", Align::Bottoms},
        {"actAlignHorzCenters", "Align horizontal centres", Align::HorzCenters},
        {"actAlignVertCenters", "Align vertical centres", Align::VertCenters}};
    for (const auto& [name, text, align] : aligns) {
        QAction* a = tools->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::fromLatin1(name));
        const Align how = align;
        connect(a, &QAction::triggered, this, [this, how] { m_canvas->AlignSelected(how); });
    }
    tools->addSeparator();
    QAction* expression =
        tools->addAction(QStringLiteral("Edit expression..."), this, [this] { EditExpression(); });
    expression->setObjectName(QStringLiteral("actExpression"));

    auto* scroll = new QScrollArea(this);
    scroll->setWidget(m_canvas);
    scroll->setBackgroundRole(QPalette::Dark);
    // The scroll area does not resize its widget by default, so the canvas has to be given its
    // full size here or the bands would not be reachable by scrolling.
    m_canvas->resize(m_canvas->sizeHint());
    setCentralWidget(scroll);

    m_fields->setObjectName(QStringLiteral("tvFields"));
    m_fields->setHeaderHidden(true);
    m_fields->setDragEnabled(true);
    m_fields->setDragDropMode(QAbstractItemView::DragOnly);
    auto* left = new QDockWidget(QStringLiteral("Data"), this);
    left->setObjectName(QStringLiteral("dockFields"));
    left->setFeatures(QDockWidget::NoDockWidgetFeatures);
    left->setWidget(m_fields);
    addDockWidget(Qt::LeftDockWidgetArea, left);

    m_properties->setObjectName(QStringLiteral("tblProperties"));
    m_properties->setHorizontalHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
    m_properties->verticalHeader()->hide();
    m_properties->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed);
    m_properties->horizontalHeader()->setStretchLastSection(true);
    auto* right = new QDockWidget(QStringLiteral("Properties"), this);
    right->setObjectName(QStringLiteral("dockProperties"));
    right->setFeatures(QDockWidget::NoDockWidgetFeatures);
    right->setWidget(m_properties);
    addDockWidget(Qt::RightDockWidgetArea, right);

    FillFields();
    // A click on a field only arms the canvas; the element is created by the next click on a band.
    // Pipeline headings are passed over.
    connect(m_fields, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* AItem) {
        if (AItem->parent())
            m_canvas->SetPlacing(Element::Kind::Field, AItem->parent()->text(0), AItem->text(0));
    });
    connect(m_canvas, &TkvBandCanvas::SelectionChanged, this, &TfrmReportDesigner::FillProperties);
    // A change on the canvas can alter values the sheet is showing, such as Left and Top after a
    // drag, so the sheet is read again from the selected element.
    connect(m_canvas, &TkvBandCanvas::Changed, this, [this] {
        SetModified(true);
        FillProperties(m_canvas->Selected());
    });
    // cellChanged is emitted for changes made by code as well as by the user. PropertyEdited()
    // tells them apart by m_filling, so any new code that writes cells must set that flag around
    // it.
    connect(m_properties, &QTableWidget::cellChanged, this, [this](int ARow, int) { PropertyEdited(ARow); });
    FillProperties(nullptr);
    resize(1100, 760);
}

TfrmReportDesigner::~TfrmReportDesigner() {
    // This runs before the members are destroyed, so m_userNames still exists when elements freed
    // along with the template emit destroyed() and their handlers remove entries from it.
    delete m_template;
}

void TfrmReportDesigner::SetModified(bool AValue) {
    m_modified = AValue;
    setWindowModified(AValue);
}

// Reads the names back from the tree, so the expression editor offers and accepts the same fields
// the user sees, each as "Pipeline.Field".
QStringList TfrmReportDesigner::FieldNames() const {
    QStringList names;
    for (int i = 0; i < m_fields->topLevelItemCount(); ++i) {
        QTreeWidgetItem* pipe = m_fields->topLevelItem(i);
        for (int f = 0; f < pipe->childCount(); ++f)
            names << pipe->text(0) + u'.' + pipe->child(f)->text(0);
    }
    return names;
}

void TfrmReportDesigner::FillFields() {
    m_fields->clear();
    for (int i = 0; i < m_template->DataSetCount(); ++i) {
        const TkvReportDS& ds = m_template->GetDataSet(i);
        // An entry without a data set gets no branch. Tree positions can then differ from template
        // indexes, which is why FieldNamesOf() is given i and not a tree position.
        if (!ds.DataSet) continue;
        auto* pipe = new QTreeWidgetItem(m_fields, {ds.GetName()});
        for (const QString& field : m_template->FieldNamesOf(i))
            new QTreeWidgetItem(pipe, {field});
    }
    m_fields->expandAll();
}

// Rebuilds the sheet from nothing on each call; a null element leaves it empty. The flag is raised
// before the first row is touched and lowered after the last, because each setItem() may emit
// cellChanged.
void TfrmReportDesigner::FillProperties(Element* AElement) {
    m_filling = true;
    m_properties->setRowCount(0);
    if (AElement) {
        auto add = [&](const QString& AName, const QString& AValue, bool AEditable = true) {
            const int row = m_properties->rowCount();
            m_properties->insertRow(row);
            auto* name = new QTableWidgetItem(AName);
            // With the enabled flag alone, the cell can be neither selected nor edited. Property
            // names need this because PropertyEdited() uses them to find the property to write.
            name->setFlags(Qt::ItemIsEnabled);
            m_properties->setItem(row, 0, name);
            auto* value = new QTableWidgetItem(AValue);
            if (!AEditable) value->setFlags(Qt::ItemIsEnabled);
            m_properties->setItem(row, 1, value);
        };
        add(QStringLiteral("Name"), UserName(AElement));
        add(QStringLiteral("Type"), Element::kindName(AElement->kind()), false);
        for (const char* p : kSheet) {
            if (Shown(*AElement, QByteArray(p)))
                add(QString::fromLatin1(p), AElement->property(p).toString());
        }
    }
    m_filling = false;
}

void TfrmReportDesigner::PropertyEdited(int ARow) {
    // The sheet belongs to the selected element, so an edit is applied to that one alone, even
    // when others have been added to the selection.
    Element* e = m_canvas->Selected();
    if (m_filling || !e) return;
    const QString name = m_properties->item(ARow, 0)->text();
    const QString text = m_properties->item(ARow, 1)->text();
    if (name == u"Name") {
        // The name the designer shows; the element takes it at once when it is a free
        // identifier, else when the design is saved (another element may have given it up).
        const QString wanted = text.trimmed();
        // Entries are keyed by address. Without this handler, a new element created at the address
        // of a deleted one would inherit its typed name. The test avoids a second handler while an
        // entry exists.
        if (!m_userNames.contains(e))
            connect(e, &QObject::destroyed, this, [this, e] { m_userNames.remove(e); });
        m_userNames.insert(e, wanted);
        TakeUserName(e);
    } else {
        const QByteArray prop = name.toLatin1();
        const QMetaProperty meta =
            e->metaObject()->property(e->metaObject()->indexOfProperty(prop.constData()));
        // The typed text is converted to the property's own type before it is written. Text that
        // does not convert, such as "abc" for a number, is not written, and the cell is set back
        // below.
        QVariant value(text);
        // Qt's own conversion makes true of nearly any text except "false", "0" and the empty one.
        // Here only "true", in any case, and "1" count, so typing "no" gives false.
        if (meta.typeId() == QMetaType::Bool)
            value = text.compare(u"true", Qt::CaseInsensitive) == 0 || text == u"1";
        if (value.convert(QMetaType(meta.typeId()))) meta.write(e, value);
    }
    SetModified(true);
    m_canvas->update();
    // The cell shows what the element took (a refused name or value goes back).
    m_filling = true;
    // For a name, UserName() returns the entry just stored, so the typed name stays in the cell
    // even while the element keeps its old one. Other properties are read back from the element.
    m_properties->item(ARow, 1)->setText(
        name == u"Name" ? UserName(e) : e->property(name.toLatin1().constData()).toString());
    m_filling = false;
}

void TfrmReportDesigner::EditExpression() {
    Element* e = m_canvas->Selected();
    // These are the two kinds for which Shown() lists Expression, so keep both tests in step.
    if (!e || (e->kind() != Element::Kind::Expression && e->kind() != Element::Kind::Image)) return;
    TfrmExpressionEditor editor(e->Expression, FieldNames(), this);
    // The element is untouched until the editor is accepted, so Cancel needs no undoing and leaves
    // the modified state as it was.
    if (editor.exec() != QDialog::Accepted) return;
    e->Expression = editor.Expression();
    SetModified(true);
    FillProperties(e);
    m_canvas->update();
}

QString TfrmReportDesigner::UserName(const Element* AElement) const {
    // An element without a typed name is shown under its object name.
    return m_userNames.value(AElement, AElement->objectName());
}

bool TfrmReportDesigner::TakeUserName(Element* AElement) {
    const QString wanted = UserName(AElement);
    if (wanted == AElement->objectName()) return true;
    // A name must be a free identifier: the texts of the report are kept under it and the
    // localisation finds the element by it.
    kvreport::Element* other = m_template->Report()->findElement(wanted);
    // Finding the element itself under the wanted name is no conflict. On refusal nothing changes
    // and the typed name stays in m_userNames for a later try.
    if (!IsValidElementName(wanted) || (other && other != AElement)) return false;
    AElement->setObjectName(wanted);
    return true;
}

void TfrmReportDesigner::SyncNames() {
    // Every element takes the name the designer shows when it can; one that cannot shows its
    // own name again.
    for (Element* e : m_template->Report()->allElements())
        TakeUserName(e);
    // Emptying the table makes UserName() fall back to the object names, so it has to come after
    // the loop and before the sheet is refilled.
    m_userNames.clear();
    FillProperties(m_canvas->Selected());
}

bool TfrmReportDesigner::Save() {
    // The names must be settled first, since SaveDesign() stores the report under the names its
    // elements carry at that moment.
    SyncNames();
    try {
        m_template->SaveDesign();
    } catch (const std::exception& e) {
        // The modified mark is left as it was, so the window still shows unsaved work and Save can
        // be tried again.
        ShowError(QString::fromUtf8(e.what()));
        return false;
    }
    SetModified(false);
    return true;
}

} // namespace kv
